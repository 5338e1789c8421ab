// visorlab_report_path_bench [REPORTS] [PERIOD_US]: the whole path of a
// tracker report, from its arrival at "/dev/ovr0" to the return of the Java
// callback onSensorDataReceived, at the tracker's rate (default 500 reports
// a second). Prints the CPU time the sensor worker spends per report (its
// poll, read, decoding, the four Java arrays and the call), the same for
// the same stream not forwarded (poll, read and classification only), both
// measured alike, and the whole process's, which adds the served device and
// the VM's own threads. The library's log lines are formatted as on the
// phone but not written out.

#include <android/log.h>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <set>
#include <string>

#include "files.h"
#include "java_vm.h"
#include "sandbox.h"
#include "sensor_module.h"
#include "visor_jvm_test.h"

namespace visorlab_test {
namespace {

std::set<int> Threads() {
  std::set<int> tids;
  DIR* d = opendir("/proc/self/task");
  while (struct dirent* e = d != nullptr ? readdir(d) : nullptr) {
    if (e->d_name[0] != '.') tids.insert(atoi(e->d_name));
  }
  if (d != nullptr) closedir(d);
  return tids;
}

std::string Comm(int tid) {
  std::string comm = vtx_test::ReadFileOr("/proc/self/task/" + std::to_string(tid) + "/comm");
  while (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

// The worker is the thread nativeInit made: new, and named after the process
// (the VM names its own threads).
int FindWorker(const std::set<int>& before) {
  const std::string own = Comm(*before.begin());
  for (int tid : Threads()) {
    if (before.count(tid) == 0 && Comm(tid) == own) return tid;
  }
  return -1;
}

long long ThreadCpuNs(int tid) {
  const std::string stat = vtx_test::ReadFileOr("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  return stat.empty() ? -1 : atoll(stat.c_str());
}

long long ProcessCpuNs() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000000LL +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1000LL;
}

// Streams count reports and waits until the worker has read them all (and,
// when forwarded, called Java for each); false when any was lost.
bool Stream(vtx_test::FuseDevices* devices, const Bytes& report, int period_us, int count,
            bool forwarded) {
  const long long target = CallbackCount() + (forwarded ? count : 0);
  if (!devices->StartStream(kSensorNode, {report}, period_us, count)) return false;
  if (!devices->WaitForStreamEnd(kSensorNode, count * (period_us / 1000 + 1) + 60000)) return false;
  if (!devices->WaitForDrained(kSensorNode, 10000)) return false;
  for (int i = 0; i < 6000 && CallbackCount() < target; ++i) usleep(1000);
  return devices->DroppedCount(kSensorNode) == 0 && CallbackCount() == target;
}

// The worker's CPU time over one such stream, or -1.
long long WorkerCpuNs(vtx_test::FuseDevices* devices, int worker, const Bytes& report,
                      int period_us, int count, bool forwarded) {
  const long long start = ThreadCpuNs(worker);
  if (start < 0 || !Stream(devices, report, period_us, count, forwarded)) return -1;
  return ThreadCpuNs(worker) - start;
}

void DiscardLogLine(const struct __android_logger_data*, const char*) {}

int Run(int reports, int period_us) {
  __android_log_set_logger(DiscardLogLine);
  vtx_test::FuseDevices devices;
  std::string why;
  JavaVmOptions options;
  options.class_path = VISORLAB_TEST_JAR_FULL;
  options.check_jni = false;
  if (!devices.AddHidrawDevice(kSensorNode, vtx_test::HidrawInfo()) || !devices.Start() ||
      !StartJavaVm(options, &why)) {
    fprintf(stderr, "cannot set up: %s\n", why.c_str());
    return 1;
  }
  const std::set<int> before = Threads();
  if (NativeInit() != 1) return 1;
  NativeUpdateData(1);
  CountCallbacksOnly(true);
  TrackerReport t;
  t.accel[0][0] = -1;
  t.gyro[1][2] = 12345;
  const Bytes report = EncodeTracker(t);
  // The first reports warm the VM's compilers up.
  if (!Stream(&devices, report, period_us, 500, true)) return 1;
  const int worker = FindWorker(before);
  const long long process_start = ProcessCpuNs();
  const long long worker_ns = WorkerCpuNs(&devices, worker, report, period_us, reports, true);
  const long long process_ns = ProcessCpuNs() - process_start;
  // The same stream not forwarded to Java: what waiting and reading cost.
  // Not subtracted from the figure above: the two runs differ in more than
  // the forwarding (the worker wakes and sleeps differently).
  NativeUpdateData(0);
  const long long quiet_ns = WorkerCpuNs(&devices, worker, report, period_us, reports, false);
  NativeDestroy();
  if (worker_ns < 0 || quiet_ns < 0) {
    fprintf(stderr, "reports were lost or not called back\n");
    return 1;
  }
  printf("tracker reports: %d at %d per second\n", reports, 1000000 / period_us);
  printf("sensor worker CPU per report: %.1f us\n", worker_ns / 1000.0 / reports);
  printf("sensor worker CPU per report not forwarded (poll, read, classify): %.1f us\n",
         quiet_ns / 1000.0 / reports);
  printf("process CPU per report (worker, served device, VM): %.1f us\n",
         process_ns / 1000.0 / reports);
  return 0;
}

}  // namespace
}  // namespace visorlab_test

int main(int argc, char** argv) {
  const int reports = argc > 1 ? atoi(argv[1]) : 5000;
  const int period_us = argc > 2 ? atoi(argv[2]) : 2000;
  if (reports <= 0 || period_us <= 0) {
    fprintf(stderr, "usage: %s [REPORTS] [PERIOD_US]\n", argv[0]);
    return 2;
  }
  std::string why;
  if (!vtx_test::EnterSandbox(&why)) {
    fprintf(stderr, "cannot enter the sandbox: %s\n", why.c_str());
    return 1;
  }
  return visorlab_test::Run(reports, period_us);
}
