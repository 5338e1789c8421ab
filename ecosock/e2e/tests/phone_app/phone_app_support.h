// What the steps of ecosock-phone-app share: the agent's state as the
// application sees it, sockets to its own listeners, reports and waits.
#ifndef ECOSOCK_E2E_TESTS_PHONE_APP_PHONE_APP_SUPPORT_H
#define ECOSOCK_E2E_TESTS_PHONE_APP_PHONE_APP_SUPPORT_H

#include <netinet/in.h>
#include <stdint.h>
#include <sys/types.h>

#include <functional>
#include <string>

namespace phone_app {

// Generous: under qemu or a sanitizer everything is many times slower.
constexpr int kWaitMs = 20000;

void SleepMs(int ms);
int64_t MonotonicMicros();
// One line on standard output, at once.
void Report(const std::string& line);
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs);

// An exported word of the agent (-2 when there is none).
int LoadInt(const char* name);
// The first socket call of a selected application starts the agent; true
// once it tracks (and, when wanted, holds its controller connection).
bool StartAgent(bool withController);
// The agent's session of fd: whether there is one, and its serverTimeout.
bool FindSession(int fd, int* serverTimeout = nullptr);
int SchedulerQueueSize();

// A listening socket on ip:port; connections to it are made by the kernel
// without an accept, and stay up.
int ListenOn(const char* ip, int port);
// A plain TCP socket connected to ip:port; with refused, a non-blocking one
// whose connect is refused at once (its session still gets the endpoint).
int OpenTo(const char* ip, int port, bool refused = false);
// An established connection to a listener of this process on ip:port.
int OpenLive(const char* ip, int port);
// The listener's side of a connection made to it.
int AcceptPeer(int listener);
// A tracked connection *fd to a listener of this process on ip:port, and
// the listener's side of it, *peer.
bool OpenWithPeer(const char* ip, int port, int* fd, int* peer);
// rounds of a byte sent on fd and one answered by peer, gapMs apart.
bool Exchange(int fd, int peer, int rounds, int gapMs);

// Waits up to timeoutMs for child to end; kills it when it does not.
bool Reaped(pid_t child, int timeoutMs, int* status);
// True when the file's first 511 bytes hold text.
bool FileHolds(const char* path, const char* text);
// POSIX timers of this process.
int TimerCount();

}  // namespace phone_app

#endif  // ECOSOCK_E2E_TESTS_PHONE_APP_PHONE_APP_SUPPORT_H
