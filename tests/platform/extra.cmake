# The X client that the platform tests drive (windows with given titles,
# retitles, keys held by "another program").
add_executable(platform_fixture_window ${CMAKE_CURRENT_LIST_DIR}/fixture_window.cpp)
target_link_libraries(platform_fixture_window PRIVATE PkgConfig::X11LIBS)

# Holds the single-instance guard in a process of its own.
add_executable(platform_fixture_instance ${CMAKE_CURRENT_LIST_DIR}/fixture_instance.cpp)
target_link_libraries(platform_fixture_instance PRIVATE tempovia_program)

foreach(t test_x11_backend test_xvfb_session)
  if(TARGET ${t})
    add_dependencies(${t} platform_fixture_window platform_fixture_instance)
    target_compile_definitions(${t} PRIVATE
      FIXTURE_WINDOW="$<TARGET_FILE:platform_fixture_window>"
      FIXTURE_INSTANCE="$<TARGET_FILE:platform_fixture_instance>")
  endif()
endforeach()
