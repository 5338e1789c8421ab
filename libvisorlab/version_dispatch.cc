// The main version reply: its log block and the String[8] handed to Java.
#include "java_values.h"
#include "reply_decode.h"
#include "version_dispatch.h"
#include "visorlab_log.h"

namespace {

constexpr const char* kVersionSeparator =
    "----------------data format Cmd_Main_Version-----------------------";

void LogVersionInfo(const VersionInfo& info) {
  const uint8_t* d = info.dataBytes;
  ALOGD("%s", kVersionSeparator);
  ALOGD(" remain : %d", info.remain);
  ALOGD(" mTSPFWversion : %s", info.fields[kVerTSPFirmware]);
  ALOGD(" mPartsTSPFWversion : %s", info.fields[kVerPartsTSPFirmware]);
  ALOGD(" mTSPthresHold : %s", info.fields[kVerTSPThreshold]);
  ALOGD(" mConfingTSPFWversion : %s", info.fields[kVerConfigFirmware]);
  ALOGD(" mUpdate : %d", info.update);
  ALOGD(" mSW : %s", info.fields[kVerSoftware]);
  ALOGD(" mHW : REV0.%d", info.hwRevision);
  ALOGD(" mUN : %s", info.fields[kVerUnitNumber]);
  ALOGD(" Data : %s [0]%c[1]%c[2]%c[3]%c[4]%c[5]%c[6]%c[7]%c[8]%c[9]%c", info.fields[kVerData],
        d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9]);
  ALOGD("%s", kVersionSeparator);
}

}  // namespace

void DispatchVersionInfo(const SensorJava& java, const uint8_t* buffer) {
  if (!CanCall(java, java.callbacks.jMethodVerInfo) || java.stringClass == nullptr) {
    ALOGD("OnSensorEvent() - call VerInfo failed");
    return;
  }
  VersionInfo info;
  DecodeVersionInfo(buffer, &info);
  LogVersionInfo(info);
  jobjectArray fields = java.env->NewObjectArray(kVersionFields, java.stringClass, nullptr);
  if (fields == nullptr) {
    java.env->ExceptionClear();
    return;
  }
  for (int k = 0; k < kVersionFields; ++k) {
    jstring text = NewJavaText(java.env, info.fields[k], kTextFieldSize);
    if (text != nullptr) java.env->SetObjectArrayElement(fields, k, text);
    DeleteJavaLocal(java.env, text);
  }
  CallJavaStatic(java.env, java.cls, java.callbacks.jMethodVerInfo, fields,
                 static_cast<jbyte>(info.update));
  DeleteJavaLocal(java.env, fields);
}
