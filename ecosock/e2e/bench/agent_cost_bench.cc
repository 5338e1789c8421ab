// What libecosock adds to an application's read and write calls, measured
// against the same calls made straight to libc in the same process: in a
// process that is not selected, and in a selected one tracking 1, 100 and
// 1,000 TCP sessions. Run it in a phone root:
//   scripts/sandbox-run build/host/ecosock/e2e/bench/ecosock_agent_cost_bench
// Each configuration is a process of its own (started again under an
// application's name, with the agent preloaded); benchmark flags are passed on.
// With --instructions it counts instructions under callgrind instead, which
// no load on the machine disturbs.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "bench_transports.h"

extern char** environ;

namespace {

struct Config {
  const char* processName;
  int sessions;  // -1: not selected
};

const Config kConfigs[] = {
    {"ecosock_cost_bench", -1},
    {"com.android.email", 1},
    {"com.android.email", 100},
    {"com.android.email", 1000},
};

// Keeps each result's time per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // The median of the repetitions: the calls are system calls of a shared
      // machine, whose outliers would swamp a difference of a few nanoseconds.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

void registerPairs(Transports* t) {
  for (size_t i = 0; i < t->count; ++i) {
    Transport* transport = &t->items[i];
    benchmark::RegisterBenchmark((std::string(transport->name) + "/libc").c_str(),
                                 [transport](benchmark::State& state) {
                                   for (auto _ : state) roundTrip(transport, true);
                                 });
    benchmark::RegisterBenchmark((std::string(transport->name) + "/agent").c_str(),
                                 [transport](benchmark::State& state) {
                                   for (auto _ : state) roundTrip(transport, false);
                                 });
  }
}

int64_t nowNanos() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Nanoseconds per call of the fastest of many short batches, libc's and the
// agent's batches taken in turn: on a loaded machine the fastest batch is
// the one nothing else interrupted, and taking them in turn puts both under
// the same conditions.
struct BatchMinimum {
  double direct;
  double agent;
};

BatchMinimum fastestBatches(const Transport* transport) {
  constexpr int kRounds = 3000, kTrips = 16;
  int64_t bestDirect = INT64_MAX, bestAgent = INT64_MAX;
  for (int round = 0; round < kRounds; ++round) {
    int64_t t0 = nowNanos();
    for (int i = 0; i < kTrips; ++i) roundTrip(transport, true);
    int64_t t1 = nowNanos();
    for (int i = 0; i < kTrips; ++i) roundTrip(transport, false);
    int64_t t2 = nowNanos();
    if (t1 - t0 < bestDirect) bestDirect = t1 - t0;
    if (t2 - t1 < bestAgent) bestAgent = t2 - t1;
  }
  return {bestDirect / (2.0 * kTrips), bestAgent / (2.0 * kTrips)};
}

// A round trip is one write and one read.
void printSummary(const Config& config, const Transports& t, const SummaryReporter& reporter) {
  printf("\n%s, %s: ns per call (medians above; fastest batches)\n", config.processName,
         config.sessions < 0 ? "not selected" : (std::to_string(config.sessions) + " sessions").c_str());
  for (size_t i = 0; i < t.count; ++i) {
    std::string name = t.items[i].name;
    auto direct = reporter.times.find(name + "/libc");
    auto agent = reporter.times.find(name + "/agent");
    if (direct == reporter.times.end() || agent == reporter.times.end()) continue;
    BatchMinimum fastest = fastestBatches(&t.items[i]);
    printf("  %-10s median: libc %7.1f agent %7.1f added %6.1f | fastest: libc %7.1f agent %7.1f "
           "added %6.1f\n",
           name.c_str(), direct->second / 2, agent->second / 2, (agent->second - direct->second) / 2,
           fastest.direct, fastest.agent, fastest.agent - fastest.direct);
  }
  fflush(stdout);
}

int runChild(int configIndex, int argc, char** argv) {
  const Config& config = kConfigs[configIndex];
  Transports transports;
  if (openTransports(&transports, config.sessions) != 0) return 1;
  // Repetitions unless asked otherwise, for the medians of the summary.
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=9";
  char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, aggregatesOnly);
  args.insert(args.begin() + 1, repetitions);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  registerPairs(&transports);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printSummary(config, transports, reporter);
  benchmark::Shutdown();
  return 0;
}

// Instruction counts: a run under callgrind of a fixed number of round trips
// per transport, each transport and side in a function of its own, so that
// the difference of two functions' inclusive counts is the agent's code.
constexpr int kCountedTrips = 20000;

template <size_t T, bool Direct>
__attribute__((noinline)) void tripsThrough(const Transports& t) {
  for (int i = 0; i < kCountedTrips; ++i) roundTrip(&t.items[T], Direct);
}

