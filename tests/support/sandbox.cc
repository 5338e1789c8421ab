// The phone root is a tmpfs mounted, inside a private mount namespace, over a
// directory of the build tree; the host's system directories are bound into it
// and the process chroots there. Nothing outside the build tree changes.

#include "files.h"
#include "sandbox.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <net/if.h>
#include <sched.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>


namespace vtx_test {
namespace {

// Set as the last step of EnterSandbox, so a failed entry leaves it false.
bool g_in_sandbox = false;

// Claimed by the phone root; everything else at the host's top level is bound in.
const std::set<std::string> kPhoneRoots = {"proc", "sys", "dev", "data", "sdcard", "d", "system",
                                           "mnt", "vendor", "lost+found"};
const std::set<std::string> kReadOnlyRoots = {"usr", "lib", "lib32", "lib64", "libx32", "bin",
                                              "sbin", "etc"};

// Reads errno, so call it while errno still belongs to the failed call. It returns false so that
// callers can report and fail in one statement.
bool Fail(std::string* why, const std::string& what) {
  *why = what + ": " + strerror(errno);
  return false;
}

// The kernel takes an id map in one write, so a short write counts as failure and is not
// continued.
bool WriteIdMap(const char* path, const std::string& map) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, map.data(), map.size()) == static_cast<ssize_t>(map.size());
  close(fd);
  return ok;
}

// Root can unshare the mount and network namespaces directly. Other users need a new user
// namespace as well, which gives them the capabilities for the mounts and the chroot that follow.
bool EnterNamespaces(std::string* why) {
  if (geteuid() == 0) {
    if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) return Fail(why, "unshare(mount, net)");
    return true;
  }
  // Read before unshare: in the new user namespace the ids show as the overflow ids until the maps
  // are written.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) {
    return Fail(why, "unshare(user, mount, net) as a non-root user");
  }
  // An unprivileged process may write gid_map only after setgroups is denied. A refusal that
  // matters here shows up as a failed gid_map write below.
  WriteIdMap("/proc/self/setgroups", "deny");
  // For uid 1000 the map is "0 1000 1": id 0 inside stands for 1000 outside, for a range of one
  // id. No other host id is mapped.
  if (!WriteIdMap("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
      !WriteIdMap("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
    return Fail(why, "writing the user namespace id maps");
  }
  return true;
}

bool LoopbackUp(std::string* why) {
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return Fail(why, "socket for loopback");
  struct ifreq ifr;
  memset(&ifr, 0, sizeof(ifr));
  strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
  ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
  ok = ok && ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
  close(s);
  return ok ? true : Fail(why, "bringing up loopback");
}

bool Bind(const std::string& from, const std::string& to, bool recursive, bool read_only,
          std::string* why) {
  unsigned long flags = MS_BIND | (recursive ? MS_REC : 0);
  if (mount(from.c_str(), to.c_str(), nullptr, flags, nullptr) != 0) {
    return Fail(why, "bind " + from + " on " + to);
  }
  // Linux ignores MS_RDONLY on the call that creates a bind mount, so read-only takes this second
  // call.
  if (read_only &&
      mount(nullptr, to.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    return Fail(why, "read-only remount of " + to);
  }
  return true;
}

bool MountTmpfs(const std::string& at, std::string* why) {
  if (mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID, "mode=0755") != 0) {
    return Fail(why, "tmpfs on " + at);
  }
  return true;
}

std::string ExecutableDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "";
  buf[n] = '\0';
  std::string path(buf);
  return path.substr(0, path.rfind('/'));
}

// A non-zero return ends dl_iterate_phdr, so the first loaded object with "/libc.so" in its path
// is taken; "/lib/libc.so.6" matches too.
int FindLibc(struct dl_phdr_info* info, size_t, void* data) {
  const char* name = info->dlpi_name;
  if (name != nullptr && strstr(name, "/libc.so") != nullptr) {
    *static_cast<std::string*>(data) = name;
    return 1;
  }
  return 0;
}

