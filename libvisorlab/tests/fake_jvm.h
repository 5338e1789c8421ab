// Test double of a Java VM for the library's JNI use: records every static call and checks references.
#ifndef VISORLAB_TEST_FAKE_JVM_H
#define VISORLAB_TEST_FAKE_JVM_H

#include <jni.h>
#include <stdint.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace visorlab_test {

// One argument of a recorded call: a scalar, an array's values, a string or
// a string array.
struct JavaValue {
  char kind = 0;  // 'I' scalar, 'A' number array, 's' string, 'T' string array, 'n' null
  int64_t number = 0;
  std::vector<double> numbers;
  std::string text;
  std::vector<std::string> texts;
  bool operator==(const JavaValue& o) const {
    return kind == o.kind && number == o.number && numbers == o.numbers && text == o.text &&
           texts == o.texts;
  }
};

JavaValue Scalar(int64_t value);
JavaValue Numbers(const std::vector<double>& values);
JavaValue Text(const std::string& text);
JavaValue Texts(const std::vector<std::string>& texts);
void PrintTo(const JavaValue& value, std::ostream* os);

struct JavaCall {
  std::string method;
  std::vector<JavaValue> args;
  bool operator==(const JavaCall& o) const { return method == o.method && args == o.args; }
};
void PrintTo(const JavaCall& call, std::ostream* os);

// The one fake VM of a test process. SensorModule has all 19 callbacks
// except those named missing.
class FakeJvm {
 public:
  explicit FakeJvm(const std::vector<std::string>& missingMethods = {});
  ~FakeJvm();
  FakeJvm(const FakeJvm&) = delete;
  FakeJvm& operator=(const FakeJvm&) = delete;

  // The environment of the calling thread, which then counts as a Java thread.
  JNIEnv* JavaThreadEnv();

  std::vector<JavaCall> Calls() const;
  std::vector<JavaCall> CallsOf(const std::string& method) const;
  // Safety limit for a test that would otherwise hang, not timing.
  bool WaitForCalls(const std::string& method, size_t count, int timeoutMs) const;

  // Every misuse seen: dead references, calls with an exception pending,
  // local references still live when a thread detaches.
  std::vector<std::string> Errors() const;
  int LiveGlobalRefs() const;
  int MostLocalRefs() const;  // largest count live at once on any attached thread
  int Attaches() const;
  int Detaches() const;
  bool WaitForDetaches(int count, int timeoutMs) const;

  void FailAttach(bool fail);
  void HideSensorModule(bool hide);
  // The named callback throws (leaves an exception pending) when called.
  void ThrowFrom(const std::string& method);
  // The next call of the named callback runs action on the calling thread
  // (with its environment) after it is recorded, as a Java callback that
  // calls back into the library.
  void CallIn(const std::string& method, const std::function<void(JNIEnv*)>& action);
  // Calls of the named callback wait in the callback until Release().
  void HoldIn(const std::string& method);
  void Release();

  struct State;
};

}  // namespace visorlab_test

#endif
