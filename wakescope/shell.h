#ifndef WAKESCOPE_SHELL_H
#define WAKESCOPE_SHELL_H

// Runs a file administration command, formed from a format with one path,
// through the standard shell; its result is not looked at.
void runShellCommand(const char* format, const char* path);

#endif
