# What a deliverable for the phone links with, made at configure time in
# <build>/phone-libs: the platform's start files and stubs of the phone's
# libraries (libc, libm, libdl, libandroid from the platform's symbol maps at
# the API level; liblog, libcutils and the C++ runtime from the export lists of
# Debian's armhf builds). Link rules that put the start files around every
# library and program follow.

find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(VTX_PHONE_LIBS ${CMAKE_BINARY_DIR}/phone-libs)
file(MAKE_DIRECTORY ${VTX_PHONE_LIBS})
set(vtx_android_dir ${CMAKE_CURRENT_LIST_DIR})
set(vtx_target_flags --target=${VTX_ANDROID_TARGET} -mfloat-abi=softfp -mfpu=neon)

function(vtx_phone_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${out}")
  endif()
endfunction()

if(NOT EXISTS ${VTX_ANDROID_RUNTIME}/usr/lib/llvm-14/lib/libc++.so.1.0)
  message(FATAL_ERROR "No C++ runtime in ${VTX_ANDROID_RUNTIME}: run scripts/setup")
endif()

# A stub per library the phone has, carrying the phone's name as its own.
set(vtx_stub_script ${vtx_android_dir}/make_stub.py)
foreach(lib libc.so libm.so libdl.so libandroid.so liblog.so libcutils.so libc++.so libc++_shared.so)
  set(stub ${VTX_PHONE_LIBS}/${lib})
  vtx_phone_run("stub ${lib}" ${Python3_EXECUTABLE} ${vtx_stub_script} ${stub}.S ${lib}
    ${VTX_ANDROID_PLATFORM} ${VTX_ANDROID_RUNTIME} ${CMAKE_NM} ${VTX_ANDROID_API})
  vtx_phone_run("stub ${lib}" ${CMAKE_C_COMPILER} ${vtx_target_flags} -c ${stub}.S -o ${stub}.o)
  vtx_phone_run("stub ${lib}" ${CMAKE_C_COMPILER} ${vtx_target_flags} -fuse-ld=lld -nostdlib -shared
    -Wl,-soname,${lib} -o ${stub} ${stub}.o)
endforeach()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${vtx_stub_script} ${vtx_android_dir}/platform_symbols.py)

# The start files: from the platform's sources, or an NDK's prebuilt ones.
set(vtx_ndk_libs ${VTX_ANDROID_PLATFORM}/usr/lib/arm-linux-androideabi/${VTX_ANDROID_API})
if(EXISTS ${vtx_ndk_libs}/crtbegin_so.o)
  foreach(crt crtbegin_so crtend_so crtbegin_dynamic crtend_android)
    set(vtx_${crt} ${vtx_ndk_libs}/${crt}.o)
  endforeach()
  set(vtx_crtbrand "")
else()
  set(crt_dir ${VTX_ANDROID_PLATFORM}/crt)
  set(crt_flags ${vtx_target_flags} -fPIC -O2 -nostdlibinc -DPLATFORM_SDK_VERSION=${VTX_ANDROID_API}
    -I${vtx_android_dir}/crt/include -I${vtx_android_dir}/crt/include/private
    -isystem ${VTX_ANDROID_PLATFORM}/include -isystem ${VTX_ANDROID_PLATFORM}/kernel/uapi
    -isystem ${VTX_ANDROID_PLATFORM}/kernel/uapi/asm-arm -isystem ${VTX_ANDROID_PLATFORM}/kernel/android/uapi)
  foreach(pair crtbegin_so:crtbegin_so.c crtend_so:crtend_so.S crtbegin_dynamic:crtbegin.c
               crtend_android:crtend.S crtbrand:crtbrand.S)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 crt)
    list(GET pair 1 src)
    set(vtx_${crt} ${VTX_PHONE_LIBS}/${crt}.o)
    vtx_phone_run("start file ${crt}" ${CMAKE_C_COMPILER} ${crt_flags} -c ${crt_dir}/${src} -o ${vtx_${crt}})
  endforeach()
endif()

# Debian's armhf compiler-rt builds the helpers (division, 64-bit shifts,
# emulated thread-local storage, which the platform's loader needs before API 29)
# with the base calling convention the run-time ABI prescribes. Each
# deliverable carries its own copy, hidden, as the platform links its own.
set(vtx_builtins ${VTX_ANDROID_RUNTIME}/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.builtins-armhf.a)
if(NOT EXISTS ${vtx_builtins})
  message(FATAL_ERROR "No ${vtx_builtins}: run scripts/setup")
endif()

foreach(lib log cutils)
  add_library(android::${lib} SHARED IMPORTED GLOBAL)
  set_target_properties(android::${lib} PROPERTIES
    IMPORTED_LOCATION ${VTX_PHONE_LIBS}/lib${lib}.so
    INTERFACE_INCLUDE_DIRECTORIES /usr/include/android)
endforeach()
add_library(libandroid SHARED IMPORTED GLOBAL)
set_target_properties(libandroid PROPERTIES IMPORTED_LOCATION ${VTX_PHONE_LIBS}/libandroid.so)
# The C++ runtime: the platform's own for vendor modules, the one an
# application carries for an application's library.
add_library(android::cxx SHARED IMPORTED GLOBAL)
set_target_properties(android::cxx PROPERTIES IMPORTED_LOCATION ${VTX_PHONE_LIBS}/libc++.so)
add_library(android::cxx_shared SHARED IMPORTED GLOBAL)
set_target_properties(android::cxx_shared PROPERTIES IMPORTED_LOCATION ${VTX_PHONE_LIBS}/libc++_shared.so)

set(vtx_system_libs "-Wl,--exclude-libs,libclang_rt.builtins-armhf.a ${vtx_builtins} ${VTX_PHONE_LIBS}/libc.so -Wl,--as-needed ${VTX_PHONE_LIBS}/libm.so ${VTX_PHONE_LIBS}/libdl.so -Wl,--no-as-needed")
foreach(lang C CXX)
  set(CMAKE_${lang}_CREATE_SHARED_LIBRARY
    "<CMAKE_${lang}_COMPILER> <CMAKE_SHARED_LIBRARY_${lang}_FLAGS> <LANGUAGE_COMPILE_FLAGS> <LINK_FLAGS> <CMAKE_SHARED_LIBRARY_CREATE_${lang}_FLAGS> <SONAME_FLAG><TARGET_SONAME> -o <TARGET> ${vtx_crtbegin_so} ${vtx_crtbrand} <OBJECTS> <LINK_LIBRARIES> ${vtx_system_libs} ${vtx_crtend_so}"
)
  set(CMAKE_${lang}_LINK_EXECUTABLE
    "<CMAKE_${lang}_COMPILER> <FLAGS> <CMAKE_${lang}_LINK_FLAGS> <LINK_FLAGS> ${vtx_crtbegin_dynamic} ${vtx_crtbrand} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${vtx_system_libs} ${vtx_crtend_android}"
)
endforeach()
link_directories(${VTX_PHONE_LIBS})
