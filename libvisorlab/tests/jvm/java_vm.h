#ifndef VISORLAB_TESTS_JVM_JAVA_VM_H
#define VISORLAB_TESTS_JVM_JAVA_VM_H

// A real Java VM inside the test process (JNI_CreateJavaVM from libjvm.so),
// one per process, created with the class path of one SensorModule jar and
// the build folder of libvisorlab as java.library.path. Everything the VM
// prints (warnings of -Xcheck:jni among them) is captured.

#include <jni.h>

#include <string>
#include <vector>

namespace visorlab_test {

struct JavaVmOptions {
  std::string class_path;
  bool check_jni = true;
  std::vector<std::string> extra;  // further -X / -D options
};

// Starts the VM (false with the reason in *why). Later calls return the
// first result: a process holds at most one VM.
bool StartJavaVm(const JavaVmOptions& options, std::string* why);

// The calling thread's environment (attached as a daemon thread if need be).
JNIEnv* Env();

// What the VM printed so far.
std::string JavaVmOutput();

// Static calls on a class of the class path ("com/trivolt/.../SensorModule").
// A Java exception is described into JavaVmOutput() and cleared; the call
// then returns -1 (or a null string).
int CallStaticInt(const char* cls, const char* name, const char* sig, ...);
long long CallStaticLong(const char* cls, const char* name, const char* sig, ...);
void CallStaticVoid(const char* cls, const char* name, const char* sig, ...);
std::string CallStaticString(const char* cls, const char* name, const char* sig, ...);

// Whether a Java exception was cleared by one of the calls above.
bool JavaExceptionSeen();

}  // namespace visorlab_test

#endif
