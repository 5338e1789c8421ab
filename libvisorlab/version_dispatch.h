// The main version reply: its log block and the String[8] handed to Java.
#ifndef VISORLAB_VERSION_DISPATCH_H
#define VISORLAB_VERSION_DISPATCH_H

#include <stdint.h>

#include "sensor_callbacks.h"

void DispatchVersionInfo(const SensorJava& java, const uint8_t* buffer);

#endif
