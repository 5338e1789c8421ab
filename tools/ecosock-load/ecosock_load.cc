// ecosock-load: N agents each asking ecosockd for a timeout as fast as the
// answers come back; prints answered queries per second and the p50/p99
// round-trip time. Needs a running ecosockd at its usual socket path.
//   ecosock-load [seconds] [clients...]     (defaults: 3 s; 1 16 256 clients)
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "agent_connection.h"

using Clock = std::chrono::steady_clock;

struct ClientResult {
  std::vector<double> roundTripsUs;
  bool failed = false;
};

static void runClient(int index, const std::atomic<bool>* stop, ClientResult* result) {
  AgentConnection agent;
  if (!connectAgent(&agent)) {
    result->failed = true;
    return;
  }
  const std::string query = "100 " + std::to_string(index + 1) + " 10.0." +
                            std::to_string(index % 250) + ".1 443 0\r\n";
  std::string answer;
  while (!stop->load(std::memory_order_relaxed)) {
    Clock::time_point sent = Clock::now();
    if (!sendAll(&agent, query) || !readLine(&agent, &answer, 5000)) {
      result->failed = true;
      break;
    }
    result->roundTripsUs.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
  }
  closeAgent(&agent);
}

static double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  size_t index = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(index, sorted.size() - 1)];
}

static int measure(int clients, double seconds) {
  std::atomic<bool> stop(false);
  std::vector<ClientResult> results(static_cast<size_t>(clients));
  std::vector<std::thread> threads;
  Clock::time_point start = Clock::now();
  for (int i = 0; i < clients; ++i) threads.emplace_back(runClient, i, &stop, &results[i]);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& t : threads) t.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  int failed = 0;
  for (const ClientResult& r : results) {
    all.insert(all.end(), r.roundTripsUs.begin(), r.roundTripsUs.end());
    failed += r.failed;
  }
  std::sort(all.begin(), all.end());
  printf("clients %4d: %9.0f answers/s, p50 %8.1f us, p99 %8.1f us (%zu answers, %d failed)\n",
         clients, static_cast<double>(all.size()) / elapsed, percentile(all, 0.50),
         percentile(all, 0.99), all.size(), failed);
  fflush(stdout);
  return failed == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  double seconds = argc > 1 ? atof(argv[1]) : 3.0;
  if (seconds <= 0) seconds = 3.0;
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::max(1, atoi(argv[i])));
  if (counts.empty()) counts = {1, 16, 256};
  printf("cores: %u\n", std::thread::hardware_concurrency());
  int status = 0;
  for (int clients : counts) status |= measure(clients, seconds);
  return status;
}