std::string RunningLibc() {
  std::string path;
  dl_iterate_phdr(FindLibc, &path);
  return path;
}

// Binds the host's top-level directories, skipping the phone's own roots.
bool BindHostTree(const std::string& root, std::string* why) {
  DIR* d = opendir("/");
  if (d == nullptr) return Fail(why, "listing /");
  bool ok = true;
  while (struct dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || kPhoneRoots.count(name)) continue;
    const std::string host = "/" + name;
    const std::string inside = root + host;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) continue;
    // A link such as /bin to usr/bin is made again with the same target, because mount would
    // follow it. After the chroot the target resolves inside the phone root.
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      ssize_t n = readlink(host.c_str(), target, sizeof(target) - 1);
      if (n <= 0) continue;
      target[n] = '\0';
      if (symlink(target, inside.c_str()) != 0) ok = Fail(why, "symlink " + inside);
    } else if (S_ISDIR(st.st_mode)) {
      // A tree holding the phone root itself is bound flat, so the root is not copied into itself.
      const bool holds_root = root.compare(0, host.size() + 1, host + "/") == 0;
      // With root "/home/u/out/.sandbox-root" and host "/home", the first 6 characters of root
      // equal "/home/", so /home is bound without MS_REC and other mounts below it do not appear
      // inside.
      ok = mkdir(inside.c_str(), 0755) == 0 &&
           Bind(host, inside, !holds_root, kReadOnlyRoots.count(name) > 0, why);
    }
    if (!ok) break;
  }
  closedir(d);
  return ok;
}

// The fallback also stands in for a host file that reads as empty, so a test finds contents either
// way.
bool CopyHostFile(const std::string& from, const std::string& to, const std::string& fallback) {
  std::string data;
  if (!ReadFile(from, &data) || data.empty()) data = fallback;
  return WriteFile(to, data);
}

