// libFuzzer target for everything the wake monitor reads from outside: the
// first byte picks the reader, the rest is what it reads.
//   0  a control message as a client sends it (any length, cut short or
//      followed by more), through handleClient on a socket
//   1  writeRecord with any code and a name of any length
//   2  writeSleepRecords with any stamp (NaN, infinities, huge)
//   3-7  the wakelock list, suspend statistics, battery level, possible CPUs
//      and CPU times, each as its probe records the opened file
//   8  the uptime source
// Every record the writer makes is checked against its text, cut as the
// writer cuts it.
#include <android/log.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "activity.h"
#include "control.h"
#include "event_log.h"
#include "options.h"
#include "probe_records.h"
#include "uptime.h"

namespace {

constexpr size_t kRecordMax = 255;
constexpr size_t kMessageSize = sizeof(ControlMessage);

std::vector<std::string> records;  // made since the last input began

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The writer reports each record as "c log %s" (buffered) or "wr log %s"
// (flushed), the sleep-enter record with a trailing space.
void Collect(const struct __android_logger_data*, const char* message) {
  for (const char* prefix : {"c log ", "wr log "}) {
    const size_t n = strlen(prefix);
    if (strncmp(message, prefix, n) == 0) records.emplace_back(message + n);
  }
}

// A record is "%10.3f, %d, %s\n" cut to 255 characters; the stamp is the
// writer's own, so it is taken from the record.
void CheckRecord(const std::string& record, int code, const std::string& text) {
  Check(record.size() <= kRecordMax);
  const size_t comma = record.find(", ");
  if (comma == std::string::npos) {
    Check(record.size() == kRecordMax);  // only a stamp of 255 characters hides the code
    return;
  }
  Check(comma >= 10);
  const std::string whole = record.substr(0, comma) + ", " + std::to_string(code) + ", " + text + "\n";
  Check(record == whole.substr(0, kRecordMax));
}

void CheckOneRecord(int code, const std::string& text) {
  Check(records.size() == 1);
  CheckRecord(records[0], code, text);
}

std::string CText(const uint8_t* data, size_t size) {
  const void* nul = memchr(data, '\0', size);
  return std::string(reinterpret_cast<const char*>(data),
                     nul ? static_cast<const uint8_t*>(nul) - data : size);
}

void ControlMessageFrom(const uint8_t* data, size_t size) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
  Check(write(pair[1], data, size) == static_cast<ssize_t>(size));
  shutdown(pair[1], SHUT_WR);
  handleClient(pair[0]);
  close(pair[0]);
  close(pair[1]);
  if (size < kMessageSize) {
    Check(records.empty());  // a message cut short is never dispatched
    return;
  }
  int32_t action;
  memcpy(&action, data, sizeof(action));
  const std::string text = CText(data + 4, kMessageSize - 4 - 1);
  const bool recorded = (action >= 1 && action <= 3) || (action >= 7 && action <= 10) ||
                        (action == 6 && text.size() > 1);
  if (!recorded) {
    Check(records.empty());
    return;
  }
  CheckOneRecord(action, text);
  const ActivityState state = activitySnapshot();
  Check(state.screen_timeout_us <= kMaxScreenTimeoutUs);
  if (action == 2) Check(state.screen_on == 0 && state.user_active == 0 && state.blank_user_time == 0);
  if (action == 3) Check(state.screen_on == 1);
}

void RecordFrom(const uint8_t* data, size_t size) {
  int32_t code = 0;
  memcpy(&code, data, size < sizeof(code) ? size : sizeof(code));
  const size_t skip = size < sizeof(code) ? size : sizeof(code);
  const std::string text = CText(data + skip, size - skip);
  writeRecord(code, text.c_str());
  CheckOneRecord(code, text);
}

void SleepRecordsFrom(const uint8_t* data, size_t size) {
  double stamp = 0;
  memcpy(&stamp, data, size < sizeof(stamp) ? size : sizeof(stamp));
  writeSleepRecords(stamp);
  Check(records.size() == 2);
  std::string enter = records[0];
  Check(!enter.empty() && enter.back() == ' ');
  enter.pop_back();
  CheckRecord(enter, REC_SLEEP_ENTER, "");
  CheckRecord(records[1], REC_SLEEP_EXIT, "");
}

// The kernel file, as an open descriptor holding exactly these bytes.
int KernelFile(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("kernel-file", MFD_CLOEXEC);
  Check(fd >= 0);
  Check(ftruncate(fd, 0) == 0);
  Check(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
  lseek(fd, 0, SEEK_SET);
  return fd;
}

bool Rewound(int fd) { return lseek(fd, 0, SEEK_CUR) == 0; }

// What a probe with a single read of at most cap bytes records.
std::string ReadText(const uint8_t* data, size_t size, size_t cap) {
  return CText(data, size < cap ? size : cap);
}

void ProbeFrom(int which, const uint8_t* data, size_t size) {
  const int fd = KernelFile(data, size);
  switch (which) {
    case 3:
      Check(recordWakelocks(fd) == (size > 0 ? 1 : -1));
      if (size > 0) CheckOneRecord(REC_WAKELOCKS, ReadText(data, size, 255));
      Check(size == 0 || !records.empty());
      break;
    case 4: {
      const int result = recordSuspendStats(fd);
      Check(Rewound(fd));
      const std::string text = ReadText(data, size, 511);
      const bool long_enough = text.find('\n') == std::string::npos ? text.size() >= 2 : text.find('\n') >= 2;
      Check(result == (long_enough ? 1 : -1));
      Check(records.size() == (long_enough ? 1u : 0u));
      if (long_enough) Check(records[0].find(", 107, ~~") != std::string::npos && records[0].size() <= kRecordMax);
      break;
    }
    case 5:
      Check(recordBattery(fd) == 0);
      Check(Rewound(fd));
      CheckOneRecord(REC_BATTERY, ReadText(data, size, 31));
      break;
    case 6:
      Check(recordPossibleCpu(fd) == (size > 0 ? 1 : -1));
      if (size > 0) CheckOneRecord(REC_CPU_POSSIBLE, ReadText(data, size, 31));
      break;
    case 7: {
      FILE* stat = fdopen(dup(fd), "r");
      Check(stat != nullptr);
      recordCpuStat(stat);
      fclose(stat);
      const std::string all(reinterpret_cast<const char*>(data), size);
      const size_t newline = all.find('\n');
      if (size == 0) {
        Check(records.empty());
      } else {
        CheckOneRecord(REC_CPU_STAT, CText(data, newline == std::string::npos ? size : newline + 1));
      }
      break;
    }
    default: {
      double uptime = -1;
      const size_t n = readUptime(fd, &uptime);
      Check(n == (size < 64 ? size : 64));
      Check(Rewound(fd));
      if (n == 0) Check(uptime == -1);
      Check(records.empty());
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every record is reported, buffered or not; nothing reaches stderr.
  debug_enabled = true;
  __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
  __android_log_set_logger(Collect);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  records.clear();
  const int which = data[0] % 9;
  ++data;
  --size;
  switch (which) {
    case 0: ControlMessageFrom(data, size); break;
    case 1: RecordFrom(data, size); break;
    case 2: SleepRecordsFrom(data, size); break;
    default: ProbeFrom(which, data, size); break;
  }
  return 0;
}
