# The browser build's toolchain: the installed emscripten, found through emcc on the PATH.
find_program(PS_EMCC emcc)
if(NOT PS_EMCC)
  message(FATAL_ERROR "emcc was not found; scripts/web.sh installs emscripten")
endif()
get_filename_component(PS_EMCC_REAL "${PS_EMCC}" REALPATH)
get_filename_component(PS_EMSCRIPTEN_ROOT "${PS_EMCC_REAL}" DIRECTORY)
include("${PS_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
