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

// What a callback needs of the sensor worker: its environment (null until
// it is attached), the class the methods are bound on, java/lang/String for
// the string arrays, and the bound methods.
struct SensorJava {
  JNIEnv* env;
  jclass cls;
  jclass stringClass;
  SensorCallbacks callbacks;
};

// A callback is made only with an environment and a bound method.
bool CanCall(const SensorJava& java, jmethodID method);

// Binds the callbacks in table order. At the first missing mandatory method
// its message is logged and false returned; the methods bound so far stay
// bound. A missing optional method stays null.
bool BindSensorCallbacks(JNIEnv* env, jclass cls, SensorCallbacks* callbacks);

#endif
