# CLI11 for a cross build. The library is headers only, so the build machine's
# copy serves; but Debian's own config adds /usr/include to the search path,
# where the build machine's C library headers would shadow the target's. Only
# CLI/ is made visible, through a folder of its own in the build tree.
if(TARGET CLI11::CLI11)
  return()
endif()
find_path(TAVLO_CLI11_HEADERS CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TAVLO_CLI11_HEADERS)
  set(CLI11_FOUND FALSE)
  set(CLI11_NOT_FOUND_MESSAGE "CLI/CLI.hpp not found in /usr/include (libcli11-dev)")
  return()
endif()
set(tavlo_cli11_root ${CMAKE_BINARY_DIR}/cross-include/cli11)
file(MAKE_DIRECTORY ${tavlo_cli11_root})
file(CREATE_LINK ${TAVLO_CLI11_HEADERS}/CLI ${tavlo_cli11_root}/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES
  INTERFACE_COMPILE_FEATURES cxx_std_11
  INTERFACE_INCLUDE_DIRECTORIES ${tavlo_cli11_root})
set(CLI11_FOUND TRUE)