// /dev holds only harmless nodes of the host plus fresh /dev/input.
bool BuildDev(const std::string& root, std::string* why) {
  const std::string dev = root + "/dev";
  if (mkdir(dev.c_str(), 0755) != 0 || !MountTmpfs(dev, why)) return false;
  // A user namespace does not allow mknod for devices, so each host node is bound over an empty
  // file that serves as its mount point. Nodes the host lacks are left out.
  for (const char* node : {"null", "zero", "full", "random", "urandom", "tty", "fuse", "ptmx"}) {
    const std::string host = std::string("/dev/") + node;
    if (access(host.c_str(), F_OK) != 0) continue;
    const std::string inside = dev + "/" + node;
    int fd = open(inside.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(why, "creating " + inside);
    close(fd);
    if (!Bind(host, inside, false, false, why)) return false;
  }
  for (const char* dir : {"pts", "shm", "input"}) {
    if (mkdir((dev + "/" + dir).c_str(), 0755) != 0) return Fail(why, "mkdir /dev/" + std::string(dir));
  }
  if (access("/dev/pts", F_OK) == 0 && !Bind("/dev/pts", dev + "/pts", true, false, why)) return false;
  if (!MountTmpfs(dev + "/shm", why) || !MountTmpfs(dev + "/input", why)) return false;
  // symlink does not look at its target, so these can be made before BuildKernelFiles puts /proc
  // into the root.
  symlink("/proc/self/fd", (dev + "/fd").c_str());
  symlink("/proc/self/fd/0", (dev + "/stdin").c_str());
  symlink("/proc/self/fd/1", (dev + "/stdout").c_str());
  symlink("/proc/self/fd/2", (dev + "/stderr").c_str());
  return true;
}

// The kernel files the deliverables read become writable test files.
bool BuildKernelFiles(const std::string& root, std::string* why) {
  const std::string proc = root + "/proc";
  // The pid namespace is still the host's, so the host's /proc describes this process correctly,
  // /proc/self included.
  if (mkdir(proc.c_str(), 0555) != 0 || !Bind("/proc", proc, true, false, why)) return false;
  const std::string store = root + "/.sandbox";
  if (!CopyHostFile("/proc/stat", store + "/stat", "cpu  0 0 0 0 0 0 0 0 0 0\n") ||
      !WriteFile(store + "/uptime", "100.00 100.00\n")) {
    return Fail(why, "writing the kernel test files");
  }
  // These must come after the bind of /proc, which would otherwise cover them. Each puts one file
  // of the store over a single proc entry and leaves the rest of /proc live.
  if (!Bind(store + "/uptime", proc + "/uptime", false, false, why) ||
      !Bind(store + "/stat", proc + "/stat", false, false, why)) {
    return false;
  }
  const std::string cpu = root + "/sys/devices/system/cpu";
  if (mkdir((root + "/sys").c_str(), 0755) != 0) return Fail(why, "mkdir /sys");
  // A fresh tmpfs instead of the host's /sys: only the two cpu lists are carried over, and
  // /sys/class starts empty.
  if (!MountTmpfs(root + "/sys", why)) return false;
  if (!CopyHostFile("/sys/devices/system/cpu/possible", cpu + "/possible", "0-3\n") ||
      !CopyHostFile("/sys/devices/system/cpu/online", cpu + "/online", "0-3\n") ||
      !MakeDirs(root + "/sys/class")) {
    return Fail(why, "writing the cpu test files");
  }
  return true;
}

bool BuildPhoneRoots(const std::string& root, std::string* why) {
  for (const char* dir : {"data", "sdcard", "d", "system/lib", "mnt", "vendor"}) {
    if (!MakeDirs(root + "/" + dir)) return Fail(why, "mkdir /" + std::string(dir));
  }
  // Code that loads "/system/lib/libc.so" gets the libc of the running ABI;
  // a link, so a test may put a stand-in there without touching the host's.
  const std::string libc = RunningLibc();
  // The link holds the host path of libc, which resolves after the chroot through the trees
  // BindHostTree bound.
  if (libc.empty() || symlink(libc.c_str(), (root + "/system/lib/libc.so").c_str()) != 0) {
    return Fail(why, "linking /system/lib/libc.so");
  }
  return true;
}

}  // namespace

bool InSandbox() { return g_in_sandbox; }

bool EnterSandbox(std::string* why) {
  char cwd[4096];
  // Taken before the chroot, so that the process can return to the same path inside the new root.
  if (getcwd(cwd, sizeof(cwd)) == nullptr) return Fail(why, "getcwd");
  const std::string host_tmp_root = ExecutableDir() + "/.sandbox-root";
  // The directory may remain from an earlier run. Its contents do not, as the tmpfs over it lives
  // in the mount namespace.
  if (mkdir(host_tmp_root.c_str(), 0755) != 0 && errno != EEXIST) {
    return Fail(why, "mkdir " + host_tmp_root);
  }
  if (!EnterNamespaces(why)) return false;
  // If / is a shared mount, the mounts made below would propagate to the host's namespace, so this
  // has to precede the first of them.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return Fail(why, "making / private");
  }
  if (!LoopbackUp(why)) return false;
  const std::string& root = host_tmp_root;
  if (!MountTmpfs(root, why)) return false;
  // All of these use host paths as sources, so they have to finish before the chroot hides the
  // host's tree.
  if (!BindHostTree(root, why) || !BuildDev(root, why) || !BuildKernelFiles(root, why) ||
      !BuildPhoneRoots(root, why)) {
    return false;
  }
  if (chroot(root.c_str()) != 0) return Fail(why, "chroot " + root);
  // chroot leaves the working directory outside the new root, so a chdir has to follow. Where the
  // old path does not exist inside, "/" takes its place.
  if (chdir(cwd) != 0 && chdir("/") != 0) return Fail(why, "chdir");
  g_in_sandbox = true;
  return true;
}

}  // namespace vtx_test
