#ifndef WAKESCOPE_EVENT_LOG_H
#define WAKESCOPE_EVENT_LOG_H

// The event log: one text record per observation, stamped with the uptime,
// collected in memory and written to the current log file in chunks.

enum RecordCode {
  REC_SLEEP_ENTER = 101,
  REC_SLEEP_EXIT = 102,
  REC_USER_INPUT = 103,
  REC_USER_IDLE = 104,
  REC_WAKELOCKS = 106,
  REC_SUSPEND_STATS = 107,
  REC_BATTERY = 108,
  REC_CPU_STAT = 109,
  REC_CPU_POSSIBLE = 110,
};

// Rotates the four generations and opens generation 0; negative on failure.
int openEventLog();
void writeRecord(int code, const char* text);
// The sleep-enter record stamped with `stamp`, then the sleep-exit record.
void writeSleepRecords(double stamp);

#endif
