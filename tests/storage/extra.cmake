# One target that builds every storage test, for the plain-SQLite build of
# test.sh (which runs only `ctest -L storage`).
file(GLOB STORAGE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/test_*.cpp)
set(STORAGE_TEST_TARGETS)
foreach(src IN LISTS STORAGE_TEST_SOURCES)
  get_filename_component(name ${src} NAME_WE)
  list(APPEND STORAGE_TEST_TARGETS ${name})
endforeach()
add_custom_target(storage_tests DEPENDS ${STORAGE_TEST_TARGETS})
