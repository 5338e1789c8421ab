// The static Java methods of SensorModule that the sensor worker calls, and their binding.
#ifndef VISORLAB_SENSOR_CALLBACKS_H
#define VISORLAB_SENSOR_CALLBACKS_H

#include <jni.h>

struct SensorCallbacks {
  jmethodID jMethodVerInfo;
  jmethodID jMethodCalData;
  jmethodID jMethodCalAxis;
  jmethodID jMethodTouchInfo;
  jmethodID jMethodFirmUpdate;
  jmethodID jMethodBIST;
  jmethodID jMethodSerialNumber;
  jmethodID jMethodData;
  jmethodID jMethodTestData;  // looked up, never called
  jmethodID jMethodState;
  jmethodID jMethodABS;
  jmethodID jMethodDelta;
  jmethodID jMethodMagsensor;
  jmethodID jMethodNV;
  jmethodID jMethodOffset;
  jmethodID jMethodOffsetValue;
  jmethodID jMethodAccel;
  jmethodID jMethodProximity;
};

// Binds the callbacks in table order. At the first missing mandatory method
// its message is logged and false returned; the methods bound so far stay
// bound. A missing optional method stays null.
bool BindSensorCallbacks(JNIEnv* env, jclass cls, SensorCallbacks* callbacks);

#endif
