// ecosock-load: N agents each asking ecosockd for a timeout as fast as the
// answers come back; prints answered queries per second and the p50/p99/max
// round-trip time.
//   ecosock-load [--daemon PATH]... [--reference] [--depth N] [--flood] [seconds] [clients...]
// Defaults: 3 s; 1 16 256 clients. Without --daemon it measures the ecosockd
// running at the usual socket path. Each --daemon starts that binary for each
// row and stops it after, the builds taking turns row by row, so that several
// are compared in one run (this needs a private /data, as scripts/sandbox-run
// gives). --reference adds a row per count for a one-thread poll server in
// this process that echoes each read with one write: the ceiling this machine
// sets for any one-thread controller that wakes each waiting agent with its
// own write. --depth N keeps N queries of each client outstanding (1: each
// waits for its answer). --flood adds one agent that sends queries without
// ever reading, connecting again each time the daemon closes it.
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "agent_connection.h"
#include "daemon_runner.h"
#include "reference_server.h"
#include "tool_options.h"

using Clock = std::chrono::steady_clock;

struct ClientResult {
  std::vector<double> roundTripsUs;
  bool failed = false;
};

// Each client keeps `depth` queries outstanding, each sent with its own
// write as an agent sends its messages, and sends the next as each answer
// comes back.
static void runClient(int index, int depth, const std::atomic<bool>* stop, ClientResult* result) {
  AgentConnection agent;
  if (!connectAgent(&agent)) {
    result->failed = true;
    return;
  }
  const std::string query = "100 " + std::to_string(index + 1) + " 10.0." +
                            std::to_string(index % 250) + ".1 443 0\r\n";
  std::deque<Clock::time_point> outstanding;
  std::string answer;
  while (!stop->load(std::memory_order_relaxed)) {
    while (static_cast<int>(outstanding.size()) < depth) {
      outstanding.push_back(Clock::now());
      if (!sendAll(&agent, query)) {
        result->failed = true;
        closeAgent(&agent);
        return;
      }
    }
    if (!readLine(&agent, &answer, 5000)) {
      result->failed = true;
      break;
    }
    result->roundTripsUs.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - outstanding.front()).count());
    outstanding.pop_front();
  }
  closeAgent(&agent);
}

// An agent that never reads: it writes queries while the socket takes them
// and connects again whenever the daemon gives it up.
static void runFlooder(const std::atomic<bool>* stop, int* reconnects) {
  std::string burst;
  while (burst.size() < 16384) burst += "100 5 10.9.0.1 80 0\r\n";
  AgentConnection agent;
  size_t offset = 0;
  while (!stop->load(std::memory_order_relaxed)) {
    if (agent.fd < 0 && !connectAgent(&agent)) return;
    ssize_t n = send(agent.fd, burst.data() + offset, burst.size() - offset,
                     MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      offset = (offset + static_cast<size_t>(n)) % burst.size();
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      struct pollfd p = {agent.fd, POLLOUT, 0};
      poll(&p, 1, 10);
    } else {
      closeAgent(&agent);
      offset = 0;
      ++*reconnects;
    }
  }
  closeAgent(&agent);
}

static double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  size_t index = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(index, sorted.size() - 1)];
}

struct LoadShape {
  double seconds = 3.0;
  int depth = 1;
  bool flood = false;
};

static int measure(const char* label, int clients, const LoadShape& shape) {
  const bool flood = shape.flood;
  std::atomic<bool> stop(false);
  int reconnects = 0;
  std::thread flooder;
  if (flood) flooder = std::thread(runFlooder, &stop, &reconnects);
  std::vector<ClientResult> results(static_cast<size_t>(clients));
  std::vector<std::thread> threads;
  Clock::time_point start = Clock::now();
  for (int i = 0; i < clients; ++i) threads.emplace_back(runClient, i, shape.depth, &stop, &results[i]);
  std::this_thread::sleep_for(std::chrono::duration<double>(shape.seconds));
  stop = true;
  for (std::thread& t : threads) t.join();
  if (flooder.joinable()) flooder.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  int failed = 0;
  for (const ClientResult& r : results) {
    all.insert(all.end(), r.roundTripsUs.begin(), r.roundTripsUs.end());
    failed += r.failed;
  }
  std::sort(all.begin(), all.end());
  printf("%-10s clients %4d x%d: %9.0f answers/s, p50 %8.1f us, p99 %8.1f us, max %9.1f us "
         "(%zu answers, %d failed",
         label, clients, shape.depth, static_cast<double>(all.size()) / elapsed, percentile(all, 0.50),
         percentile(all, 0.99), all.empty() ? 0.0 : all.back(), all.size(), failed);
  if (flood) printf(", flooder given up %d times", reconnects);
  printf(")\n");
  fflush(stdout);
  return failed == 0 ? 0 : 1;
}

