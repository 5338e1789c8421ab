# Shared build rules for every deliverable, its tests and its tools.

set(VTX_SANITIZE "" CACHE STRING "Sanitizers for the whole build (address;undefined or thread)")
if(VTX_SANITIZE)
  list(JOIN VTX_SANITIZE "," vtx_san)
  add_compile_options(-fsanitize=${vtx_san} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${vtx_san})
  if("undefined" IN_LIST VTX_SANITIZE)
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# The 32-bit target runs on 64-bit file systems here (inode numbers and
# directory offsets beyond 32 bits), where the old interfaces fail with EOVERFLOW.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64)
endif()

# Find the Debian builds of Android's liblog and libcutils for the target ABI.
set(vtx_android_libdir /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/android)
if(NOT CMAKE_LIBRARY_ARCHITECTURE)
  set(vtx_android_libdir /usr/lib/x86_64-linux-gnu/android)
endif()
foreach(lib log cutils)
  find_library(VTX_ANDROID_${lib} NAMES ${lib} PATHS ${vtx_android_libdir} NO_DEFAULT_PATH REQUIRED)
  add_library(android::${lib} SHARED IMPORTED GLOBAL)
  set_target_properties(android::${lib} PROPERTIES
    IMPORTED_LOCATION ${VTX_ANDROID_${lib}}
    INTERFACE_INCLUDE_DIRECTORIES /usr/include/android)
endforeach()

find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
if(NOT CMAKE_CROSSCOMPILING)
  find_package(benchmark QUIET)
endif()

if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " VTX_TEST_EMULATOR)
else()
  set(VTX_TEST_EMULATOR "")
endif()

function(vtx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/include)
endfunction()

# vtx_library(NAME SHARED|STATIC|OBJECT SOURCES ... [LIBS ...])
function(vtx_library name kind)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  vtx_warnings(${name})
  if(A_LIBS)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
  if(kind STREQUAL "SHARED")
    # Deliverables carry their own name (libirhal.so, not liblibirhal.so).
    if(name MATCHES "^lib")
      set_target_properties(${name} PROPERTIES PREFIX "")
    endif()
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# vtx_program(NAME SOURCES ... [LIBS ...])
function(vtx_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  vtx_warnings(${name})
  if(A_LIBS)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
endfunction()

# vtx_gtest(NAME SOURCES ... [LIBS ...] [TSAN])
# Each test case runs in its own process, and so in its own sandbox.
function(vtx_gtest name)
  cmake_parse_arguments(A "TSAN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  vtx_warnings(${name})
  target_link_libraries(${name} PRIVATE vtx_test_support GTest::gtest ${A_LIBS})
  target_compile_definitions(${name} PRIVATE VTX_TEST_EMULATOR="${VTX_TEST_EMULATOR}")
  set(label unit)
  if(A_TSAN)
    set(label tsan)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${label} TIMEOUT 300)
endfunction()

# vtx_benchmark(NAME SOURCES ... [LIBS ...]): host only, never run by ctest.
function(vtx_benchmark name)
  if(CMAKE_CROSSCOMPILING OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  vtx_warnings(${name})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_LIBS})
endfunction()

# vtx_exports_test(TARGET FILE): the dynamic symbols a library defines must be
# exactly the names listed in FILE, so an accidental or mangled export fails.
function(vtx_exports_test target file)
  add_test(NAME ${target}.exports
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIB=$<TARGET_FILE:${target}>
            -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/${file}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_exports.cmake)
  set_tests_properties(${target}.exports PROPERTIES LABELS tsan)
endfunction()
