#include <stdio.h>
#include <string.h>

#include "bounded_read.h"
#include "event_log.h"
#include "probe_records.h"
#include "probes.h"
#include "wakescope_log.h"

namespace {

const char kSuspendStatsPath[] = "/d/suspend_stats";
int suspend_stats_fd = -1;  // kept open and rewound

// Points into the caller's text buffer or at literals, so it must not outlive that buffer.
struct SuspendFailure {
  const char* dev;
  const char* err;
  const char* step;
};

// The field runs from the first ':' at or after the marker to the line's end;
// a marker without a colon provides nothing.
void takeField(const char* line, const char* marker, const char** field) {
  const char* match = strstr(line, marker);
  if (match == nullptr) return;
  const char* colon = strchr(match, ':');
  if (colon != nullptr) *field = colon;
}

void scanLine(const char* line, SuspendFailure* f) {
  if (strstr(line, "last_failed_dev:") != nullptr) {
    takeField(line, "last_failed_dev:", &f->dev);
  } else if (strstr(line, "last_failed_errno:") != nullptr) {
    takeField(line, "last_failed_errno:", &f->err);
  } else if (strstr(line, "last_failed_step") != nullptr) {
    takeField(line, "last_failed_step", &f->step);
  }
}

}  // namespace

int readSuspendStats() {
  if (keepOpen(&suspend_stats_fd, kSuspendStatsPath) < 0) {
    ALOGI("!@ open fail %s", kSuspendStatsPath);
    return -1;
  }
  return recordSuspendStats(suspend_stats_fd);
}

int recordSuspendStats(int fd) {
  char text[512];
  readAndRewind(fd, text, sizeof(text));
  const size_t first_line_len = strcspn(text, "\n");
  SuspendFailure failure = {"(null)", "(null)", "(null)"};
  char* save = nullptr;
  for (char* line = strtok_r(text, "\n", &save); line != nullptr;
       line = strtok_r(nullptr, "\n", &save)) {
    scanLine(line, &failure);
  }
  if (first_line_len < 2) return -1;
  char summary[256];
  snprintf(summary, sizeof(summary), "~~%s%s%s", failure.dev, failure.err, failure.step);
  writeRecord(REC_SUSPEND_STATS, summary);
  return 1;
}