int runCounted(int configIndex) {
  Transports t;
  if (openTransports(&t, kConfigs[configIndex].sessions) != 0) return 1;
  tripsThrough<0, true>(t);
  tripsThrough<0, false>(t);
  tripsThrough<1, true>(t);
  tripsThrough<1, false>(t);
  tripsThrough<2, true>(t);
  tripsThrough<2, false>(t);
  return 0;
}

// "1,234 (5.0%)  file:void tripsThrough<1ul, false>(...)": the count of each.
void printCounted(const Config& config, const std::string& outFile) {
  std::string command = "callgrind_annotate --inclusive=yes --threshold=100 " + outFile;
  FILE* annotate = popen(command.c_str(), "r");
  if (annotate == nullptr) return;
  double counts[3][2] = {};
  char line[1024];
  while (fgets(line, sizeof line, annotate) != nullptr) {
    const char* name = strstr(line, "tripsThrough<");
    if (name == nullptr) continue;
    std::string digits;
    for (const char* c = line; *c != '\0' && *c != ' ' && *c != '('; ++c) {
      if (*c >= '0' && *c <= '9') digits += *c;
    }
    size_t transport = static_cast<size_t>(name[13] - '0');
    bool direct = strstr(name, "true") != nullptr;
    if (transport < 3 && !digits.empty()) counts[transport][direct ? 0 : 1] = atof(digits.c_str());
  }
  pclose(annotate);
  const char* names[] = {"socketpair", "pipe", "tcp"};
  printf("%s, %s: user-mode instructions per call\n", config.processName,
         config.sessions < 0 ? "not selected"
                             : (std::to_string(config.sessions) + " sessions").c_str());
  for (int i = 0; i < 3; ++i) {
    double direct = counts[i][0] / (2.0 * kCountedTrips), agent = counts[i][1] / (2.0 * kCountedTrips);
    printf("  %-10s libc %6.1f  agent %6.1f  added %6.1f\n", names[i], direct, agent, agent - direct);
  }
  fflush(stdout);
}

// valgrind shows the client its own name as /proc/<pid>/cmdline, so the
// configuration's process name is a link to this program found on PATH.
int countConfig(int index) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';
  const char* dir = "/data/cost-bench";
  mkdir(dir, 0755);
  std::string link = std::string(dir) + "/" + kConfigs[index].processName;
  unlink(link.c_str());
  if (symlink(self, link.c_str()) != 0) return 1;
  std::string out = std::string(dir) + "/callgrind-" + std::to_string(index) + ".out";
  std::string command = std::string("PATH=") + dir + ":$PATH LD_PRELOAD=" + ECOSOCK_SO +
                        " valgrind -q --tool=callgrind --callgrind-out-file=" + out + " " +
                        kConfigs[index].processName + " --counted " + std::to_string(index) +
                        " 2>/dev/null";
  if (system(command.c_str()) != 0) {
    fprintf(stderr, "the callgrind run of %s failed\n", kConfigs[index].processName);
    return 1;
  }
  printCounted(kConfigs[index], out);
  return 0;
}

int spawnConfig(int index, int argc, char** argv) {
  std::string indexText = std::to_string(index);
  std::vector<char*> args = {const_cast<char*>(kConfigs[index].processName),
                             const_cast<char*>("--child"), const_cast<char*>(indexText.c_str())};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  std::vector<std::string> env = {std::string("LD_PRELOAD=") + ECOSOCK_SO};
  for (char** e = environ; *e != nullptr; ++e) {
    if (strncmp(*e, "LD_PRELOAD=", 11) != 0) env.push_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args.data(), envp.data()) != 0) return 1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "--counted") == 0) return runCounted(atoi(argv[2]) & 3);
  if (argc >= 3 && strcmp(argv[1], "--child") == 0) {
    int index = atoi(argv[2]);
    if (index < 0 || index >= static_cast<int>(sizeof kConfigs / sizeof kConfigs[0])) return 2;
    argv[2] = argv[0];
    return runChild(index, argc - 2, argv + 2);
  }
  if (access("/system/lib/libc.so", F_OK) != 0) {
    fprintf(stderr, "run it in a phone root: scripts/sandbox-run %s\n", argv[0]);
    return 2;
  }
  printf("%ld cores online\n", sysconf(_SC_NPROCESSORS_ONLN));
  int failed = 0;
  if (argc >= 2 && strcmp(argv[1], "--instructions") == 0) {
    for (size_t i = 0; i < sizeof kConfigs / sizeof kConfigs[0]; ++i) {
      failed |= countConfig(static_cast<int>(i));
    }
    return failed;
  }
  for (size_t i = 0; i < sizeof kConfigs / sizeof kConfigs[0]; ++i) {
    fflush(stdout);
    failed |= spawnConfig(static_cast<int>(i), argc, argv);
  }
  return failed;
}
