# Cross-building the Windows (x86_64) programs on Debian with mingw-w64:
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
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
# Header-only packages of the build machine (CLI11, nlohmann JSON) are found through configs
# of our own, which keep /usr/include off the compiler's search path: its glibc
# headers would shadow mingw's.
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/cross/CLI11 CACHE PATH "CLI11 for the cross build")
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/cross/nlohmann_json CACHE PATH "nlohmann JSON for the cross build")

# The .exe carries its C and C++ runtimes and the thread library, so it runs on
# a bare Windows with no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests and generators run through Wine on the build machine.
find_program(TAVLO_WINE NAMES wine wine64)
if(TAVLO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVLO_WINE})
endif()
