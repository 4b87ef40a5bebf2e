# Cross-compiles for 64-bit Windows with Debian's mingw-w64 toolchain
# (g++-mingw-w64-x86-64). The POSIX thread model gives std::thread and
# std::mutex. Executables built with it run on Linux under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TEMPOVIA_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${TEMPOVIA_MINGW_PREFIX}-gcc-posix ${TEMPOVIA_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TEMPOVIA_MINGW_PREFIX}-g++-posix ${TEMPOVIA_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TEMPOVIA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TEMPOVIA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and fixture programs run under Wine (see tests/win32/).
find_program(TEMPOVIA_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT TEMPOVIA_WINE)
  find_program(TEMPOVIA_WINE NAMES wine64 wine)
endif()
if(TEMPOVIA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TEMPOVIA_WINE})
endif()
