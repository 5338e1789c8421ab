// The sensor manager of the stand-in: the sensors the phone has and their feed files.
#include <android/sensor.h>

#include "android_sensor_internal.h"
#include "vtx/export.h"

struct ASensorManager {
  int unused;
};

namespace {

const ASensor kSensors[] = {
    {.handle = 1,
     .type = ASENSOR_TYPE_MAGNETIC_FIELD,
     .name = "Magnetic field sensor",
     .vendor = "vtx",
     .resolution = 0.0625f,
     .minDelayUs = 10000,
     .feedPath = "/data/sensors/magnetic_field"},
};

const ASensorRef kSensorList[] = {&kSensors[0]};

ASensorManager gManager;

}  // namespace

extern "C" {

VTX_EXPORT ASensorManager* ASensorManager_getInstance(void) { return &gManager; }

VTX_EXPORT int ASensorManager_getSensorList(ASensorManager* manager, ASensorList* list) {
  if (manager == nullptr || list == nullptr) return -1;
  *list = kSensorList;
  return static_cast<int>(sizeof kSensorList / sizeof kSensorList[0]);
}

VTX_EXPORT ASensor const* ASensorManager_getDefaultSensor(ASensorManager* manager, int type) {
  if (manager == nullptr) return nullptr;
  for (const ASensor& sensor : kSensors) {
    if (sensor.type == type) return &sensor;
  }
  return nullptr;
}

VTX_EXPORT const char* ASensor_getName(ASensor const* sensor) { return sensor->name; }
VTX_EXPORT const char* ASensor_getVendor(ASensor const* sensor) { return sensor->vendor; }
VTX_EXPORT int ASensor_getType(ASensor const* sensor) { return sensor->type; }
VTX_EXPORT float ASensor_getResolution(ASensor const* sensor) { return sensor->resolution; }
VTX_EXPORT int ASensor_getMinDelay(ASensor const* sensor) { return sensor->minDelayUs; }

}  // extern "C"
