#include "ecosock_test_client.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "crlf_line.h"
#include "files.h"
#include "stderr_log.h"

namespace ecosock_test {

static const char kSocketPath[] = "/data/data/ecosockSocket";

static void SleepMs(int ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

int NowSeconds() { return static_cast<int>(time(nullptr)); }

void SleepUntilSecond(int second) {
  while (true) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec >= second) break;
    // Asking for second 12 at 10.250 gives 2 * 1000 - 250 = 1750 ms. The loop then reads the clock
    // again, because a signal can cut nanosleep short.
    long ms = (second - now.tv_sec) * 1000L - now.tv_nsec / 1000000L;
    SleepMs(static_cast<int>(ms > 0 ? ms : 1));
  }
  SleepMs(20);  // clear of the boundary
}

bool Daemon::Start() {
  vtx_test::MakeDirs("/data/data");
  if (!process_.Start(ECOSOCKD_BIN)) return false;
  // The socket answers once bound, listening and raising signals; until the
  // daemon's one-second worker start-up is over the path does not exist.
  for (int tries = 0; tries < 300; ++tries) {
    if (!Alive()) return false;
    // The probe must be served by this daemon, not by one it replaces: its
    // line without a code shows in this daemon's log.
    size_t logged = LogTexts().size();
    Agent probe;
    // The order matters: the bad line draws no answer, so the answer to Probe shows that both
    // lines were read, and only then is the log given a second to grow. If a daemon being replaced
    // answered, this log stays as it was and the next try connects anew.
    if (probe.Connect() && probe.Send("?\r\n") && probe.Probe() == kProbeAnswer &&
        LoggedMoreThan(logged, 1000)) {
      // Tests count descriptors: return once the probe's is closed again.
      int withProbe = OpenDescriptors();
      probe.Close();
      for (int waited = 0; waited < kReplyTimeoutMs; waited += 10) {
        if (OpenDescriptors() == withProbe - 1) return true;
        SleepMs(10);
      }
      return false;
    }
    SleepMs(100);
  }
  return false;
}

std::vector<std::string> LogTextsOf(const std::string& output) {
  return vtx_test::StderrLogTexts(output, "ecosock_GC", 'E');
}

std::vector<std::string> Daemon::LogTexts() { return LogTextsOf(process_.Output()); }

bool Daemon::LoggedMoreThan(size_t count, int timeoutMs) {
  return process_.WaitForOutput(
      [&](const std::string& output) { return LogTextsOf(output).size() > count; }, timeoutMs);
}

bool Daemon::WaitForLog(const std::string& text, int timeoutMs) {
  return process_.WaitForOutput(
      [&](const std::string& output) {
        for (const std::string& t : LogTextsOf(output)) {
          if (t == text) return true;
        }
        return false;
      },
      timeoutMs);
}

int Daemon::OpenDescriptors() {
  std::string dir = "/proc/" + std::to_string(pid()) + "/fd";
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return -1;
  int count = 0;
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') ++count;
  }
  closedir(d);
  return count;
}

Agent::~Agent() { Close(); }

static int ConnectToDaemon() {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct sockaddr_un addr;
  memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  memcpy(addr.sun_path, kSocketPath, sizeof kSocketPath);
  if (connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool Agent::Connect() {
  fd_ = ConnectToDaemon();
  peerPid_ = getpid();
  return fd_ >= 0;
}

static bool SendDescriptor(int channel, int fd) {
  char byte = 0;
  struct iovec iov = {&byte, 1};
  char control[CMSG_SPACE(sizeof(int))];
  memset(control, 0, sizeof control);
  struct msghdr msg;
  memset(&msg, 0, sizeof msg);
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  struct cmsghdr* cmsg = CMSG_FIRSTHDR(&msg);
  cmsg->cmsg_level = SOL_SOCKET;
  cmsg->cmsg_type = SCM_RIGHTS;
  cmsg->cmsg_len = CMSG_LEN(sizeof(int));
  memcpy(CMSG_DATA(cmsg), &fd, sizeof fd);
  return sendmsg(channel, &msg, MSG_NOSIGNAL) == 1;
}

static int ReceiveDescriptor(int channel) {
  struct pollfd ready = {channel, POLLIN, 0};
  if (poll(&ready, 1, kReplyTimeoutMs) != 1) return -1;
  char byte = 0;
  struct iovec iov = {&byte, 1};
  char control[CMSG_SPACE(sizeof(int))];
  struct msghdr msg;
  memset(&msg, 0, sizeof msg);
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  if (recvmsg(channel, &msg, MSG_CMSG_CLOEXEC) != 1) return -1;
  struct cmsghdr* cmsg = CMSG_FIRSTHDR(&msg);
  if (cmsg == nullptr || cmsg->cmsg_type != SCM_RIGHTS) return -1;
  int fd = -1;
  memcpy(&fd, CMSG_DATA(cmsg), sizeof fd);
  return fd;
}

bool Agent::ConnectAs(uid_t uid) {
  Close();
  int channel[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    // Only calls that are safe after a fork of a threaded process.
    close(channel[0]);
    if (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 ||
        setresuid(uid, uid, uid) != 0) {
      _exit(2);
    }
    int fd = ConnectToDaemon();
    _exit(fd >= 0 && SendDescriptor(channel[1], fd) ? 0 : 3);
  }
  close(channel[1]);
  if (child > 0) fd_ = ReceiveDescriptor(channel[0]);
  close(channel[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  peerPid_ = child;
  return fd_ >= 0;
}

bool Agent::Send(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection closed
    // by the daemon into a false result instead of a SIGPIPE that would end the test.
    ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string Agent::ReadLine(int timeoutMs) {
  return vtx_test::ReadCrlfLine(fd_, &buffered_, timeoutMs);
}

std::string Agent::Probe() {
  if (!Send("100 0 127.0.0.9 9 0\r\n")) return "";
  return ReadLine();
}

int Agent::AppId(Daemon* daemon) {
  // A line without a code is logged with the descriptor it came on.
  size_t before = daemon->LogTexts().size();
  if (!Send("?\r\n") || Probe() != kProbeAnswer) return -1;
  for (int waited = 0; waited < kReplyTimeoutMs; waited += 10) {
    std::vector<std::string> texts = daemon->LogTexts();
    // Only texts added since the call count, so no other agent may send a line without a code
    // meanwhile, or its number could be returned.
    for (size_t i = before; i < texts.size(); ++i) {
      int appId = -1;
      char end = 0;
      if (sscanf(texts[i].c_str(), "[parseProtocol] Parsing Message failed, appId[%d%c", &appId,
                 &end) == 2 && end == ']') {
        return appId;
      }
    }
    SleepMs(10);
  }
  return -1;
}

void Agent::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  buffered_.clear();
}

bool WritePackageList(const std::string& text) {
  const std::string path = "/data/system/packages.list";
  if (!vtx_test::WriteFile(path + ".tmp", text) || rename((path + ".tmp").c_str(), path.c_str()) != 0) {
    return false;
  }
  return true;
}

}  // namespace ecosock_test