static const char kUsage[] =
    "usage: ecosock-load [--daemon PATH]... [--reference] [--depth N] [--flood] [SECONDS] "
    "[CLIENTS...]\n"
    "  N agents each ask ecosockd for a timeout as fast as the answers come back; prints\n"
    "  answered queries per second and the p50/p99/max round-trip time (default 3 s;\n"
    "  1 16 256 clients), against the ecosockd running at the usual socket path\n"
    "  --daemon PATH  start PATH for each row and stop it after, the builds taking turns\n"
    "                 (needs a private /data: scripts/sandbox-run)\n"
    "  --reference    add a row per count for a one-thread echo server, the machine's ceiling\n"
    "  --depth N      keep N queries of each client outstanding (1: each waits for its answer)\n"
    "  --flood        add one agent that sends queries and never reads\n";

static const tool_options::ToolOption kOptions[] = {
    {"--daemon", true}, {"--reference", false}, {"--flood", false}, {"--depth", true}};

int main(int argc, char** argv) {
  std::vector<std::string> daemons;
  LoadShape shape;
  bool reference = false;
  std::vector<const char*> rest;
  tool_options::ToolArgs args = tool_options::StartToolArgs("ecosock-load", argc, argv, kOptions);
  for (tool_options::ToolArg arg; tool_options::NextToolArg(&args, &arg);) {
    if (tool_options::IsOption(arg, "--daemon")) {
      daemons.push_back(arg.value);
    } else if (tool_options::IsOption(arg, "--reference")) {
      reference = true;
    } else if (tool_options::IsOption(arg, "--flood")) {
      shape.flood = true;
    } else if (tool_options::IsOption(arg, "--depth")) {
      shape.depth = std::max(1, atoi(arg.value));
    } else {
      rest.push_back(arg.value);
    }
  }
  const int verdict = tool_options::ToolArgsVerdict(args, kUsage);
  if (verdict >= 0) return verdict;
  if (!rest.empty() && atof(rest[0]) > 0) shape.seconds = atof(rest[0]);
  std::vector<int> counts;
  for (size_t i = 1; i < rest.size(); ++i) counts.push_back(std::max(1, atoi(rest[i])));
  if (counts.empty()) counts = {1, 16, 256};
  printf("cores: %u\n", std::thread::hardware_concurrency());
  for (size_t d = 0; d < daemons.size(); ++d) printf("daemon %zu: %s\n", d, daemons[d].c_str());
  int status = 0;
  for (int clients : counts) {
    if (daemons.empty() && !reference) status |= measure("running", clients, shape);
    if (reference) {
      std::atomic<bool> stop(false);
      if (startReferenceServer(&stop)) {
        // Its blocking writes would wait for good on an agent that never reads.
        LoadShape plain = shape;
        plain.flood = false;
        status |= measure("reference", clients, plain);
      } else {
        printf("reference  could not bind\n");
        status = 1;
      }
      stop = true;
      stopReferenceServer();
    }
    for (size_t d = 0; d < daemons.size(); ++d) {
      pid_t pid = startDaemon(daemons[d]);
      std::string label = "daemon " + std::to_string(d);
      if (pid < 0) {
        printf("%-10s did not start\n", label.c_str());
        status = 1;
        continue;
      }
      status |= measure(label.c_str(), clients, shape);
      stopDaemon(pid);
    }
  }
  return status;
}
