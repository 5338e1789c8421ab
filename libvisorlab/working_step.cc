// The working step's command frames, its wait for input, and the report's dispatch.
#include "working_step.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "hid_commands.h"
#include "java_values.h"
#include "reply_decode.h"
#include "visorlab_log.h"

namespace {

constexpr int kInputWaitMs = 50;
constexpr int kOffsetReplySize = 6;  // bytes 4 and 5 hold the value

int WaitForInput(const SensorStep& step) {
  pollfd ready{};
  ready.fd = step.device->fd;
  ready.events = POLLIN | POLLERR | POLLHUP;
  return poll(&ready, 1, kInputWaitMs);
}

int ReadReport(const SensorStep& step, int ready) {
  ssize_t got = read(step.device->fd, step.reports->buffer, kReportSize);
  int error = errno;
  int r = static_cast<int>(got);
  ALOGI("SensorThread::OnSensorEvent read %d, r = %d", ready, r);
  if (r < 0) {
    ALOGI("SensorThread::OnSensorEvent read error %d", r);
    NoteReadError(step.device, error);
  }
  return r;
}

void NVWriteStep(const SensorStep& step) {
  uint8_t* buffer = step.reports->buffer;
  int d1 = 0;
  int d2 = 0;
  // Without its data words the frame would write whatever -1 makes of them.
  if (!TakeQueuedWord(step.queue, &d1) || !TakeQueuedWord(step.queue, &d2)) {
    ALOGD("VISORLAB NV WriteCmd - missing data words");
    return;
  }
  BuildNVWriteFrame(d1, d2, buffer);
  ALOGD("VISORLAB NV WriteCmd [%d][%d][%d][%d][%d][%d]", buffer[0], buffer[1], buffer[2],
        buffer[3], buffer[4], buffer[5]);
  WriteCmd(step.device, Cmd_NV_Write, buffer);
}

void ReportOffsetReadBack(const SensorStep& step, int value) {
  uint8_t* buffer = step.reports->buffer;
  const SensorJava& java = *step.java;
  // A failed or short read-back leaves the frame just sent in the buffer,
  // which would compare equal: it counts as a mismatch, with the value 0.
  // Both calls are made all the same, as Java waits for the second.
  int fetched = WriteCmd(step.device, Cmd_Offset_Write, buffer);
  bool readBack = fetched >= kOffsetReplySize;
  int temp = readBack ? DecodeOffsetValue(buffer) : 0;
  int match = readBack && value == temp ? 1 : 0;
  if (CanCall(java, java.callbacks.jMethodOffset)) {
    ALOGD("offset value = %d, temp = %d ret = %d", value, temp, match);
    CallJavaStatic(java.env, java.cls, java.callbacks.jMethodOffset, match);
  }
  if (CanCall(java, java.callbacks.jMethodOffsetValue)) {
    ALOGD("offset value = %d, temp = %d", value, temp);
    CallJavaStatic(java.env, java.cls, java.callbacks.jMethodOffsetValue, temp);
  }
}

void OffsetWriteStep(const SensorStep& step) {
  uint8_t* buffer = step.reports->buffer;
  int value = 0;
  // A lone 16 must not turn into a reset request.
  if (!TakeQueuedWord(step.queue, &value)) {
    ALOGD("VISORLAB Offset WriteCmd - missing data word");
    return;
  }
  BuildOffsetWriteFrame(value, buffer);
  ALOGD("VISORLAB Offset WriteCmd [%d][%d][%d][%d][%d][%d][%d]", buffer[0], buffer[1],
        buffer[2], buffer[3], buffer[4], buffer[5], buffer[6]);
  if (SendFeatureFrame(step.device, buffer, kOffsetFrameSize) < 0) return;
  if (value == kOffsetReset) {
    const SensorJava& java = *step.java;
    if (CanCall(java, java.callbacks.jMethodOffsetValue)) {
      ALOGD("offset jMethodOffsetValue = 0");
      CallJavaStatic(java.env, java.cls, java.callbacks.jMethodOffsetValue, -1);
    }
    return;
  }
  ReportOffsetReadBack(step, value);
}

}  // namespace

void RunWorkingStep(const SensorStep& step) {
  int word = -1;  // none queued
  TakeQueuedWord(step.queue, &word);
  if (word == Cmd_NV_Write) {
    NVWriteStep(step);
    return;
  }
  if (word == Cmd_Offset_Write) {
    OffsetWriteStep(step);
    return;
  }
  uint8_t* buffer = step.reports->buffer;
  int r = -1;
  if (word > 0) {
    r = WriteCmd(step.device, word, buffer);
    ALOGD("VISORLAB WriteCmd(%d) = %d", word, r);
    ALOGD("VISORLAB buffer[0] = %x buffer[1] = %x buffer[2] = %x buffer[3] = %x", buffer[0],
          buffer[1], buffer[2], buffer[3]);
    if (step.device->lost || buffer[0] == kFeatureReportId) return;
  }
  int n = WaitForInput(step);
  if (n < 1 && r < 1) {
    ALOGD("OnSensorEvent() read timeout");
    return;
  }
  ALOGI("SensorThread::OnSensorEvent n =  %d, r = %d", n, r);
  if (r < 1) {
    r = ReadReport(step, n);
    if (r < 0) return;
  }
  int again = DispatchReport(*step.java, step.reports, r, *step.updateData);
  if (again != 0) QueueWords(step.queue, &again, 1);
}

