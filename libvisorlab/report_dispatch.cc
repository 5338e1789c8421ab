// Each classified report to its Java callback; every local reference made is deleted in the same pass.
#include "java_values.h"
#include "mag_sensor.h"
#include "reply_decode.h"
#include "report_format.h"
#include "sensor_thread.h"
#include "touch_pages.h"
#include "visorlab_log.h"

namespace {

constexpr int kAxisValues = 3;
constexpr int kTrackerArrayValues = 6;
constexpr int kForwardedSamples = 2;

}  // namespace

bool SensorThread::CanCall(jmethodID method) const {
  return mEnv != nullptr && method != nullptr;
}

void SensorThread::HandleReport(int size) {
  if (size > kReportSize) size = kReportSize;
  int msgType = CheckDataFormat(mBuffer, size);
  if (msgType == kMsgTrackerData) {
    OnTrackerData(size);
    return;
  }
  ALOGI("SensorThread::OnSensorEvent msgType = %d", msgType);
  HandleMessage(msgType);
}

void SensorThread::HandleMessage(int msgType) {
  switch (msgType) {
    case kMsgMainVersion: OnVersionInfo(); break;
    case kMsgSensorCalData: OnCalData(); break;
    case kMsgSensorCalCrossAxis: OnCrossAxis(); break;
    case kMsgTouchTest: OnTouchInfo(); break;
    case kMsgTouchFirmwareUpdate: OnFirmUpdate(); break;
    case kMsgTouchDelta:
    case kMsgTouchABS: OnTouchPage(msgType); break;
    case kMsgMagsensor: OnMagsensor(); break;
    case kMsgProximity: OnProximity(); break;
    case kMsgSerialNumber: OnSerialNumber(); break;
    case kMsgNVRead: OnNV(); break;
    case kMsgBIST: OnBIST(); break;
    case kMsgOffsetRead: OnOffsetRead(); break;
    case kMsgAccel: OnAccel(); break;
    default: break;  // unrecognised reports are dropped
  }
}

void SensorThread::OnTrackerData(int size) {
  if (!mUpdateData) return;
  TrackerSensors ts;
  if (DecodeSensorData(&ts, mBuffer, size) != 1) return;
  if (!CanCall(mCallbacks.jMethodData)) return;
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
  GetLatestMagValue(&mMagEvent);
  const float mag[kAxisValues] = {mMagEvent.magnetic.x, mMagEvent.magnetic.y,
                                  mMagEvent.magnetic.z};
  const float zeros[kAxisValues] = {};
  jfloatArray gyroArray = NewJavaFloats(mEnv, gyro, kTrackerArrayValues);
  jfloatArray accelArray = NewJavaFloats(mEnv, accel, kTrackerArrayValues);
  jfloatArray zeroArray = NewJavaFloats(mEnv, zeros, kAxisValues);
  jfloatArray magArray = NewJavaFloats(mEnv, mag, kAxisValues);
  if (gyroArray && accelArray && zeroArray && magArray) {
    CallJavaStatic(mEnv, mClass, mCallbacks.jMethodData, static_cast<jint>(ts.SampleCount),
                   static_cast<jint>(ts.Timestamp), static_cast<jint>(ts.Temperature), gyroArray,
                   accelArray, zeroArray, magArray);
  }
  DeleteJavaLocal(mEnv, gyroArray);
  DeleteJavaLocal(mEnv, accelArray);
  DeleteJavaLocal(mEnv, zeroArray);
  DeleteJavaLocal(mEnv, magArray);
}

void SensorThread::OnCalData() {
  if (!CanCall(mCallbacks.jMethodCalData)) {
    ALOGD("OnSensorEvent() - call CalData failed");
    return;
  }
  CalData cal;
  DecodeCalData(mBuffer, &cal);
  jfloatArray second = NewJavaFloats(mEnv, cal.second, kAxisValues);
  jfloatArray first = NewJavaFloats(mEnv, cal.first, kAxisValues);
  if (second && first) CallJavaStatic(mEnv, mClass, mCallbacks.jMethodCalData, second, first);
  DeleteJavaLocal(mEnv, second);
  DeleteJavaLocal(mEnv, first);
}

void SensorThread::OnCrossAxis() {
  if (!CanCall(mCallbacks.jMethodCalAxis)) {
    ALOGD("OnSensorEvent() - call CalAxis failed");
    return;
  }
  CrossAxis axis;
  DecodeCrossAxis(mBuffer, &axis);
  jdoubleArray b = NewJavaDoubles(mEnv, axis.b, kAxisValues);
  jdoubleArray a = NewJavaDoubles(mEnv, axis.a, kAxisValues);
  if (b && a) CallJavaStatic(mEnv, mClass, mCallbacks.jMethodCalAxis, b, a);
  DeleteJavaLocal(mEnv, b);
  DeleteJavaLocal(mEnv, a);
}

