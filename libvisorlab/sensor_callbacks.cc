// The callback table: names, signatures and what is logged when one is missing.
#include "sensor_callbacks.h"

#include "visorlab_log.h"

namespace {

struct CallbackEntry {
  const char* name;
  const char* signature;
  jmethodID SensorCallbacks::*id;
  const char* missing;  // null for an optional method
};

const CallbackEntry kCallbacks[] = {
    {"onSensorVerInfoReceived", "([Ljava/lang/String;B)V", &SensorCallbacks::jMethodVerInfo,
     "OnSensorEvent() failed to find method (ver info)"},
    {"onSensorCalDataReceived", "([F[F)V", &SensorCallbacks::jMethodCalData,
     "OnSensorEvent() failed to find method (cal data)"},
    {"onSensorCalCrossAxisReceived", "([D[D)V", &SensorCallbacks::jMethodCalAxis,
     "OnSensorEvent() failed to find method (cal axis)"},
    {"onSensorTouchInfoReceived", "(I[I)V", &SensorCallbacks::jMethodTouchInfo,
     "OnSensorEvent() failed to find method (touch info)"},
    {"onSensorFirmUpdateReceived", "(I)V", &SensorCallbacks::jMethodFirmUpdate,
     "OnSensorEvent() failed to find method (firm update)"},
    {"onBISTReceived", "(IIII)V", &SensorCallbacks::jMethodBIST,
     "onBISTReceived() failed to find method "},
    {"onSerialNumberReceived", "(Ljava/lang/String;)V", &SensorCallbacks::jMethodSerialNumber,
     "OnSensorEvent() failed to find method (jMethodSerialNumber)"},
    {"onSensorDataReceived", "(III[F[F[F[F)V", &SensorCallbacks::jMethodData,
     "OnSensorEvent() failed to find method (jMethodData)"},
    {"onTestData", "([B)V", &SensorCallbacks::jMethodTestData, nullptr},
    {"onSensorStateChanged", "(I)V", &SensorCallbacks::jMethodState,
     "OnSensorEvent() failed to find method (state)"},
    {"onSensorABSReceive", "([S)V", &SensorCallbacks::jMethodABS,
     "OnSensorEvent() failed to find method (jMethodABS)"},
    {"onSensorDeltaReceive", "([S)V", &SensorCallbacks::jMethodDelta,
     "OnSensorEvent() failed to find method (jMethodDelta)"},
    {"onSensorMagsensorReceived", "([S)V", &SensorCallbacks::jMethodMagsensor,
     "OnSensorEvent() failed to find method (jMethodMagsensor)"},
    {"onSensorNVReceived", "([B)V", &SensorCallbacks::jMethodNV, nullptr},
    {"onSensorOffsetReceived", "(I)V", &SensorCallbacks::jMethodOffset,
     "OnSensorEvent() failed to find method (jMethodOffset)"},
    {"onSensorOffsetValueReceived", "(I)V", &SensorCallbacks::jMethodOffsetValue,
     "OnSensorEvent() failed to find method (jMethodOffsetValue)"},
    {"onSensorAccelValueReceived", "(III)V", &SensorCallbacks::jMethodAccel,
     "OnSensorEvent() failed to find method (jMethodAccel)"},
    {"onSensorProximityReceived", "(SSS)V", &SensorCallbacks::jMethodProximity,
     "OnSensorEvent() failed to find method (jMethodProximity)"},
};

}  // namespace

bool CanCall(const SensorJava& java, jmethodID method) {
  return java.env != nullptr && method != nullptr;
}

bool BindSensorCallbacks(JNIEnv* env, jclass cls, SensorCallbacks* callbacks) {
  *callbacks = SensorCallbacks{};
  for (const CallbackEntry& entry : kCallbacks) {
    jmethodID id = env->GetStaticMethodID(cls, entry.name, entry.signature);
    if (id == nullptr) {
      // The failed lookup leaves a NoSuchMethodError pending.
      env->ExceptionClear();
      if (entry.missing != nullptr) {
        ALOGI("%s", entry.missing);
        return false;
      }
    }
    callbacks->*entry.id = id;
  }
  return true;
}
