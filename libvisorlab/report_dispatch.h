// A classified report to its Java callback, and what dispatch keeps between steps.
#ifndef VISORLAB_REPORT_DISPATCH_H
#define VISORLAB_REPORT_DISPATCH_H

#include <android/sensor.h>
#include <stdint.h>

#include "reply_decode.h"
#include "report_decode.h"
#include "sensor_callbacks.h"

// The report buffer (also the frame of a command sent), the touch pages
// waiting for their second halves, and the newest magnetic reading.
struct SensorReports {
  uint8_t buffer[kReportSize];
  int16_t DeltaBuffer[kTouchBufferSize];
  int16_t ABSBuffer[kTouchBufferSize];
  ASensorEvent magEvent;
};

// Classifies the size bytes in reports->buffer and makes their callback;
// tracker reports only when updateData is set. Returns the command word to
// queue again (a first touch page asks for its second), or 0.
int DispatchReport(const SensorJava& java, SensorReports* reports, int size, bool updateData);

#endif
