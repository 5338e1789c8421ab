#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "bounded_read.h"
#include "event_log.h"
#include "probe_records.h"
#include "probes.h"
#include "wakescope_log.h"

namespace {
const char kPossibleCpuPath[] = "/sys/devices/system/cpu/possible";
const char kCpuStatPath[] = "/proc/stat";
bool cpu_possible_logged = false;
}  // namespace

int readPossibleCpu() {
  int fd = open(kPossibleCpuPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ALOGI("possiblecpu read fail");
    return -1;
  }
  const int result = recordPossibleCpu(fd);
  close(fd);
  return result;
}

int recordPossibleCpu(int fd) {
  char text[32];
  if (readTerminated(fd, text, sizeof(text)) == 0) {
    ALOGI("possiblecpu read null");
    return -1;
  }
  writeRecord(REC_CPU_POSSIBLE, text);
  cpu_possible_logged = true;
  return 1;
}

int readCpuStat() {
  // The possible-CPU record precedes the first statistics record; retried until it is written.
  if (!cpu_possible_logged) readPossibleCpu();
  FILE* f = fopen(kCpuStatPath, "re");
  if (f == nullptr) return 0;
  recordCpuStat(f);
  fclose(f);
  return 0;
}

void recordCpuStat(FILE* stat) {
  char* line = nullptr;
  size_t cap = 0;
  if (getline(&line, &cap, stat) > 0) writeRecord(REC_CPU_STAT, line);
  free(line);
}
