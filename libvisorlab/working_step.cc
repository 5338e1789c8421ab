// One working step of the sensor worker: at most one command, then at most one report.
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "hid_commands.h"
#include "java_values.h"
#include "reply_decode.h"
#include "sensor_thread.h"
#include "visorlab_log.h"

namespace {

constexpr int kInputWaitMs = 50;
constexpr int kOffsetReplySize = 6;  // bytes 4 and 5 hold the value

}  // namespace

void SensorThread::WorkingStep() {
  int word = getCmd();
  if (word == Cmd_NV_Write) {
    NVWriteStep();
    return;
  }
  if (word == Cmd_Offset_Write) {
    OffsetWriteStep();
    return;
  }
  int r = -1;
  if (word > 0) {
    r = WriteCmd(word, mBuffer);
    ALOGD("VISORLAB WriteCmd(%d) = %d", word, r);
    ALOGD("VISORLAB buffer[0] = %x buffer[1] = %x buffer[2] = %x buffer[3] = %x", mBuffer[0],
          mBuffer[1], mBuffer[2], mBuffer[3]);
    if (mDeviceLost || mBuffer[0] == kFeatureReportId) return;
  }
  int n = WaitForInput();
  if (n < 1 && r < 1) {
    ALOGD("OnSensorEvent() read timeout");
    return;
  }
  ALOGI("SensorThread::OnSensorEvent n =  %d, r = %d", n, r);
  if (r < 1) {
    r = ReadReport(n);
    if (r < 0) return;
  }
  HandleReport(r);
}

int SensorThread::WaitForInput() {
  pollfd ready{};
  ready.fd = mFd;
  ready.events = POLLIN | POLLERR | POLLHUP;
  return poll(&ready, 1, kInputWaitMs);
}

int SensorThread::ReadReport(int ready) {
  ssize_t got = read(mFd, mBuffer, kReportSize);
  int error = errno;
  int r = static_cast<int>(got);
  ALOGI("SensorThread::OnSensorEvent read %d, r = %d", ready, r);
  if (r < 0) {
    ALOGI("SensorThread::OnSensorEvent read error %d", r);
    NoteReadError(error);
  }
  return r;
}

void SensorThread::NVWriteStep() {
  int d1 = 0;
  int d2 = 0;
  // Without its data words the frame would write whatever -1 makes of them.
  if (!TakeWord(&d1) || !TakeWord(&d2)) {
    ALOGD("VISORLAB NV WriteCmd - missing data words");
    return;
  }
  BuildNVWriteFrame(d1, d2, mBuffer);
  ALOGD("VISORLAB NV WriteCmd [%d][%d][%d][%d][%d][%d]", mBuffer[0], mBuffer[1], mBuffer[2],
        mBuffer[3], mBuffer[4], mBuffer[5]);
  WriteCmd(Cmd_NV_Write, mBuffer);
}

void SensorThread::OffsetWriteStep() {
  int value = 0;
  // A lone 16 must not turn into a reset request.
  if (!TakeWord(&value)) {
    ALOGD("VISORLAB Offset WriteCmd - missing data word");
    return;
  }
  BuildOffsetWriteFrame(value, mBuffer);
  ALOGD("VISORLAB Offset WriteCmd [%d][%d][%d][%d][%d][%d][%d]", mBuffer[0], mBuffer[1],
        mBuffer[2], mBuffer[3], mBuffer[4], mBuffer[5], mBuffer[6]);
  if (SendFeatureFrame(mBuffer, kOffsetFrameSize) < 0) return;
  if (value == kOffsetReset) {
    if (CanCall(mCallbacks.jMethodOffsetValue)) {
      ALOGD("offset jMethodOffsetValue = 0");
      CallJavaStatic(mEnv, mClass, mCallbacks.jMethodOffsetValue, -1);
    }
    return;
  }
  ReportOffsetReadBack(value);
}

void SensorThread::ReportOffsetReadBack(int value) {
  // A failed or short read-back leaves the frame just sent in the buffer,
  // which would compare equal: it counts as a mismatch, with the value 0.
  // Both calls are made all the same, as Java waits for the second.
  int fetched = WriteCmd(Cmd_Offset_Write, mBuffer);
  bool readBack = fetched >= kOffsetReplySize;
  int temp = readBack ? DecodeOffsetValue(mBuffer) : 0;
  int match = readBack && value == temp ? 1 : 0;
  if (CanCall(mCallbacks.jMethodOffset)) {
    ALOGD("offset value = %d, temp = %d ret = %d", value, temp, match);
    CallJavaStatic(mEnv, mClass, mCallbacks.jMethodOffset, match);
  }
  if (CanCall(mCallbacks.jMethodOffsetValue)) {
    ALOGD("offset value = %d, temp = %d", value, temp);
    CallJavaStatic(mEnv, mClass, mCallbacks.jMethodOffsetValue, temp);
  }
}
