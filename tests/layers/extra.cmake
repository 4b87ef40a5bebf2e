# The layers the build enforces: the include check on the real sources and a
# planted tree, and a core source that includes a Widgets header, which must
# not compile against the core library.
add_test(NAME layers.check_includes
  COMMAND ${CMAKE_COMMAND}
          -DCHECKER=${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
          -DREAL_SOURCES=${PROJECT_SOURCE_DIR}/src
          -DFIXTURE_SOURCES=${CMAKE_CURRENT_LIST_DIR}/fixtures/src
          -P ${CMAKE_CURRENT_LIST_DIR}/check_layers_test.cmake)
set_tests_properties(layers.check_includes PROPERTIES LABELS layers)

add_library(layers_core_widget_probe OBJECT EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_LIST_DIR}/fixtures/core_widget_probe.cpp)
target_link_libraries(layers_core_widget_probe PRIVATE tempovia_core)
add_test(NAME layers.core_has_no_widgets
  COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layers_core_widget_probe)
set_tests_properties(layers.core_has_no_widgets PROPERTIES
  LABELS layers
  RUN_SERIAL ON
  PASS_REGULAR_EXPRESSION "QWidget: No such file or directory|'QWidget' file not found")
