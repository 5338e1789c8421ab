// The scenario ecosock-radio plays: selected applications, each with one
// keep-alive connection to a server of its own idle timeout.
#ifndef ECOSOCK_RADIO_RADIO_SCENARIO_H
#define ECOSOCK_RADIO_RADIO_SCENARIO_H

#include <stddef.h>

struct ServerPlan {
  int lastOctet;    // of 127.0.<run>.<lastOctet>
  int port;
  int idleSeconds;  // the server closes a connection idle this long
};

struct AppPlan {
  const char* name;  // a selected application
  int server;        // index into kServers
  int startMs;       // first request, from the start of the run
};

extern const ServerPlan kServers[];
extern const size_t kServerCount;
extern const AppPlan kApps[];
extern const size_t kAppCount;
// How long a run lasts; every connection is closed by then.
extern const int kRunSeconds;

#endif  // ECOSOCK_RADIO_RADIO_SCENARIO_H
