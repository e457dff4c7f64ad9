# Browser build settings: the header-only libraries of the desktop build are staged into the build tree, so
# the browser's compiler sees them without the rest of the system's headers.
set(PS_WEB_THIRD_PARTY ${CMAKE_BINARY_DIR}/third_party)
file(MAKE_DIRECTORY ${PS_WEB_THIRD_PARTY}/include ${PS_WEB_THIRD_PARTY}/cmake)
foreach(header_dir tweeny nlohmann)
  find_path(PS_${header_dir}_ROOT NAMES ${header_dir} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT PS_${header_dir}_ROOT)
    message(FATAL_ERROR "The ${header_dir} headers are missing; scripts/deps.sh installs them")
  endif()
  file(CREATE_LINK ${PS_${header_dir}_ROOT}/${header_dir} ${PS_WEB_THIRD_PARTY}/include/${header_dir} SYMBOLIC)
endforeach()
target_include_directories(ps_options SYSTEM INTERFACE ${PS_WEB_THIRD_PARTY}/include)

file(WRITE ${PS_WEB_THIRD_PARTY}/cmake/nlohmann_jsonConfig.cmake
  "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
  "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
  "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES \"${PS_WEB_THIRD_PARTY}/include\")\n"
  "endif()\n")
set(nlohmann_json_DIR ${PS_WEB_THIRD_PARTY}/cmake CACHE PATH "" FORCE)

# This libc++ has only the experimental coroutine header, which the compiler calls deprecated at every use.
target_compile_options(ps_options INTERFACE -Wno-deprecated-experimental-coroutine)
# Routines hand over to the routine they wait for by a tail call (the browsers of today all run them).
target_compile_options(ps_options INTERFACE -mtail-call)
target_link_options(ps_options INTERFACE -mtail-call)

# Emscripten's JavaScript optimiser needs Debian's acorn package, which a node installed from elsewhere does
# not look for: the link step is told where Debian keeps its node modules.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
