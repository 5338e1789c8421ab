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

if(VTX_ANDROID)
  include(${CMAKE_CURRENT_LIST_DIR}/android/phone_libraries.cmake)
else()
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
endif()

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

# USES names built targets a target runs or loads at run time: each becomes a
# definition NAME_SO (shared library) or NAME_BIN (program) holding its path,
# NAME being the target's name upper-cased without "lib", e.g. libirhal ->
# IRHAL_SO, wakescope-ctl -> WAKESCOPE_CTL_BIN.
function(vtx_uses target)
  foreach(used IN LISTS ARGN)
    string(REGEX REPLACE "^lib" "" base ${used})
    string(TOUPPER ${base} base)
    string(MAKE_C_IDENTIFIER ${base} base)
    # The used target may be defined later (tools come after components).
    set(suffix "$<IF:$<STREQUAL:$<TARGET_PROPERTY:${used},TYPE>,EXECUTABLE>,BIN,SO>")
    target_compile_definitions(${target} PRIVATE ${base}_${suffix}="$<TARGET_FILE:${used}>")
    add_dependencies(${target} ${used})
  endforeach()
endfunction()

# Every target built through these helpers is listed, with its sources, in
# <build>/source-manifest.txt, so the Android.bp files can be checked against it.
function(vtx_record_target name)
  set_property(GLOBAL APPEND PROPERTY VTX_TARGETS ${name})
endfunction()

# On the phone a vendor library or program links the platform's C++ runtime;
# an application's library (APP) the one its application carries, the NDK's,
# whose names live in its own namespace std::__ndk1.
function(vtx_cxx_runtime target app)
  if(NOT VTX_ANDROID)
    return()
  endif()
  if(app)
    target_compile_definitions(${target} PRIVATE _LIBCPP_ABI_NAMESPACE=__ndk1)
    target_link_libraries(${target} PRIVATE android::cxx_shared)
  else()
    target_link_libraries(${target} PRIVATE android::cxx)
  endif()
endfunction()

# vtx_library(NAME SHARED|STATIC|OBJECT SOURCES ... [LIBS ...] [USES ...] [APP])
# APP: the native library of an application (on the phone: against the public API).
function(vtx_library name kind)
  cmake_parse_arguments(A "APP" "" "SOURCES;LIBS;USES" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  vtx_warnings(${name})
  vtx_record_target(${name})
  if(A_LIBS)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
  vtx_uses(${name} ${A_USES})
  if(kind STREQUAL "SHARED")
    vtx_cxx_runtime(${name} "${A_APP}")
    # Deliverables carry their own name (libirhal.so, not liblibirhal.so).
    if(name MATCHES "^lib")
      set_target_properties(${name} PROPERTIES PREFIX "")
    endif()
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# vtx_program(NAME SOURCES ... [LIBS ...] [USES ...] [DELIVERABLE])
# A DELIVERABLE program is one the phone's init starts: it has an Android.bp.
function(vtx_program name)
  cmake_parse_arguments(A "DELIVERABLE" "" "SOURCES;LIBS;USES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  vtx_warnings(${name})
  vtx_record_target(${name})
  if(A_DELIVERABLE)
    set_property(TARGET ${name} PROPERTY VTX_DELIVERABLE ON)
  endif()
  if(A_LIBS)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
  vtx_uses(${name} ${A_USES})
  vtx_cxx_runtime(${name} OFF)
endfunction()

# vtx_gtest(NAME SOURCES ... [LIBS ...] [USES ...] [TSAN])
# Each test case runs in its own process, and so in its own sandbox.
# AddressSanitizer and UBSan watch the code under test, which is built with
# them; instrumenting the test code too only multiplies its build time. Product
# code compiled into a test (a source from outside the test's folder, or a
# header-only product library) stays instrumented. ThreadSanitizer needs every
# access instrumented, so it keeps them all.
function(vtx_uninstrumented_test_sources target sources libs)
  if(NOT "address" IN_LIST VTX_SANITIZE)
    return()
  endif()
  foreach(lib IN LISTS libs)
    if(TARGET ${lib})
      get_target_property(lib_type ${lib} TYPE)
      if(lib_type STREQUAL "INTERFACE_LIBRARY")
        return()
      endif()
    endif()
  endforeach()
  foreach(src IN LISTS sources)
    if(NOT IS_ABSOLUTE ${src} AND NOT src MATCHES "^\\.\\./")
      set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=address,undefined)
    endif()
  endforeach()
endfunction()

# The ThreadSanitizer build runs only the TSAN tests, so it builds no others.
function(vtx_gtest name)
  cmake_parse_arguments(A "TSAN" "" "SOURCES;LIBS;USES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set(tsan_build_skips OFF)
  if("thread" IN_LIST VTX_SANITIZE AND NOT A_TSAN)
    set(tsan_build_skips ON)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  vtx_warnings(${name})
  # Test code is mostly test framework templates: optimising it and carrying
  # full debug information triples its build time and buys nothing.
  target_compile_options(${name} PRIVATE -O1 -g1)
  vtx_uninstrumented_test_sources(${name} "${A_SOURCES}" "${A_LIBS}")
  target_link_libraries(${name} PRIVATE vtx_test_support GTest::gtest ${A_LIBS})
  vtx_uses(${name} ${A_USES})
  target_compile_definitions(${name} PRIVATE VTX_TEST_EMULATOR="${VTX_TEST_EMULATOR}")
  set(label unit)
  if(A_TSAN)
    set(label tsan)
  endif()
  if(tsan_build_skips)
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${label} TIMEOUT 300)
endfunction()

# vtx_benchmark(NAME SOURCES ... [LIBS ...] [USES ...]): host only, never run by ctest.
# Figures from a sanitizer build mean nothing, so those builds skip them.
function(vtx_benchmark name)
  if(CMAKE_CROSSCOMPILING OR NOT benchmark_FOUND OR VTX_SANITIZE)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;USES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  vtx_warnings(${name})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_LIBS})
  vtx_uses(${name} ${A_USES})
endfunction()

# vtx_exports_test(TARGET FILE): the dynamic symbols a library defines must be
# exactly the names listed in FILE, so an accidental or mangled export fails.
function(vtx_exports_test target file)
  set_property(TARGET ${target} PROPERTY VTX_DELIVERABLE ON)
  add_test(NAME ${target}.exports
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIB=$<TARGET_FILE:${target}>
            -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/${file}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_exports.cmake)
  set_tests_properties(${target}.exports PROPERTIES LABELS tsan)
endfunction()

# The compiled sources of a target, with object libraries' sources in place
# of their objects, as absolute paths.
function(vtx_compiled_sources target out)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(result "")
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<TARGET_OBJECTS:(.+)>$")
      vtx_compiled_sources(${CMAKE_MATCH_1} objs)
      list(APPEND result ${objs})
    elseif(src MATCHES "\\.(c|cc|cpp|S)$")
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE abs)
      list(APPEND result ${abs})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# One line per target: name, type, deliverable (0/1), then its sources.
function(vtx_write_source_manifest)
  get_property(targets GLOBAL PROPERTY VTX_TARGETS)
  set(lines "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(deliverable ${t} VTX_DELIVERABLE)
    if(deliverable)
      set(deliverable 1)
    else()
      set(deliverable 0)
    endif()
    vtx_compiled_sources(${t} srcs)
    list(JOIN srcs " " srcs)
    string(APPEND lines "${t} ${type} ${deliverable} ${srcs}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/source-manifest.txt "${lines}")
endfunction()
