// Reading a process's name from "/proc/%d/cmdline".
#ifndef ECOSOCK_AGENT_PROC_CMDLINE_H
#define ECOSOCK_AGENT_PROC_CMDLINE_H

#include <stddef.h>

// Reads at most size - 1 bytes of the command line of process pid into out,
// always terminated (the first argument ends at its NUL). Returns the count
// read, 0 or less when nothing could be read (out is then ""). errno is kept.
int readProcessName(int pid, char* out, size_t size);

#endif
