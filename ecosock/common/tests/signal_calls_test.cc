#include <gtest/gtest.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ecosock/signal_calls.h"

namespace {

using namespace ecosock;

constexpr int kGuardSignal = 49;
constexpr int kHandover = 39;
const struct timespec kNoWait = {0, 0};
const struct timespec kTwoSeconds = {2, 0};

pid_t threadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

uint64_t bit(int signal) { return uint64_t{1} << (signal - 1); }

TEST(EcosockSignalCalls, SetsHoldEverySignalUpTo64) {
  EXPECT_EQ(bit(37) | bit(44) | bit(64), signalSetOf({37, 44, 64}).bits);
  EXPECT_EQ(0u, signalSetOf({0, 65, -1}).bits);
  EXPECT_EQ(bit(62) | bit(63) | bit(64), signalsFrom(62).bits);
}

// What the C library reports as the calling thread's mask (glibc's sigset_t
// holds every signal).
bool libcBlocks(int signal) {
  sigset_t mask;
  sigemptyset(&mask);
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

TEST(EcosockSignalCalls, BlockingAddsToTheThreadsMaskAndTheOldMaskComesBack) {
  SignalSet before;
  ASSERT_EQ(0, currentSignalMask(&before));
  ASSERT_FALSE(libcBlocks(kGuardSignal));
  ASSERT_EQ(0, blockSignals(signalSetOf({kGuardSignal, SIGIO})));
  EXPECT_TRUE(libcBlocks(kGuardSignal));
  EXPECT_TRUE(libcBlocks(SIGIO));
  SignalSet now;
  ASSERT_EQ(0, currentSignalMask(&now));
  EXPECT_EQ(before.bits | bit(kGuardSignal) | bit(SIGIO), now.bits);
  ASSERT_EQ(0, restoreSignalMask(before));
  EXPECT_FALSE(libcBlocks(kGuardSignal));
  ASSERT_EQ(0, currentSignalMask(&now));
  EXPECT_EQ(before.bits, now.bits);
}

TEST(EcosockSignalCalls, AQueuedSignalArrivesWithItsCodeSenderAndPayload) {
  SignalSet before;
  ASSERT_EQ(0, currentSignalMask(&before));
  SignalSet set = signalSetOf({kHandover});
  ASSERT_EQ(0, blockSignals(set));
  siginfo_t sent = queuedSignalInfo(kHandover, 4242);
  sent.si_fd = 17;
  ASSERT_EQ(0, queueSignalToThread(threadId(), &sent));
  siginfo_t got;
  memset(&got, 0, sizeof got);
  EXPECT_EQ(kHandover, waitForSignal(set, &got, &kTwoSeconds));
  EXPECT_EQ(kHandover, got.si_signo);
  EXPECT_EQ(SI_QUEUE, got.si_code);
  EXPECT_EQ(4242, got.si_pid);
  EXPECT_EQ(17, got.si_fd);
  restoreSignalMask(before);
}

TEST(EcosockSignalCalls, AValueTravelsWithTheSendersRealUser) {
  SignalSet before;
  ASSERT_EQ(0, currentSignalMask(&before));
  SignalSet set = signalSetOf({kGuardSignal});
  ASSERT_EQ(0, blockSignals(set));
  siginfo_t sent = queuedSignalInfo(kGuardSignal, getpid());
  sent.si_value.sival_int = 123;
  ASSERT_EQ(0, queueSignalToThread(threadId(), &sent));
  siginfo_t got;
  memset(&got, 0, sizeof got);
  EXPECT_EQ(kGuardSignal, waitForSignal(set, &got, &kTwoSeconds));
  EXPECT_EQ(getpid(), got.si_pid);
  EXPECT_EQ(getuid(), got.si_uid);
  EXPECT_EQ(123, got.si_value.sival_int);
  restoreSignalMask(before);
}

TEST(EcosockSignalCalls, AWaitWithoutTimeReturnsAtOnceWhenNothingIsPending) {
  siginfo_t got;
  errno = 0;
  EXPECT_EQ(-1, waitForSignal(signalSetOf({kGuardSignal}), &got, &kNoWait));
  EXPECT_EQ(EAGAIN, errno);
}

struct Waiter {
  pid_t tid = 0;
  int ready = 0;
  int signal = 0;
  int value = 0;
};

void* waitInThread(void* context) {
  Waiter* w = static_cast<Waiter*>(context);
  SignalSet set = signalSetOf({kGuardSignal});
  blockSignals(set);
  w->tid = threadId();
  __atomic_store_n(&w->ready, 1, __ATOMIC_RELEASE);
  siginfo_t got;
  memset(&got, 0, sizeof got);
  w->signal = waitForSignal(set, &got, &kTwoSeconds);
  w->value = got.si_value.sival_int;
  return nullptr;
}

TEST(EcosockSignalCalls, ASignalQueuedToAnotherThreadReachesThatThread) {
  Waiter w;
  pthread_t thread;
  ASSERT_EQ(0, pthread_create(&thread, nullptr, waitInThread, &w));
  while (__atomic_load_n(&w.ready, __ATOMIC_ACQUIRE) == 0) sched_yield();
  siginfo_t sent = queuedSignalInfo(kGuardSignal, getpid());
  sent.si_value.sival_int = 7;
  ASSERT_EQ(0, queueSignalToThread(w.tid, &sent));
  pthread_join(thread, nullptr);
  EXPECT_EQ(kGuardSignal, w.signal);
  EXPECT_EQ(7, w.value);
}

}  // namespace
