# SPDX-License-Identifier: Apache-2.0
# Cross-builds the engine, the console program and their suites for 64-bit Windows with Debian's
# mingw-w64 compiler (posix threads, for std::thread), and runs the suites under wine:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The window and the picture module need Qt, which has no mingw build here: they are left out.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZUR_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${ZUR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZUR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZUR_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZUR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in: the program needs no library but the system's own. Debian's mingw zlib
# comes with an import library of zlib1.dll too, which a search would find first: its archive
# is named here, over any search an older build folder remembers.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_LIBRARY_RELEASE "${CMAKE_FIND_ROOT_PATH}/lib/libz.a" CACHE FILEPATH "zlib, linked in" FORCE)

find_program(ZUR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZUR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZUR_WINE})
endif()

set(ZUR_BUILD_WINDOW OFF CACHE BOOL "The window needs Qt, which this cross-build has not" FORCE)
