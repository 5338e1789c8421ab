// How the C library declares the functions the agent defines in its place:
// glibc promises they throw nothing (noexcept in C++), the platform's own C
// library makes no such promise, and a definition must say what the
// declaration says.
#ifndef ECOSOCK_AGENT_LIBC_NOEXCEPT_H
#define ECOSOCK_AGENT_LIBC_NOEXCEPT_H

#if defined(__BIONIC__)
#define LIBC_NOEXCEPT
#else
#define LIBC_NOEXCEPT noexcept
#endif

#endif
