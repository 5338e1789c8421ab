#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "bounded_read.h"
#include "event_log.h"
#include "probe_records.h"
#include "probes.h"
#include "wakescope_log.h"

namespace {
const char kWakelockPath[] = "/d/active_wakelocks";
}  // namespace

int readWakelocks() {
  int fd = open(kWakelockPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ALOGI("open wakelock node fail %s %s", kWakelockPath, strerror(errno));
    return -1;
  }
  const int result = recordWakelocks(fd);
  close(fd);
  return result;
}

int recordWakelocks(int fd) {
  char text[256];  // at most 255 characters of the list are recorded
  if (readTerminated(fd, text, sizeof(text)) == 0) return -1;
  writeRecord(REC_WAKELOCKS, text);
  return 1;
}
