// The agent inside an application under what a phone does to processes: it
// is stopped and continued, a debugger attaches, the wall clock is stepped,
// a closed descriptor is taken again at once. Real processes: ecosockd, an
// application with the agent preloaded, and a server on loopback.
#include <dirent.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_processes.h"
#include "files.h"
#include "phone_fixture.h"

namespace ecosock_e2e {
namespace {

constexpr int kCycles = 10;
// Guard timeouts here are 1 s: the server answers at once.
constexpr int64_t kGuardMicros = 1000000;

std::vector<pid_t> TasksOf(pid_t pid) {
  std::vector<pid_t> tasks;
  DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (dir == nullptr) return tasks;
  while (struct dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') tasks.push_back(atoi(entry->d_name));
  }
  closedir(dir);
  return tasks;
}

// The state letter of every task of pid ("R", "S", "T", "t"...).
std::string TaskStates(pid_t pid) {
  std::string states;
  for (pid_t tid : TasksOf(pid)) {
    std::string stat = vtx_test::ReadFileOr("/proc/" + std::to_string(pid) + "/task/" +
                                            std::to_string(tid) + "/stat");
    size_t end = stat.rfind(')');
    if (end != std::string::npos && end + 2 < stat.size()) states += stat[end + 2];
  }
  return states;
}

bool WaitForStates(pid_t pid, bool stopped) {
  for (int waited = 0; waited < kWaitMs; waited += 2) {
    std::string states = TaskStates(pid);
    bool allStopped = !states.empty() && states.find_first_not_of("Tt") == std::string::npos;
    bool noneStopped = states.find_first_of("Tt") == std::string::npos;
    if (stopped ? allStopped : noneStopped) return true;
    SleepMs(2);
  }
  return false;
}

bool StopAndContinue(pid_t pid) {
  if (kill(pid, SIGSTOP) != 0 || !WaitForStates(pid, true)) return false;
  return kill(pid, SIGCONT) == 0 && WaitForStates(pid, false);
}

// The event-stop of a task traced with PTRACE_SEIZE after PTRACE_INTERRUPT.
bool WaitForTraceStop(pid_t tid) {
  for (int waited = 0; waited < kWaitMs; waited += 1) {
    int status = 0;
    pid_t r = waitpid(tid, &status, __WALL | WNOHANG);
    if (r == tid) return WIFSTOPPED(status);
    if (r < 0 && errno != EINTR) return false;
    SleepMs(1);
  }
  return false;
}

// A debugger holds tasks of pid: each traced and stopped. false when one
// could not be; the ones held are in *held.
bool Hold(const std::vector<pid_t>& tasks, std::vector<pid_t>* held) {
  for (pid_t tid : tasks) {
    if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) == 0) held->push_back(tid);
  }
  bool stopped = held->size() == tasks.size() && !tasks.empty();
  for (pid_t tid : *held) stopped &= ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) == 0;
  for (pid_t tid : *held) stopped &= WaitForTraceStop(tid);
  return stopped;
}

void Release(const std::vector<pid_t>& held) {
  for (pid_t tid : held) ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
}

// As a debugger attaches to a running application and leaves it again:
// every thread traced and stopped, then released.
bool AttachAndDetach(pid_t pid) {
  std::vector<pid_t> held;
  bool stopped = Hold(TasksOf(pid), &held);
  Release(held);
  return stopped;
}

// Every thread of pid but its main one: the agent's.
std::vector<pid_t> AgentTasksOf(pid_t pid) {
  std::vector<pid_t> tasks = TasksOf(pid);
  tasks.erase(std::remove(tasks.begin(), tasks.end(), pid), tasks.end());
  return tasks;
}

// The time of the first event of id that begins with what; 0 when none.
int64_t EventTime(const App& app, const std::string& id, const std::string& what) {
  for (const Event& e : EventsOf(app.Output())) {
    if (e.who == id && e.what.compare(0, what.size(), what) == 0) return e.at;
  }
  return 0;
}

// Opens connection id; after the controller's answer has come, one request
// gives it a guard timeout.
Steps OpenGuarded(const std::string& id) {
  return {"open", id, kServerIp, kServerPort, "sleep", "1000", "get", id};
}

// Each stop and continue of the process, and each attach of a debugger,
// interrupts the waits of the agent's threads. The application lives on
// with all its threads, and an idle session is still batch-closed on time.
TEST_F(EcosockPhone, StopsAndDebuggerAttachesLeaveTheAgentWorking) {
  Steps steps = {"socket", "sleep", Emulated() ? "15000" : "6000"};
  for (const std::string& step : OpenGuarded("0")) steps.push_back(step);
  steps.insert(steps.end(), {"wait-close", "0", "10", "close", "0"});
  ASSERT_NO_FATAL_FAILURE(StartTaughtController());
  ASSERT_TRUE(StartPhoneApp(&app_, kApp, steps));
  pid_t pid = app_.pid();
  // The main thread and the agent's four, waiting.
  for (int waited = 0; waited < kWaitMs && ThreadCount(pid) < 5; waited += 10) SleepMs(10);
  SleepMs(300);
  int threads = ThreadCount(pid);
  ASSERT_GE(threads, 5) << app_.Output();
  for (int i = 0; i < kCycles; ++i) {
    ASSERT_TRUE(StopAndContinue(pid)) << "cycle " << i << ": " << TaskStates(pid);
    SleepMs(20);  // back in their waits
  }
  // qemu-user runs no ptrace for its guest.
  if (!Emulated()) {
    for (int i = 0; i < kCycles; ++i) {
      ASSERT_TRUE(AttachAndDetach(pid)) << "attach " << i << ": " << TaskStates(pid);
      SleepMs(20);
    }
  }
  SleepMs(200);
  EXPECT_EQ(threads, ThreadCount(pid)) << app_.Output();
  EXPECT_EQ(0, kill(pid, 0));
  int64_t closed = app_.WaitFor("0", "closed-by-server", 3 * kWaitMs);
  int64_t answered = EventTime(app_, "0", "response");
  ASSERT_NE(0, answered) << app_.Output();
  ASSERT_NE(0, closed) << app_.Output();
  EXPECT_GE(closed - answered, kGuardMicros - 100000);
  EXPECT_LE(closed - answered, kGuardMicros + 3000000);
  EXPECT_EQ(0, app_.WaitExit()) << app_.Output();
}