void SensorThread::OnTouchInfo() {
  if (!CanCall(mCallbacks.jMethodTouchInfo)) {
    ALOGD("OnSensorEvent() - call TouchInfo failed");
    return;
  }
  TouchInfo info;
  DecodeTouchInfo(mBuffer, &info);
  jintArray values = NewJavaInts(mEnv, info.values, kTouchInfoValues);
  if (values) CallJavaStatic(mEnv, mClass, mCallbacks.jMethodTouchInfo, info.count, values);
  DeleteJavaLocal(mEnv, values);
}

void SensorThread::OnFirmUpdate() {
  if (!CanCall(mCallbacks.jMethodFirmUpdate)) {
    ALOGD("OnSensorEvent() - call FirmUpdate failed");
    return;
  }
  CallJavaStatic(mEnv, mClass, mCallbacks.jMethodFirmUpdate, DecodeFirmUpdate(mBuffer));
}

void SensorThread::OnTouchPage(int msgType) {
  bool delta = msgType == kMsgTouchDelta;
  int16_t* values = delta ? DeltaBuffer : ABSBuffer;
  if (DecodeTouchPage(mBuffer, values, delta ? "DeltaBuffer" : "ABSBuffer") == kTouchFirstPage) {
    const int32_t again[] = {msgType};
    AppendWords(again, 1);  // fetches the second page in a later step
    return;
  }
  jmethodID method = delta ? mCallbacks.jMethodDelta : mCallbacks.jMethodABS;
  if (!CanCall(method)) {
    ALOGD("%s", delta ? "OnSensorEvent() - call onSensorDeltaReceive"
                      : "OnSensorEvent() - call onSensorABSReceive");
    return;
  }
  SendShorts(method, values, kTouchValues);
}

void SensorThread::SendShorts(jmethodID method, const int16_t* values, int count) {
  jshortArray array = NewJavaShorts(mEnv, values, count);
  if (array) CallJavaStatic(mEnv, mClass, method, array);
  DeleteJavaLocal(mEnv, array);
}

void SensorThread::OnMagsensor() {
  if (!CanCall(mCallbacks.jMethodMagsensor)) return;
  int16_t values[kTouchValues];
  DecodeMagsensor(mBuffer, values);
  SendShorts(mCallbacks.jMethodMagsensor, values, kTouchValues);
}

void SensorThread::OnProximity() {
  Proximity prox;
  DecodeProximity(mBuffer, &prox);
  ALOGD("psVal = %d THRHI = %d, THRLO = %d,  buffer[6] = %d, buffer[7] = %d", prox.ps, mBuffer[4],
        mBuffer[5], mBuffer[6], mBuffer[7]);
  if (!CanCall(mCallbacks.jMethodProximity)) return;
  CallJavaStatic(mEnv, mClass, mCallbacks.jMethodProximity, static_cast<jshort>(prox.high),
                 static_cast<jshort>(prox.low), static_cast<jshort>(prox.ps));
}

void SensorThread::OnSerialNumber() {
  if (!CanCall(mCallbacks.jMethodSerialNumber)) return;
  char text[kSerialChars + 1];
  DecodeSerialNumber(mBuffer, text);
  jstring serial = NewJavaText(mEnv, text, kSerialChars);
  if (serial) CallJavaStatic(mEnv, mClass, mCallbacks.jMethodSerialNumber, serial);
  DeleteJavaLocal(mEnv, serial);
}

void SensorThread::OnNV() {
  if (!CanCall(mCallbacks.jMethodNV)) return;
  uint8_t nv[kNVBytes];
  DecodeNV(mBuffer, nv);
  jbyteArray bytes = NewJavaBytes(mEnv, nv, kNVBytes);
  if (bytes) CallJavaStatic(mEnv, mClass, mCallbacks.jMethodNV, bytes);
  DeleteJavaLocal(mEnv, bytes);
}

void SensorThread::OnBIST() {
  if (!CanCall(mCallbacks.jMethodBIST)) return;
  BistResult bist;
  DecodeBIST(mBuffer, &bist);
  CallJavaStatic(mEnv, mClass, mCallbacks.jMethodBIST, bist.item, bist.values[0], bist.values[1],
                 bist.values[2]);
}

void SensorThread::OnOffsetRead() {
  if (!CanCall(mCallbacks.jMethodOffsetValue)) return;
  CallJavaStatic(mEnv, mClass, mCallbacks.jMethodOffsetValue, DecodeOffsetValue(mBuffer));
}

void SensorThread::OnAccel() {
  if (!CanCall(mCallbacks.jMethodAccel)) return;
  AccelValue accel;
  DecodeAccel(mBuffer, &accel);
  ALOGI("Accel x = %d 0x%x [0x%x 0x%x] y = %d 0x%x [0x%x 0x%x] z = %d 0x%x [0x%x 0x%x]", accel.x,
        accel.x & 0xFFFF, mBuffer[4], mBuffer[5], accel.y, accel.y & 0xFFFF, mBuffer[6],
        mBuffer[7], accel.z, accel.z & 0xFFFF, mBuffer[8], mBuffer[9]);
  CallJavaStatic(mEnv, mClass, mCallbacks.jMethodAccel, accel.x, accel.y, accel.z);
}
