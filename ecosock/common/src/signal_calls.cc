// The kernel's signal calls behind the C library's mask, wait and queue.
#include "ecosock/signal_calls.h"

#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ecosock {

namespace {
// The size of the kernel's signal set, which the calls check.
constexpr size_t kKernelSetSize = sizeof(uint64_t);
}  // namespace

SignalSet signalSetOf(std::initializer_list<int> signals) {
  SignalSet set = {0};
  for (int signal : signals) {
    if (signal >= 1 && signal <= 64) set.bits |= uint64_t{1} << (signal - 1);
  }
  return set;
}

SignalSet signalsFrom(int first) {
  SignalSet set = {0};
  for (int signal = first < 1 ? 1 : first; signal <= 64; ++signal) set.bits |= uint64_t{1} << (signal - 1);
  return set;
}

int blockSignals(SignalSet set) {
  return static_cast<int>(syscall(SYS_rt_sigprocmask, SIG_BLOCK, &set.bits, nullptr, kKernelSetSize));
}

int currentSignalMask(SignalSet* mask) {
  mask->bits = 0;
  return static_cast<int>(syscall(SYS_rt_sigprocmask, SIG_BLOCK, nullptr, &mask->bits, kKernelSetSize));
}

int restoreSignalMask(SignalSet mask) {
  return static_cast<int>(syscall(SYS_rt_sigprocmask, SIG_SETMASK, &mask.bits, nullptr, kKernelSetSize));
}

int waitForSignal(SignalSet set, siginfo_t* info, const struct timespec* timeout) {
  return static_cast<int>(syscall(SYS_rt_sigtimedwait, &set.bits, info, timeout, kKernelSetSize));
}

siginfo_t queuedSignalInfo(int signal, pid_t sender) {
  siginfo_t info;
  memset(&info, 0, sizeof info);
  info.si_signo = signal;
  info.si_code = SI_QUEUE;
  info.si_pid = sender;
  info.si_uid = getuid();
  return info;
}

int queueSignalToThread(pid_t tid, siginfo_t* info) {
  return static_cast<int>(syscall(SYS_rt_tgsigqueueinfo, getpid(), tid, info->si_signo, info));
}

}  // namespace ecosock
