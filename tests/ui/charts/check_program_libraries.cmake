# The program starts without Qt Charts and its OpenGL libraries: neither it
# nor any library it loads at start names them, while the chart module does.
#   cmake -DPROGRAM=<tempovia> -DMODULE=<chart module> -P check_program_libraries.cmake

find_program(LDD ldd REQUIRED)
execute_process(COMMAND ${LDD} ${PROGRAM} OUTPUT_VARIABLE program_libs RESULT_VARIABLE program_rc)
execute_process(COMMAND ${LDD} ${MODULE} OUTPUT_VARIABLE module_libs RESULT_VARIABLE module_rc)
if(NOT program_rc EQUAL 0 OR NOT module_rc EQUAL 0)
  message(FATAL_ERROR "ldd failed:\n${program_libs}\n${module_libs}")
endif()
foreach(library libQt6Charts libQt6OpenGLWidgets libQt6OpenGL\\. tempovia_charts)
  if(program_libs MATCHES "${library}")
    message(FATAL_ERROR "the program loads ${library} at start:\n${program_libs}")
  endif()
endforeach()
if(NOT module_libs MATCHES "libQt6Charts")
  message(FATAL_ERROR "the chart module does not name Qt Charts (is it the module?):\n${module_libs}")
endif()
message(STATUS "the program starts without Qt Charts")
