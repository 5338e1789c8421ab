// Timing trace around the feature-report exchanges.
#ifndef VISORLAB_CHECKTIME_H
#define VISORLAB_CHECKTIME_H

// Logs the second of the minute and the microseconds of now.
void checktime();

#endif
