# A program that installs the crash handler and then dies, for the crash tests.
add_executable(tempovia_crash_fixture ${CMAKE_CURRENT_LIST_DIR}/crash_fixture.cpp)
target_link_libraries(tempovia_crash_fixture PRIVATE tempovia_program)
add_dependencies(test_crash_handler tempovia_crash_fixture)
target_compile_definitions(test_crash_handler PRIVATE
  TEMPOVIA_CRASH_FIXTURE="$<TARGET_FILE:tempovia_crash_fixture>")
set_target_properties(tempovia_crash_fixture PROPERTIES ENABLE_EXPORTS ON)

# The real program, started on a private display.
add_dependencies(test_window_on_screen tempovia)
target_compile_definitions(test_window_on_screen PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>")
add_dependencies(test_startup tempovia)
target_compile_definitions(test_startup PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>")

# The whole program under Xvfb and openbox, with the platform tests' fixture windows.
add_dependencies(test_program_end_to_end tempovia platform_fixture_window)
target_compile_definitions(test_program_end_to_end PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>"
  FIXTURE_WINDOW="$<TARGET_FILE:platform_fixture_window>")

# The dashboard of the real program on a seeded database, a fixture window in front.
add_dependencies(test_dashboard_on_screen tempovia platform_fixture_window)
target_compile_definitions(test_dashboard_on_screen PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>"
  FIXTURE_WINDOW="$<TARGET_FILE:platform_fixture_window>")

# The global hotkeys of the real program, pressed with xdotool; the fixture
# client holds a combination first.
add_dependencies(test_hotkeys_on_screen tempovia platform_fixture_window)
target_compile_definitions(test_hotkeys_on_screen PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>"
  FIXTURE_WINDOW="$<TARGET_FILE:platform_fixture_window>")

# The goal's badges and streak of the real program's first passes.
add_dependencies(test_goal_awards_on_screen tempovia platform_fixture_window)
target_compile_definitions(test_goal_awards_on_screen PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>"
  FIXTURE_WINDOW="$<TARGET_FILE:platform_fixture_window>")

# The rules page's data and API cards of the real program, driven through its
# accessibility tree.
# A small Qt client prints what the program put on the clipboard.
add_executable(tempovia_clipboard_reader ${CMAKE_CURRENT_LIST_DIR}/clipboard_reader.cpp)
target_link_libraries(tempovia_clipboard_reader PRIVATE Qt6::Gui)
add_dependencies(test_data_cards_on_screen tempovia tempovia_clipboard_reader)
target_compile_definitions(test_data_cards_on_screen PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>"
  CLIPBOARD_READER="$<TARGET_FILE:tempovia_clipboard_reader>")

# The theme button of the real program and every page in both looks.
add_dependencies(test_theme_on_screen tempovia)
target_compile_definitions(test_theme_on_screen PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>")

# The day report of the real program, saved through Qt's own file dialogs.
add_dependencies(test_reports_on_screen tempovia)
target_compile_definitions(test_reports_on_screen PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>")

# The tasks page of the real program: cards dragged, played and deleted with the mouse.
add_dependencies(test_kanban_on_screen tempovia)
target_compile_definitions(test_kanban_on_screen PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>")

# The window's details as a new user meets them, with a fixture window in front.
add_dependencies(test_window_details_on_screen tempovia platform_fixture_window)
target_compile_definitions(test_window_details_on_screen PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>"
  FIXTURE_WINDOW="$<TARGET_FILE:platform_fixture_window>")

# The matrix and the task forms of the real program: cards dragged, edited, played and deleted.
add_dependencies(test_matrix_on_screen tempovia)
target_compile_definitions(test_matrix_on_screen PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>")
# The Gantt page of the real program: a chain of tasks dragged with xdotool.
add_dependencies(test_gantt_plan_on_screen tempovia)
target_compile_definitions(test_gantt_plan_on_screen PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>")
# The Gantt chart of the real program: tasks made, duplicated, edited, tracked and deleted from it.
add_dependencies(test_gantt_program_on_screen tempovia)
target_compile_definitions(test_gantt_program_on_screen PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>")

# The running session relabelled by hand in the real program: the live card's
# list and the overlay's menu.
add_dependencies(test_relabel_on_screen tempovia platform_fixture_window)
target_compile_definitions(test_relabel_on_screen PRIVATE TEMPOVIA_BINARY="$<TARGET_FILE:tempovia>"
  FIXTURE_WINDOW="$<TARGET_FILE:platform_fixture_window>")
