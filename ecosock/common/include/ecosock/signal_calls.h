// Masks, synchronous waits and thread-directed queued signals, made as the
// kernel's own calls.
//
// The socket session system lives on real-time signals (37 to 49). The
// platform's C library for 32-bit ARM before API 28 holds only signals 1 to 32
// in a sigset_t, and has neither sigwaitinfo/sigtimedwait (API 23) nor
// pthread_sigqueue (API 29), so a SignalSet is the kernel's 64-signal set and
// these functions go to the kernel directly, on every C library alike.
//
// Usage:
//   SignalSet set = signalSetOf({SIG_HANDOVER, SIG_DATA});
//   blockSignals(set);                                   // in the calling thread
//   int signal = waitForSignal(set, &info, nullptr);     // signal number, or -1 with errno
//   siginfo_t info = queuedSignalInfo(SIG_HANDOVER, sender);  // SI_QUEUE, sender, uid
//   info.si_fd = fd;                                     // any payload, then
//   queueSignalToThread(tid, &info);                     // 0, or -1 with errno
#ifndef ECOSOCK_COMMON_SIGNAL_CALLS_H
#define ECOSOCK_COMMON_SIGNAL_CALLS_H

#include <signal.h>
#include <stdint.h>
#include <sys/types.h>
#include <time.h>

#include <initializer_list>

namespace ecosock {

struct SignalSet {
  uint64_t bits;  // bit n - 1 for signal n
};

SignalSet signalSetOf(std::initializer_list<int> signals);
// Every signal from first to 64.
SignalSet signalsFrom(int first);

// Adds the set to the calling thread's mask; 0, or -1 with errno.
int blockSignals(SignalSet set);

// The calling thread's whole mask, and setting it back exactly.
int currentSignalMask(SignalSet* mask);
int restoreSignalMask(SignalSet mask);

// Waits for one signal of the set (blocked by the caller), at most timeout
// (null: no limit); the signal's number, or -1 with errno (EINTR, EAGAIN at
// the time limit).
int waitForSignal(SignalSet set, siginfo_t* info, const struct timespec* timeout);

// A queued signal's information as sigqueue makes it: code SI_QUEUE, the
// sender's id and the real user id.
siginfo_t queuedSignalInfo(int signal, pid_t sender);

// Queues info's signal to one thread of this process; 0, or -1 with errno
// (EAGAIN when the thread's real-time signal queue is full).
int queueSignalToThread(pid_t tid, siginfo_t* info);

}  // namespace ecosock

#endif
