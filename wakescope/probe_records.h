#ifndef WAKESCOPE_PROBE_RECORDS_H
#define WAKESCOPE_PROBE_RECORDS_H

// What each probe makes of its kernel file once it is open: one bounded read
// turned into the probe's event record. The probes of probes.h open the file
// and hand it here; each returns that probe's result.

#include <stdio.h>

int recordWakelocks(int fd);     // 1 written, -1 nothing read
int recordSuspendStats(int fd);  // 1 written, -1 too short; rewinds, as the source is kept open
int recordBattery(int fd);       // always 0; rewinds
int recordPossibleCpu(int fd);   // 1 written, -1 nothing read
void recordCpuStat(FILE* stat);  // the first line, if there is one

#endif
