# The form of a libFuzzer target, included by a component's fuzz/CMakeLists.txt
# (a clang project of its own, because libFuzzer needs clang while the product
# builds with gcc):
#   vtx_fuzzer(NAME SOURCES ... [INCLUDES ...] [OPTIONS ...] [ANDROID_LOG] [PHONE_ROOT])
# ANDROID_LOG links the host's Android log library; PHONE_ROOT adds the tests'
# phone root (fuzz_phone_root.h), for code that reads or writes fixed paths.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "the libFuzzer target needs clang (set CMAKE_CXX_COMPILER=clang++)")
endif()
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)

set(VTX_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set(VTX_TEST_SUPPORT ${VTX_SOURCE_ROOT}/tests/support)

function(vtx_fuzzer name)
  cmake_parse_arguments(F "ANDROID_LOG;PHONE_ROOT" "" "SOURCES;INCLUDES;OPTIONS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_include_directories(${name} PRIVATE ${F_INCLUDES} ${VTX_TEST_SUPPORT}
                             ${VTX_SOURCE_ROOT}/platform/include)
  if(F_PHONE_ROOT)
    target_sources(${name} PRIVATE ${VTX_TEST_SUPPORT}/fuzz_phone_root.cc
                   ${VTX_TEST_SUPPORT}/sandbox.cc ${VTX_TEST_SUPPORT}/files.cc)
    set(F_ANDROID_LOG ON)
  endif()
  if(F_ANDROID_LOG)
    find_library(VTX_ANDROID_LOG NAMES log PATHS /usr/lib/x86_64-linux-gnu/android
                 NO_DEFAULT_PATH REQUIRED)
    target_include_directories(${name} PRIVATE /usr/include/android)
    target_link_libraries(${name} PRIVATE ${VTX_ANDROID_LOG})
  endif()
  target_compile_options(${name} PRIVATE ${F_OPTIONS}
    -Wall -Wextra -Werror -g -O1 -fno-omit-frame-pointer
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
