# Shared compiler settings for every target of the game.
add_library(ps_options INTERFACE)
target_compile_features(ps_options INTERFACE cxx_std_20)
target_include_directories(ps_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(ps_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
  # g++ 12 reports memcpy overlaps inside std::string at -O3 that cannot happen.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
  $<$<BOOL:${PS_WERROR}>:-Werror>)
if(PS_EXPERIMENTAL_COROUTINES)
  target_compile_definitions(ps_options INTERFACE PS_EXPERIMENTAL_COROUTINES)
  # clang 14 warns that the experimental header goes away; the browser's libc++ 13 has no other.
  target_compile_options(ps_options INTERFACE $<$<CXX_COMPILER_ID:Clang>:-Wno-deprecated-experimental-coroutine>)
endif()
if(PS_SANITIZE)
  target_compile_options(ps_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(ps_options INTERFACE -fsanitize=address,undefined)
  # The sanitizer build checks contracts whatever its build type.
  target_compile_definitions(ps_options INTERFACE PS_CONTRACTS=1)
endif()

# ps_add_library(name SOURCES ... DEPS ...): one static library per subsystem.
function(ps_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ps_options ${ARG_DEPS})
endfunction()

# ps_add_test(name SOURCES ... DEPS ...): a GoogleTest executable registered with CTest.
function(ps_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ps_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "PS_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
