// Both runs share one server process and one clock; only the applications of
// the first run have the agent preloaded, and only they reach the controller.
#include "radio_run.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "event_clock.h"
#include "radio_scenario.h"

extern char** environ;

namespace {

const char kWorkDir[] = "/data/radio";
constexpr int kWarmUpMs = 500;  // the agent tracks only sockets made after its start-up

std::string endpointOf(int run, const ServerPlan& s) {
  return "127.0." + std::to_string(run) + "." + std::to_string(s.lastOctet) + ":" +
         std::to_string(s.port);
}

pid_t spawnLogged(const std::string& path, const std::vector<std::string>& args,
                  const std::string& preload, const std::string& logPath) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (strncmp(*e, "LD_PRELOAD=", 11) != 0) env.push_back(*e);
  }
  if (!preload.empty()) env.push_back("LD_PRELOAD=" + preload);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void makeDirs(const std::string& path) {
  for (size_t at = 1; at != std::string::npos; at = path.find('/', at + 1)) {
    mkdir(path.substr(0, at).c_str(), 0755);
  }
  mkdir(path.c_str(), 0755);
}

// What the application learnt on earlier days: its server's idle timeout.
void writeCacheFile(const AppPlan& app, const std::string& ip, const ServerPlan& s) {
  std::string dir = std::string("/data/data/") + app.name + "/cache";
  makeDirs(dir);
  FILE* f = fopen((dir + "/localCache.txt").c_str(), "w");
  if (f == nullptr) return;
  fprintf(f, "%lu\n%s|%s_%d|%d\n", static_cast<unsigned long>(time(nullptr)), ip.c_str(),
          ip.c_str(), s.port, s.idleSeconds);
  fclose(f);
}

bool waitForPath(const char* path, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (access(path, F_OK) == 0) return true;
    usleep(20 * 1000);
  }
  return false;
}

std::vector<std::string> appArgs(const AppPlan& app, int run, int64_t startIn) {
  const ServerPlan& s = kServers[app.server];
  std::string ip = "127.0." + std::to_string(run) + "." + std::to_string(s.lastOctet);
  int64_t sleepMs = startIn / 1000 + app.startMs - kWarmUpMs;
  // The applications give up waiting only after the run, so that their own
  // closes fall outside it.
  int waitSeconds = kRunSeconds - app.startMs / 1000 + 1;
  return {app.name, "socket", "sleep", std::to_string(kWarmUpMs + (sleepMs > 0 ? sleepMs : 0)),
          "open", "0", ip, std::to_string(s.port), "get", "0", "wait-close", "0",
          std::to_string(waitSeconds), "close", "0"};
}

std::string logOf(const std::string& name) { return std::string(kWorkDir) + "/" + name + ".log"; }

