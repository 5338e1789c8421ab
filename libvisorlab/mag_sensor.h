// The phone's own magnetometer, read through the Android sensor and looper API.
#ifndef VISORLAB_MAG_SENSOR_H
#define VISORLAB_MAG_SENSOR_H

#include <android/sensor.h>

// Reads every pending magnetic-field event into event, so it ends up holding
// the newest; with none pending it keeps what it held.
void GetLatestMagValue(ASensorEvent* event);

#endif