// The wall clock is stepped forward by 20 s while a connection carries a
// request every 0.2 s: nothing of it is idle, and it is not shut down.
TEST_F(EcosockPhone, AWallClockStepDoesNotCloseAnActiveConnection) {
  constexpr int kRequests = 25;
  Steps steps = {"socket", "sleep", "300"};
  for (const std::string& step : OpenGuarded("0")) steps.push_back(step);
  for (int i = 0; i < kRequests; ++i) steps.insert(steps.end(), {"sleep", "200", "get", "0"});
  steps.insert(steps.end(), {"close", "0"});
  // The step comes about 2 s into the requests.
  ASSERT_NO_FATAL_FAILURE(StartTaughtController());
  ASSERT_TRUE(StartPhoneApp(&app_, kApp, steps, ECOSOCK_CLOCK_STEP_SHIM_SO,
                            {"VTX_CLOCK_STEP=3300:20"}));
  EXPECT_EQ(0, app_.WaitExit(3 * kWaitMs)) << app_.Output();
  std::vector<Event> events = EventsOf(app_.Output());
  int responses = 0;
  int64_t largestGap = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    responses += events[i].what.compare(0, 8, "response") == 0;
    if (i > 0) largestGap = std::max(largestGap, events[i].at - events[i - 1].at);
  }
  EXPECT_EQ(kRequests + 1, responses) << app_.Output();
  // The application's own clock was stepped too.
  EXPECT_GE(largestGap, 20000000) << app_.Output();
  EXPECT_NE(0, EventTime(app_, "0", "closed")) << app_.Output();
}

// Eight connections are each closed and opened again at once, taking the
// same descriptor; the old session's end reaches the agent's timer thread
// around, or (while a debugger holds the agent's threads) after, the new
// session's first countdown. Every new session, left idle, is batch-closed.
TEST_F(EcosockPhone, SessionsOnAReusedDescriptorAreAllBatchClosed) {
  ASSERT_NO_FATAL_FAILURE(StartTaughtController());
  constexpr int kPairs = 8;
  struct Case {
    const char* what;
    bool held;
  };
  for (const Case& c : {Case{"at full speed", false}, Case{"agent threads held", true}}) {
    // qemu-user runs no ptrace for its guest.
    if (c.held && Emulated()) continue;
    SCOPED_TRACE(c.what);
    Steps steps = {"socket", "sleep", "300"};
    for (const std::string& step : OpenGuarded("0")) steps.push_back(step);
    steps.insert(steps.end(), {"sleep", "1000"});
    for (int i = 0; i < kPairs; ++i) {
      std::string id = std::to_string(i);
      if (i > 0) steps.insert(steps.end(), {"open", id, kServerIp, kServerPort, "get", id});
      steps.insert(steps.end(), {"close", id, "open", id, kServerIp, kServerPort, "get", id});
    }
    steps.insert(steps.end(), {"sleep", "1000"});
    for (int i = 0; i < kPairs; ++i) {
      steps.insert(steps.end(), {"wait-close", std::to_string(i), "4"});
    }
    App app;  // each run with output of its own
    ASSERT_TRUE(StartPhoneApp(&app, kApp, steps));
    if (c.held) {
      // Held from the first guarded request until the last new session's
      // first countdown has started.
      ASSERT_NE(0, app.WaitFor("0", "response")) << app.Output();
      // The application sleeps a second after this response; the agent's
      // threads are held once they are back in their waits, not while the
      // timer thread still takes the response's countdown under the queue
      // lock the application's next transfer needs.
      SleepMs(100);
      std::vector<pid_t> held;
      bool holding = Hold(AgentTasksOf(app.pid()), &held);
      // The last pair's second response: its new session's.
      int responses = 0;
      for (int waited = 0; waited < kWaitMs && responses < 2; waited += 10) {
        responses = 0;
        for (const Event& e : EventsOf(app.Output())) {
          responses += e.who == std::to_string(kPairs - 1) && e.what.compare(0, 8, "response") == 0;
        }
        SleepMs(10);
      }
      Release(held);
      ASSERT_TRUE(holding) << TaskStates(app.pid());
      ASSERT_EQ(2, responses) << app.Output();
    }
    EXPECT_EQ(0, app.WaitExit(3 * kWaitMs)) << app.Output();
    for (int i = 0; i < kPairs; ++i) {
      std::string id = std::to_string(i);
      std::vector<std::string> opens;
      for (const Event& e : EventsOf(app.Output())) {
        if (e.who == id && e.what.compare(0, 5, "open ") == 0) opens.push_back(e.what);
      }
      ASSERT_EQ(2u, opens.size()) << app.Output();
      EXPECT_EQ(opens[0], opens[1]) << "the descriptor was not taken again\n" << app.Output();
      EXPECT_NE(0, EventTime(app, id, "closed-by-server")) << "connection " << id << "\n"
                                                            << app.Output();
    }
    ExpectNoReports(app.Output());
  }
}

}  // namespace
}  // namespace ecosock_e2e
