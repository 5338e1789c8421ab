# The phone's own platform: 32-bit ARM Android (armeabi-v7a) at API level 21,
# against the platform's C library. Floats are passed in core registers
# (soft-float calling convention) while the code uses the board's VFP and NEON
# unit, as every armeabi-v7a library of the phone does.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7-a)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(VTX_ANDROID_TARGET armv7a-linux-androideabi21)
set(VTX_ANDROID_API 21)
set(CMAKE_C_COMPILER_TARGET ${VTX_ANDROID_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${VTX_ANDROID_TARGET})
set(CMAKE_ASM_COMPILER_TARGET ${VTX_ANDROID_TARGET})
set(VTX_ANDROID ON)

# The platform's C library: headers, kernel headers, symbol maps and start
# files, used where they are. An NDK's sysroot (its usr/include and
# usr/lib/arm-linux-androideabi/21) serves as well.
get_filename_component(vtx_default_platform ${CMAKE_CURRENT_LIST_DIR}/../../shared/android-platform ABSOLUTE)
set(VTX_ANDROID_PLATFORM ${vtx_default_platform} CACHE PATH
    "The phone's C library interface (its include, kernel and maps folders), or an NDK sysroot")
# Debian's armhf libc++ and libc++abi, unpacked by scripts/setup: their export
# lists stand for the phone's C++ runtime.
get_filename_component(vtx_default_runtime ${CMAKE_CURRENT_LIST_DIR}/../build/android-runtime ABSOLUTE)
set(VTX_ANDROID_RUNTIME ${vtx_default_runtime} CACHE PATH
    "Debian's libc++1-14:armhf and libc++abi1-14:armhf, unpacked (scripts/setup)")

if(EXISTS ${VTX_ANDROID_PLATFORM}/usr/include)
  set(vtx_libc_includes
    ${VTX_ANDROID_PLATFORM}/usr/include ${VTX_ANDROID_PLATFORM}/usr/include/arm-linux-androideabi)
else()
  set(vtx_libc_includes
    ${VTX_ANDROID_PLATFORM}/include ${VTX_ANDROID_PLATFORM}/kernel/uapi
    ${VTX_ANDROID_PLATFORM}/kernel/uapi/asm-arm ${VTX_ANDROID_PLATFORM}/kernel/android/uapi)
endif()
list(TRANSFORM vtx_libc_includes PREPEND "-isystem ")
list(JOIN vtx_libc_includes " " vtx_libc_includes)

# Nothing of the build machine's C library: no system headers, start files or libraries.
# The platform builds C++ without exceptions and run-time type information.
set(vtx_arm_flags "-mfloat-abi=softfp -mfpu=neon -fPIC -nostdlibinc --sysroot=${VTX_ANDROID_PLATFORM}")
set(CMAKE_C_FLAGS_INIT "${vtx_arm_flags} ${vtx_libc_includes}")
set(CMAKE_ASM_FLAGS_INIT "${vtx_arm_flags} ${vtx_libc_includes}")
set(CMAKE_CXX_FLAGS_INIT
    "${vtx_arm_flags} -fno-exceptions -fno-rtti -isystem /usr/lib/llvm-14/include/c++/v1 ${vtx_libc_includes}")
set(vtx_link_flags "-Wno-unused-command-line-argument -fuse-ld=lld -nostdlib -Wl,-z,noexecstack -Wl,-z,relro -Wl,-z,now -Wl,--build-id")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${vtx_link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${vtx_link_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${vtx_link_flags} -pie -Wl,--dynamic-linker,/system/bin/linker")

# The libraries a program links against are made by the build itself, so the
# compiler checks cannot link yet.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
find_program(CMAKE_NM NAMES llvm-nm-14 llvm-nm)
find_program(CMAKE_AR NAMES llvm-ar-14 llvm-ar)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-14 llvm-ranlib)
