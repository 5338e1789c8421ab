// The sensor node "/dev/ovr0": finding and opening it, its requests, commands and probes.
#ifndef VISORLAB_SENSOR_DEVICE_H
#define VISORLAB_SENSOR_DEVICE_H

#include <pthread.h>
#include <stdint.h>

#include <atomic>

constexpr int kDevPathSize = 32;

struct SensorDevice {
  // Read by Java threads (ReportCmd, testWriteCmd) while the worker opens
  // and closes the device; under probeMutex a probe takes a duplicate of it,
  // so the worker's close never hands the number on to another file.
  std::atomic<int32_t> fd;
  pthread_mutex_t probeMutex;
  char path[kDevPathSize];  // found by CheckDevInfo
  bool opened;              // set by OpenDevice, cleared by CloseDevice
  // A read or request failed because the device went away.
  std::atomic<bool> lost;
  std::atomic<int> lostError;
  // Counts the descriptors the worker has opened (under probeMutex), so a
  // probe's late failure on an earlier one is not taken for this one's.
  uint32_t opens;
};

void SensorDeviceInit(SensorDevice* device);
void SensorDeviceDestroy(SensorDevice* device);  // closes it

// Finds "/dev/ovr0" and stores it in device->path.
bool CheckDevInfo(SensorDevice* device);
bool CheckVendor(const char* path);  // accepts every node
int OpenDevice(SensorDevice* device, const char* path);
// The worker's open of device->path: the descriptor (negative on failure)
// becomes the device's, not yet lost.
int OpenSensorNode(SensorDevice* device);
void CloseDevice(SensorDevice* device);
// The request's result, -1 when no device is open or it fails (errno kept).
int SetFeatureReport(SensorDevice* device, uint8_t* buf, int len);
// The same request on a descriptor: its result, -1 with errno on failure.
int SetFeatureReportOn(int fd, uint8_t* buf, int len);
int GetFeatureReport(SensorDevice* device, uint8_t* buf, int len);
// The offset frame and the commands' feature frames, logged as sent.
int SendFeatureFrame(SensorDevice* device, uint8_t* buf, int len);
// One queued command's exchange: the length sent or received, 0 on failure.
int WriteCmd(SensorDevice* device, int cmd, uint8_t* buf);
// A probe's own descriptor of the open device, held only for its request:
// a device that does not answer keeps the probe, never the worker's close.
struct ProbeHandle {
  int fd;
  uint32_t open;  // the device's opens when it was taken
};
// false when no device is open; otherwise *handle is the probe's, or -1
// (errno kept) when it cannot be made.
bool TakeProbeHandle(SensorDevice* device, ProbeHandle* handle);
// Closes the handle; error, the request's errno or 0, marks the device lost
// when it says so and the descriptor the handle came from is still open.
void ReturnProbeHandle(SensorDevice* device, const ProbeHandle& handle, int error);

// The two probes, straight from a Java thread.
void ReportCmd(SensorDevice* device, int c);
void testWriteCmd(SensorDevice* device, int c);
// Marks the device lost when error says it went away.
void NoteReadError(SensorDevice* device, int error);
void NoteRequestError(SensorDevice* device, int error);

#endif
