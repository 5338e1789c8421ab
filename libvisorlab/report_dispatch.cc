// Each classified report to its Java callback; every local reference made is
// deleted in the same pass.
#include "report_dispatch.h"

#include "java_values.h"
#include "mag_sensor.h"
#include "reply_decode.h"
#include "report_format.h"
#include "touch_pages.h"
#include "version_dispatch.h"
#include "visorlab_log.h"

namespace {

constexpr int kAxisValues = 3;
constexpr int kTrackerArrayValues = 6;
constexpr int kForwardedSamples = 2;

void SendShorts(const SensorJava& java, jmethodID method, const int16_t* values, int count) {
  jshortArray array = NewJavaShorts(java.env, values, count);
  if (array) CallJavaStatic(java.env, java.cls, method, array);
  DeleteJavaLocal(java.env, array);
}

void OnTrackerData(const SensorJava& java, SensorReports* reports, int size) {
  const uint8_t* b = reports->buffer;
  TrackerSensors ts;
  if (DecodeSensorData(&ts, b, size) != 1) return;
  if (!CanCall(java, java.callbacks.jMethodData)) return;
  float gyro[kTrackerArrayValues] = {};
  float accel[kTrackerArrayValues] = {};
  int samples = ts.SampleCount < kForwardedSamples ? ts.SampleCount : kForwardedSamples;
  for (int i = 0; i < samples; ++i) {
    const TrackerSample& s = ts.Samples[i];
    const int32_t g[kAxisValues] = {s.GyroX, s.GyroY, s.GyroZ};
    const int32_t a[kAxisValues] = {s.AccelX, s.AccelY, s.AccelZ};
    for (int k = 0; k < kAxisValues; ++k) {
      gyro[kAxisValues * i + k] = static_cast<float>(g[k]);
      accel[kAxisValues * i + k] = static_cast<float>(a[k]);
    }
  }
  const TrackerSample& first = ts.Samples[0];
  ALOGI("*#0*# accel %d %d %d gyro %d %d %d", first.AccelX, first.AccelY, first.AccelZ,
        first.GyroX, first.GyroY, first.GyroZ);
  GetLatestMagValue(&reports->magEvent);
  const float mag[kAxisValues] = {reports->magEvent.magnetic.x, reports->magEvent.magnetic.y,
                                  reports->magEvent.magnetic.z};
  const float zeros[kAxisValues] = {};
  jfloatArray gyroArray = NewJavaFloats(java.env, gyro, kTrackerArrayValues);
  jfloatArray accelArray = NewJavaFloats(java.env, accel, kTrackerArrayValues);
  jfloatArray zeroArray = NewJavaFloats(java.env, zeros, kAxisValues);
  jfloatArray magArray = NewJavaFloats(java.env, mag, kAxisValues);
  if (gyroArray && accelArray && zeroArray && magArray) {
    CallJavaStatic(java.env, java.cls, java.callbacks.jMethodData,
                   static_cast<jint>(ts.SampleCount), static_cast<jint>(ts.Timestamp),
                   static_cast<jint>(ts.Temperature), gyroArray, accelArray, zeroArray, magArray);
  }
  DeleteJavaLocal(java.env, gyroArray);
  DeleteJavaLocal(java.env, accelArray);
  DeleteJavaLocal(java.env, zeroArray);
  DeleteJavaLocal(java.env, magArray);
}

void OnCalData(const SensorJava& java, const uint8_t* b) {
  if (!CanCall(java, java.callbacks.jMethodCalData)) {
    ALOGD("OnSensorEvent() - call CalData failed");
    return;
  }
  CalData cal;
  DecodeCalData(b, &cal);
  jfloatArray second = NewJavaFloats(java.env, cal.second, kAxisValues);
  jfloatArray first = NewJavaFloats(java.env, cal.first, kAxisValues);
  if (second && first) {
    CallJavaStatic(java.env, java.cls, java.callbacks.jMethodCalData, second, first);
  }
  DeleteJavaLocal(java.env, second);
  DeleteJavaLocal(java.env, first);
}

void OnCrossAxis(const SensorJava& java, const uint8_t* b) {
  if (!CanCall(java, java.callbacks.jMethodCalAxis)) {
    ALOGD("OnSensorEvent() - call CalAxis failed");
    return;
  }
  CrossAxis axis;
  DecodeCrossAxis(b, &axis);
  jdoubleArray second = NewJavaDoubles(java.env, axis.b, kAxisValues);
  jdoubleArray first = NewJavaDoubles(java.env, axis.a, kAxisValues);
  if (second && first) {
    CallJavaStatic(java.env, java.cls, java.callbacks.jMethodCalAxis, second, first);
  }
  DeleteJavaLocal(java.env, second);
  DeleteJavaLocal(java.env, first);
}

void OnTouchInfo(const SensorJava& java, const uint8_t* b) {
  if (!CanCall(java, java.callbacks.jMethodTouchInfo)) {
    ALOGD("OnSensorEvent() - call TouchInfo failed");
    return;
  }
  TouchInfo info;
  DecodeTouchInfo(b, &info);
  jintArray values = NewJavaInts(java.env, info.values, kTouchInfoValues);
  if (values) {
    CallJavaStatic(java.env, java.cls, java.callbacks.jMethodTouchInfo, info.count, values);
  }
  DeleteJavaLocal(java.env, values);
}

void OnFirmUpdate(const SensorJava& java, const uint8_t* b) {
  if (!CanCall(java, java.callbacks.jMethodFirmUpdate)) {
    ALOGD("OnSensorEvent() - call FirmUpdate failed");
    return;
  }
  CallJavaStatic(java.env, java.cls, java.callbacks.jMethodFirmUpdate, DecodeFirmUpdate(b));
}

// The command word to queue again for a first page, else 0.
int OnTouchPage(const SensorJava& java, SensorReports* reports, int msgType) {
  const uint8_t* b = reports->buffer;
  bool delta = msgType == kMsgTouchDelta;
  int16_t* values = delta ? reports->DeltaBuffer : reports->ABSBuffer;
  if (DecodeTouchPage(b, values, delta ? "DeltaBuffer" : "ABSBuffer") == kTouchFirstPage) {
    return msgType;  // fetches the second page in a later step
  }
  jmethodID method = delta ? java.callbacks.jMethodDelta : java.callbacks.jMethodABS;
  if (!CanCall(java, method)) {
    ALOGD("%s", delta ? "OnSensorEvent() - call onSensorDeltaReceive"
                      : "OnSensorEvent() - call onSensorABSReceive");
    return 0;
  }
  SendShorts(java, method, values, kTouchValues);
  return 0;
}

void OnMagsensor(const SensorJava& java, const uint8_t* b) {
  if (!CanCall(java, java.callbacks.jMethodMagsensor)) return;
  int16_t values[kTouchValues];
  DecodeMagsensor(b, values);
  SendShorts(java, java.callbacks.jMethodMagsensor, values, kTouchValues);
}

void OnProximity(const SensorJava& java, const uint8_t* b) {
  Proximity prox;
  DecodeProximity(b, &prox);
  ALOGD("psVal = %d THRHI = %d, THRLO = %d,  buffer[6] = %d, buffer[7] = %d", prox.ps, b[4],
        b[5], b[6], b[7]);
  if (!CanCall(java, java.callbacks.jMethodProximity)) return;
  CallJavaStatic(java.env, java.cls, java.callbacks.jMethodProximity,
                 static_cast<jshort>(prox.high), static_cast<jshort>(prox.low),
                 static_cast<jshort>(prox.ps));
}

void OnSerialNumber(const SensorJava& java, const uint8_t* b) {
  if (!CanCall(java, java.callbacks.jMethodSerialNumber)) return;
  char text[kSerialChars + 1];
  DecodeSerialNumber(b, text);
  jstring serial = NewJavaText(java.env, text, kSerialChars);
  if (serial) CallJavaStatic(java.env, java.cls, java.callbacks.jMethodSerialNumber, serial);
  DeleteJavaLocal(java.env, serial);
}

void OnNV(const SensorJava& java, const uint8_t* b) {
  if (!CanCall(java, java.callbacks.jMethodNV)) return;
  uint8_t nv[kNVBytes];
  DecodeNV(b, nv);
  jbyteArray bytes = NewJavaBytes(java.env, nv, kNVBytes);
  if (bytes) CallJavaStatic(java.env, java.cls, java.callbacks.jMethodNV, bytes);
  DeleteJavaLocal(java.env, bytes);
}

void OnBIST(const SensorJava& java, const uint8_t* b) {
  if (!CanCall(java, java.callbacks.jMethodBIST)) return;
  BistResult bist;
  DecodeBIST(b, &bist);
  CallJavaStatic(java.env, java.cls, java.callbacks.jMethodBIST, bist.item, bist.values[0],
                 bist.values[1], bist.values[2]);
}

void OnOffsetRead(const SensorJava& java, const uint8_t* b) {
  if (!CanCall(java, java.callbacks.jMethodOffsetValue)) return;
  CallJavaStatic(java.env, java.cls, java.callbacks.jMethodOffsetValue, DecodeOffsetValue(b));
}

void OnAccel(const SensorJava& java, const uint8_t* b) {
  if (!CanCall(java, java.callbacks.jMethodAccel)) return;
  AccelValue accel;
  DecodeAccel(b, &accel);
  ALOGI("Accel x = %d 0x%x [0x%x 0x%x] y = %d 0x%x [0x%x 0x%x] z = %d 0x%x [0x%x 0x%x]", accel.x,
        accel.x & 0xFFFF, b[4], b[5], accel.y, accel.y & 0xFFFF, b[6],
        b[7], accel.z, accel.z & 0xFFFF, b[8], b[9]);
  CallJavaStatic(java.env, java.cls, java.callbacks.jMethodAccel, accel.x, accel.y, accel.z);
}

int DispatchMessage(const SensorJava& java, SensorReports* reports, int msgType) {
  const uint8_t* b = reports->buffer;
  switch (msgType) {
    case kMsgMainVersion: DispatchVersionInfo(java, b); break;
    case kMsgSensorCalData: OnCalData(java, b); break;
    case kMsgSensorCalCrossAxis: OnCrossAxis(java, b); break;
    case kMsgTouchTest: OnTouchInfo(java, b); break;
    case kMsgTouchFirmwareUpdate: OnFirmUpdate(java, b); break;
    case kMsgTouchDelta:
    case kMsgTouchABS: return OnTouchPage(java, reports, msgType);
    case kMsgMagsensor: OnMagsensor(java, b); break;
    case kMsgProximity: OnProximity(java, b); break;
    case kMsgSerialNumber: OnSerialNumber(java, b); break;
    case kMsgNVRead: OnNV(java, b); break;
    case kMsgBIST: OnBIST(java, b); break;
    case kMsgOffsetRead: OnOffsetRead(java, b); break;
    case kMsgAccel: OnAccel(java, b); break;
    default: break;  // unrecognised reports are dropped
  }
  return 0;
}

}  // namespace

int DispatchReport(const SensorJava& java, SensorReports* reports, int size, bool updateData) {
  if (size > kReportSize) size = kReportSize;
  int msgType = CheckDataFormat(reports->buffer, size);
  if (msgType == kMsgTrackerData) {
    if (updateData) OnTrackerData(java, reports, size);
    return 0;
  }
  ALOGI("SensorThread::OnSensorEvent msgType = %d", msgType);
  return DispatchMessage(java, reports, msgType);
}

