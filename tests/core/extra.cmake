# The end-to-end tracking test drives the platform tests' fixture windows.
if(TARGET test_tracker_x11)
  add_dependencies(test_tracker_x11 platform_fixture_window)
  target_compile_definitions(test_tracker_x11 PRIVATE FIXTURE_WINDOW="$<TARGET_FILE:platform_fixture_window>")
  set_tests_properties(core.test_tracker_x11 PROPERTIES LABELS "core;x11")
endif()
