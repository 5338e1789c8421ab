#include "log_dir_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "wakescope_log.h"

namespace {

// Another process may plant a new entry after each removal; a few rounds,
// then the file is not made.
constexpr int kCreateAttempts = 3;
// rm -r's reach; deeper trees are left as they are.
constexpr int kMaxTreeDepth = 8;

bool isLink(const struct stat& st) { return S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1); }

void removeIfLink(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0 || !isLink(st)) return;
  ALOGI("link removed %s ret=%d", path, unlink(path) == 0 ? 0 : -1);
}

void removeEntries(int dir_fd, int depth);

// One entry of a directory: a file or link goes at once, a directory after
// its contents. Opening with O_NOFOLLOW keeps a link swapped in from being entered.
void removeEntry(int dir_fd, const char* name, int depth) {
  if (unlinkat(dir_fd, name, 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
  if (depth >= kMaxTreeDepth) return;
  const int fd = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  removeEntries(fd, depth + 1);
  unlinkat(dir_fd, name, AT_REMOVEDIR);
}

void removeEntries(int dir_fd, int depth) {
  DIR* dir = fdopendir(dir_fd);
  if (dir == nullptr) {
    close(dir_fd);
    return;
  }
  while (struct dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    removeEntry(dirfd(dir), entry->d_name, depth);
  }
  closedir(dir);
}

}  // namespace

int createFresh(const char* path, int flags, mode_t mode) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    removeIfLink(path);
    unlink(path);
    const int fd = open(path, flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

int openForReading(const char* path) {
  // O_NONBLOCK: a FIFO planted at the path must not hold the daemon.
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && !isLink(st)) return fd;
  if (fd >= 0) close(fd);
  removeIfLink(path);
  return -1;
}

void setOwnerAndMode(int fd, uid_t owner, gid_t group, mode_t mode) {
  // Like the administration commands they replace, their results are not acted on.
  int ignored = fchown(fd, owner, group);
  ignored = fchmod(fd, mode);
  (void)ignored;
}

void removeTree(const char* path) { removeEntry(AT_FDCWD, path, 0); }