bool waitAll(const std::vector<pid_t>& pids, int timeoutMs) {
  size_t left = pids.size();
  std::vector<bool> done(pids.size(), false);
  for (int waited = 0; left > 0 && waited < timeoutMs; waited += 50) {
    for (size_t i = 0; i < pids.size(); ++i) {
      int status;
      if (!done[i] && waitpid(pids[i], &status, WNOHANG) == pids[i]) {
        done[i] = true;
        --left;
      }
    }
    if (left > 0) usleep(50 * 1000);
  }
  return left == 0;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Which run an endpoint text "127.0.R.x:port" belongs to.
int runOf(const char* endpoint) {
  int a, b, run;
  return sscanf(endpoint, "%d.%d.%d.", &a, &b, &run) == 3 ? run : -1;
}

void readServerLog(RunRecord* records[3]) {
  FILE* f = fopen(logOf("server").c_str(), "r");
  if (f == nullptr) return;
  char line[256];
  while (fgets(line, sizeof line, f) != nullptr) {
    long long at;
    char endpoint[64], what[32];
    int conn;
    if (sscanf(line, "%lld %63s %d %31s", &at, endpoint, &conn, what) != 4) continue;
    int run = runOf(endpoint);
    if (run < 1 || run > 2) continue;
    records[run]->packets.push_back(at);
    bool idleClose = strcmp(what, "idle-close") == 0;
    if (!idleClose && strcmp(what, "peer-fin") != 0) continue;
    // The applications' own closes come after the run.
    if (at >= records[run]->start + kRunSeconds * 1000000LL) continue;
    for (ConnectionEnd& end : records[run]->ends) {
      if (end.endpoint == endpoint && end.closedAt == 0) {
        end.closedAt = at;
        end.byServer = idleClose;
      }
    }
  }
  fclose(f);
}

// The application's own close is a packet too (its FIN).
void readAppLog(const std::string& name, RunRecord* record) {
  FILE* f = fopen(logOf(name).c_str(), "r");
  if (f == nullptr) return;
  char line[256];
  while (fgets(line, sizeof line, f) != nullptr) {
    long long at;
    char id[16], what[32];
    if (sscanf(line, "%lld %15s %31s", &at, id, what) == 3 && strcmp(what, "closed") == 0) {
      record->packets.push_back(at);
    }
  }
  fclose(f);
}

}  // namespace

int playScenario(const RunPrograms& programs, RunRecord* withAgent, RunRecord* without) {
  if (access("/system/lib/libc.so", F_OK) != 0) {
    fprintf(stderr, "ecosock-radio: no phone root here (run it through scripts/sandbox-run)\n");
    return -1;
  }
  makeDirs(kWorkDir);
  std::vector<std::string> serverArgs = {"ecosock-server"};
  for (int run = 1; run <= 2; ++run) {
    for (size_t i = 0; i < kServerCount; ++i) {
      std::string e = endpointOf(run, kServers[i]);
      serverArgs.push_back(e + ":" + std::to_string(kServers[i].idleSeconds));
    }
  }
  pid_t server = spawnLogged(programs.server, serverArgs, "", logOf("server"));
  makeDirs("/data/data");
  pid_t controller = spawnLogged(programs.controller, {"ecosockd"}, "", logOf("ecosockd"));
  if (server < 0 || controller < 0 || !waitForPath("/data/data/ecosockSocket", 5000)) {
    fprintf(stderr, "ecosock-radio: the server or the controller did not start\n");
    stop(server);
    stop(controller);
    return -1;
  }
  int64_t start = nowMicros() + 1000000;
  RunRecord* records[3] = {nullptr, withAgent, without};
  std::vector<pid_t> apps;
  for (int run = 1; run <= 2; ++run) {
    records[run]->start = start;
    for (size_t i = 0; i < kAppCount; ++i) {
      const AppPlan& app = kApps[i];
      const ServerPlan& s = kServers[app.server];
      std::string ip = "127.0." + std::to_string(run) + "." + std::to_string(s.lastOctet);
      if (run == 1) writeCacheFile(app, ip, s);
      records[run]->ends.push_back({app.name, endpointOf(run, s), 0, false});
      std::string log = std::to_string(run) + "-" + app.name;
      apps.push_back(spawnLogged(programs.app, appArgs(app, run, start - nowMicros()),
                                 run == 1 ? programs.agent : "", logOf(log)));
    }
  }
  bool ended = waitAll(apps, (kRunSeconds + 12) * 1000);
  stop(server);
  stop(controller);
  if (!ended) {
    for (pid_t pid : apps) stop(pid);
    fprintf(stderr, "ecosock-radio: an application did not end in time\n");
    return -1;
  }
  readServerLog(records);
  for (int run = 1; run <= 2; ++run) {
    for (size_t i = 0; i < kAppCount; ++i) {
      readAppLog(std::to_string(run) + "-" + kApps[i].name, records[run]);
    }
    std::sort(records[run]->packets.begin(), records[run]->packets.end());
  }
  return 0;
}
