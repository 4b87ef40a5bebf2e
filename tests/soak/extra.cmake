# The short form of the endurance run: three simulated days (a working
# Friday, a late Saturday into the night of the spring's daylight-saving
# change, a quiet Sunday), one kill of the engine process, one full disk.
add_subdirectory(${PROJECT_SOURCE_DIR}/bench/soak ${CMAKE_BINARY_DIR}/soak)
add_test(NAME soak.short_run
  COMMAND tempovia_soak run --work ${CMAKE_BINARY_DIR}/test-appdata/soak_short --label plain
          --stretch 2025-03-28:3 --kills 2 --disk-full 1@10:30 --seed 7)
set_tests_properties(soak.short_run PROPERTIES
  LABELS soak
  TIMEOUT 600
  ENVIRONMENT "TZ=Europe/Berlin;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1")
