# nlohmann JSON for a cross build: headers only, taken from the build machine
# through a folder of their own, as for CLI11 (see CLI11Config.cmake beside).
if(TARGET nlohmann_json::nlohmann_json)
  return()
endif()
find_path(TAVLO_JSON_HEADERS nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TAVLO_JSON_HEADERS)
  set(nlohmann_json_FOUND FALSE)
  set(nlohmann_json_NOT_FOUND_MESSAGE "nlohmann/json.hpp not found in /usr/include (nlohmann-json3-dev)")
  return()
endif()
set(tavlo_json_root ${CMAKE_BINARY_DIR}/cross-include/nlohmann_json)
file(MAKE_DIRECTORY ${tavlo_json_root})
file(CREATE_LINK ${TAVLO_JSON_HEADERS}/nlohmann ${tavlo_json_root}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_COMPILE_FEATURES cxx_std_11
  INTERFACE_INCLUDE_DIRECTORIES ${tavlo_json_root})
set(nlohmann_json_FOUND TRUE)
