// The Android native sensor API (ASensorManager, ASensorEventQueue) as the phone's NDK declares it.
#ifndef VTX_ANDROID_SENSOR_H
#define VTX_ANDROID_SENSOR_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <android/looper.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  ASENSOR_TYPE_INVALID = -1,
  ASENSOR_TYPE_ACCELEROMETER = 1,
  ASENSOR_TYPE_MAGNETIC_FIELD = 2,
  ASENSOR_TYPE_GYROSCOPE = 4,
  ASENSOR_TYPE_LIGHT = 5,
  ASENSOR_TYPE_PROXIMITY = 8,
};

enum {
  ASENSOR_STATUS_NO_CONTACT = -1,
  ASENSOR_STATUS_UNRELIABLE = 0,
  ASENSOR_STATUS_ACCURACY_LOW = 1,
  ASENSOR_STATUS_ACCURACY_MEDIUM = 2,
  ASENSOR_STATUS_ACCURACY_HIGH = 3,
};

typedef struct ASensorVector {
  union {
    float v[3];
    struct {
      float x;
      float y;
      float z;
    };
    struct {
      float azimuth;
      float pitch;
      float roll;
    };
  };
  int8_t status;
  uint8_t reserved[3];
} ASensorVector;

typedef struct ASensorEvent {
  int32_t version;  // sizeof(struct ASensorEvent)
  int32_t sensor;
  int32_t type;
  int32_t reserved0;
  int64_t timestamp;  // nanoseconds
  union {
    union {
      float data[16];
      ASensorVector vector;
      ASensorVector acceleration;
      ASensorVector magnetic;
      float temperature;
      float distance;
      float light;
      float pressure;
      float relative_humidity;
    };
    union {
      uint64_t data[8];
      uint64_t step_counter;
    } u64;
  };
  uint32_t flags;
  int32_t reserved1[3];
} ASensorEvent;

typedef struct ASensorManager ASensorManager;
typedef struct ASensorEventQueue ASensorEventQueue;
typedef struct ASensor ASensor;
typedef ASensor const* ASensorRef;
typedef ASensorRef const* ASensorList;

ASensorManager* ASensorManager_getInstance(void);
int ASensorManager_getSensorList(ASensorManager* manager, ASensorList* list);
ASensor const* ASensorManager_getDefaultSensor(ASensorManager* manager, int type);
ASensorEventQueue* ASensorManager_createEventQueue(ASensorManager* manager, ALooper* looper,
                                                   int ident, ALooper_callbackFunc callback,
                                                   void* data);
int ASensorManager_destroyEventQueue(ASensorManager* manager, ASensorEventQueue* queue);

int ASensorEventQueue_enableSensor(ASensorEventQueue* queue, ASensor const* sensor);
int ASensorEventQueue_disableSensor(ASensorEventQueue* queue, ASensor const* sensor);
int ASensorEventQueue_setEventRate(ASensorEventQueue* queue, ASensor const* sensor, int32_t usec);
int ASensorEventQueue_hasEvents(ASensorEventQueue* queue);
ssize_t ASensorEventQueue_getEvents(ASensorEventQueue* queue, ASensorEvent* events, size_t count);

const char* ASensor_getName(ASensor const* sensor);
const char* ASensor_getVendor(ASensor const* sensor);
int ASensor_getType(ASensor const* sensor);
float ASensor_getResolution(ASensor const* sensor);
int ASensor_getMinDelay(ASensor const* sensor);

#ifdef __cplusplus
}
#endif

#endif
