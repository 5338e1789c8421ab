#ifndef WAKESCOPE_STARTUP_H
#define WAKESCOPE_STARTUP_H

// The daemon runs only on fresh non-ship builds carrying the enable marker.

extern const char kEnableFilePath[];

int checkEnable();     // 0 when the marker is there, -1 after six tries
int checkBuildDate();  // 0 for a non-ship build at most 14 days old
// Creates the enable file, or sets the options it names.
void readEnableFile();
// Removes the enable file, so a disabled daemon's options are gone too.
void removeEnableFile();

#endif
