#ifndef WAKESCOPE_PROBES_H
#define WAKESCOPE_PROBES_H

// Kernel files read by the tick thread, each turned into an event record.
// Used by the tick thread alone.

int readWakelocks();     // 1 written, -1 failed
int readSuspendStats();  // 1 written, -1 failed
int readBattery();       // 0 written, -1 failed
int readPossibleCpu();   // 1 written, -1 failed
int readCpuStat();       // always 0

#endif
