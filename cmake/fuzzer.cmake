# What every libFuzzer project under <component>/fuzz/ shares: clang, C++17,
# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer, and no
# recovery, so the first fault ends the run with its input saved.
#   include(<path to>/cmake/fuzzer.cmake)
#   vtx_fuzzer(NAME SOURCE...)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "the libFuzzer target needs clang (set CMAKE_CXX_COMPILER=clang++)")
endif()

function(vtx_fuzzer name)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE
    -Wall -Wextra -Werror -g -O1 -fno-omit-frame-pointer
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
