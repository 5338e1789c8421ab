#ifndef WAKESCOPE_LOG_DIR_FILES_H
#define WAKESCOPE_LOG_DIR_FILES_H

// The daemon's files in /data/log, made and removed as root in a directory
// that others (group log) may write: a path is never followed through a
// link. A link found at one of the paths (a symbolic link, or a second name
// of a file) is removed and logged.

#include <sys/types.h>

// Creates the file afresh: whatever stood at the path is removed first, and
// the new file is opened with O_CREAT | O_EXCL, so nothing planted in between
// is ever opened. flags add the access mode; the descriptor, or -1.
int createFresh(const char* path, int flags, mode_t mode);

// Opens an existing file for reading; a link there is removed instead and
// the result is -1, as for a missing file.
int openForReading(const char* path);

// Gives the open file its owner, group and mode, in this order.
void setOwnerAndMode(int fd, uid_t owner, gid_t group, mode_t mode);

// Removes the path and, if it is a directory, everything in it; links are
// removed, never followed.
void removeTree(const char* path);

#endif
