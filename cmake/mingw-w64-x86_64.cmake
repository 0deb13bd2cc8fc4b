# Cross-building the Windows (x86_64) programs on Debian with mingw-w64:
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# and, for the window, a Qt built for mingw (an installed prefix):
#   ... -DTAVLO_GUI=ON -DTAVLO_QT_PREFIX=/path/to/qt6-mingw64
# scripts/windows.sh does this, runs the tests under Wine and packs the zip.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVLO_MINGW_TRIPLET x86_64-w64-mingw32)
# The -posix thread model: the -win32 one has no std::thread or std::mutex.
# Named explicitly because installing the other variant moves the default.
set(CMAKE_C_COMPILER ${TAVLO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVLO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVLO_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVLO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The Qt for Windows is one more root to search: its CMake packages, libraries and
# headers are found there like mingw's own, and never Debian's Qt for Linux. Its
# host tools (moc, rcc, uic) are the build machine's, from QT_HOST_PATH.
if(NOT TAVLO_QT_PREFIX AND DEFINED ENV{TAVLO_QT_PREFIX})
  set(TAVLO_QT_PREFIX "$ENV{TAVLO_QT_PREFIX}")
endif()
if(TAVLO_QT_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TAVLO_QT_PREFIX})
  if(NOT QT_HOST_PATH)
    set(QT_HOST_PATH /usr CACHE PATH "Where the build machine's Qt host tools live")
  endif()
endif()
# try_compile projects read this file again: they need the same roots.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVLO_QT_PREFIX QT_HOST_PATH)
# Header-only packages of the build machine (CLI11, nlohmann JSON) are found through configs
# of our own, which keep /usr/include off the compiler's search path: its glibc
# headers would shadow mingw's.
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/cross/CLI11 CACHE PATH "CLI11 for the cross build")
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/cross/nlohmann_json CACHE PATH "nlohmann JSON for the cross build")

# Which programs carry their C and C++ runtimes (-static) is the project's choice,
# made per program in the top CMakeLists.txt: the Qt programs share the runtime
# DLLs that Qt's own DLLs import.

# Tests and generators run through Wine on the build machine.
find_program(TAVLO_WINE NAMES wine wine64)
if(TAVLO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVLO_WINE})
endif()
