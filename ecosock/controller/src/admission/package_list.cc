// The package list as last read, read again when its file changes. Accepts in
// the main thread and the worker's recovery both ask, so it has a lock of
// its own, never held while another is taken.
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "controller_log.h"
#include "package_list.h"

namespace ecosockd {

namespace {

// A rewrite of the file changes its inode (a new file renamed over it) or at
// least its size or times.
struct FileIdentity {
  // As wide as any C library's stat fields (32-bit ARM Android's are 64 bits).
  uint64_t device;
  uint64_t inode;
  int64_t size;
  struct timespec modified;
  struct timespec changed;
};

bool sameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         sameTime(a.modified, b.modified) && sameTime(a.changed, b.changed);
}

FileIdentity identityOf(const struct stat& st) {
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      static_cast<int64_t>(st.st_size), st.st_mtim, st.st_ctim};
}

pthread_mutex_t listLock = PTHREAD_MUTEX_INITIALIZER;
bool listKnown = false;       // appIds is the list of the file with identity
FileIdentity identity;
std::vector<uid_t> appIds;
int loggedError = 0;          // the failure logged last; 0 after a good read

// The file's text, up to the bound; 0 or an errno.
int readListFile(std::string* text, bool* complete, FileIdentity* read) {
  // Non-blocking, so that a FIFO put in its place cannot stop the daemon.
  int fd = open(kPackageListPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st;
  int error = fstat(fd, &st) != 0 ? errno
              : S_ISDIR(st.st_mode)  ? EISDIR
              : !S_ISREG(st.st_mode) ? EINVAL
                                     : 0;
  if (error != 0) {
    close(fd);
    return error;
  }
  *read = identityOf(st);
  text->assign(kMaxPackageListBytes, '\0');
  size_t length = 0;
  while (length < text->size()) {
    ssize_t n = ::read(fd, &(*text)[length], text->size() - length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    length += static_cast<size_t>(n);
  }
  char extra;
  *complete = length < text->size() || ::read(fd, &extra, 1) == 0;
  close(fd);
  text->resize(length);
  return error;
}

void listUnreadable(int error) {
  listKnown = false;
  appIds.clear();
  if (error == loggedError) return;
  loggedError = error;
  GC_LOG_AS("readPackageList", "Cannot read %s, errno[%d]: only root and system are admitted",
            kPackageListPath, error);
}

void refreshList() {
  struct stat st;
  if (stat(kPackageListPath, &st) != 0) {
    listUnreadable(errno);
    return;
  }
  if (listKnown && sameIdentity(identity, identityOf(st))) return;
  std::string text;
  bool complete = false;
  FileIdentity read;
  int error = readListFile(&text, &complete, &read);
  if (error != 0) {
    listUnreadable(error);
    return;
  }
  parsePackageList(text.data(), text.size(), complete, &appIds);
  identity = read;
  listKnown = true;
  loggedError = 0;
}

}  // namespace

bool isSelectedAppId(uid_t appId) {
  pthread_mutex_lock(&listLock);
  refreshList();
  bool selected = std::find(appIds.begin(), appIds.end(), appId) != appIds.end();
  pthread_mutex_unlock(&listLock);
  return selected;
}

}  // namespace ecosockd
