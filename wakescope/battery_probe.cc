#include "bounded_read.h"
#include "event_log.h"
#include "probe_records.h"
#include "probes.h"
#include "wakescope_log.h"

namespace {
const char kBatteryPath[] = "/sys/class/power_supply/battery/capacity";
int battery_fd = -1;  // read often, so kept open and rewound
}  // namespace

int readBattery() {
  if (keepOpen(&battery_fd, kBatteryPath) < 0) {
    ALOGI("batt read fail %s", kBatteryPath);
    return -1;
  }
  return recordBattery(battery_fd);
}

int recordBattery(int fd) {
  char text[32];
  readAndRewind(fd, text, sizeof(text));
  writeRecord(REC_BATTERY, text);
  return 0;
}
