// A small ring of reports; each is taken by the scheduler's 200 for its
// descriptor, so it outlives the session it was learnt on.
#include "pending_reports.h"

#include <stdio.h>

#include "ecosock/protocol.h"

namespace {

constexpr int kPendingReports = 64;

struct PendingReport {
  bool used;
  unsigned order;  // when it was kept, to take the oldest first
  int connId;
  char ip[ecosock::kAgentIpSize];
  int port;
  int timeout;
};

PendingReport reports[kPendingReports];
unsigned nextOrder;

PendingReport* freeOrOldest() {
  PendingReport* oldest = &reports[0];
  for (PendingReport& r : reports) {
    if (!r.used) return &r;
    if (r.order < oldest->order) oldest = &r;
  }
  return oldest;
}

}  // namespace

void keepPendingReport(int connId, const char* ip, int port, int timeout) {
  if (ip == nullptr) return;
  PendingReport* r = freeOrOldest();
  r->used = true;
  r->order = nextOrder++;
  r->connId = connId;
  snprintf(r->ip, sizeof r->ip, "%s", ip);
  r->port = port;
  r->timeout = timeout;
}

bool takePendingReport(int connId, char* ip, size_t ipSize, int* port, int* timeout) {
  PendingReport* found = nullptr;
  for (PendingReport& r : reports) {
    if (r.used && r.connId == connId && (found == nullptr || r.order < found->order)) found = &r;
  }
  if (found == nullptr) return false;
  snprintf(ip, ipSize, "%s", found->ip);
  *port = found->port;
  *timeout = found->timeout;
  found->used = false;
  return true;
}
