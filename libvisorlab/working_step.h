// One working step of the sensor worker: at most one queued command, then at most one report.
#ifndef VISORLAB_WORKING_STEP_H
#define VISORLAB_WORKING_STEP_H

#include <atomic>

#include "report_dispatch.h"
#include "sensor_callbacks.h"
#include "sensor_device.h"
#include "worker_queue.h"

// What a step works with; all of it belongs to the worker's object.
struct SensorStep {
  SensorDevice* device;
  WorkerQueue queue;
  const SensorJava* java;
  SensorReports* reports;
  const std::atomic<bool>* updateData;
};

void RunWorkingStep(const SensorStep& step);

#endif
