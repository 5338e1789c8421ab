// One run of the scenario: servers, applications (with or without the agent)
// and what they recorded.
#ifndef ECOSOCK_RADIO_RADIO_RUN_H
#define ECOSOCK_RADIO_RADIO_RUN_H

#include <stdint.h>

#include <string>
#include <vector>

struct ConnectionEnd {
  std::string app;
  std::string endpoint;
  int64_t closedAt;  // microseconds; 0 when it never closed
  bool byServer;     // the server's idle close came first
};

struct RunRecord {
  int64_t start;                  // microseconds
  std::vector<int64_t> packets;   // times at which packets went out or came in, ascending
  std::vector<ConnectionEnd> ends;
};

struct RunPrograms {
  std::string controller;  // ecosockd
  std::string agent;       // libecosock.so
  std::string server;      // ecosock-server
  std::string app;         // ecosock-app
};

// Plays both runs at once on separate loopback networks: the one with the
// agent on 127.0.1.x, the other on 127.0.2.x. 0, or -1 with a message.
int playScenario(const RunPrograms& programs, RunRecord* withAgent, RunRecord* without);

#endif  // ECOSOCK_RADIO_RADIO_RUN_H
