// The fake VM's function tables: objects are kept for the test's life, references are handles
// that die when deleted, so a use after DeleteLocalRef or a leak is seen.
#include "fake_jvm.h"

#include <stdarg.h>
#include <string.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace visorlab_test {

namespace {

constexpr const char* kSensorModule = "com/trivolt/android/app/visorlab/SensorModule";

struct Method {
  std::string name;
  std::string signature;
};

const Method kMethods[] = {
    {"onSensorVerInfoReceived", "([Ljava/lang/String;B)V"},
    {"onSensorCalDataReceived", "([F[F)V"},
    {"onSensorCalCrossAxisReceived", "([D[D)V"},
    {"onSensorTouchInfoReceived", "(I[I)V"},
    {"onSensorFirmUpdateReceived", "(I)V"},
    {"onBISTReceived", "(IIII)V"},
    {"onSerialNumberReceived", "(Ljava/lang/String;)V"},
    {"onSensorDataReceived", "(III[F[F[F[F)V"},
    {"onTestData", "([B)V"},
    {"onSensorStateChanged", "(I)V"},
    {"onSensorABSReceive", "([S)V"},
    {"onSensorDeltaReceive", "([S)V"},
    {"onSensorMagsensorReceived", "([S)V"},
    {"onSensorNVReceived", "([B)V"},
    {"onSensorOffsetReceived", "(I)V"},
    {"onSensorOffsetValueReceived", "(I)V"},
    {"onSensorAccelValueReceived", "(III)V"},
    {"onSensorProximityReceived", "(SSS)V"},
    {"onMouseDataReceived", "(IIII)V"},
};

struct Object {
  char kind = 0;  // 'C' class, 'A' number array, 's' string, 'T' object array
  std::string text;
  std::vector<double> numbers;
  std::vector<Object*> elements;
};

struct Ref {
  Object* object;
  bool global;
  bool live;
  JNIEnv* owner;  // thread of a local reference
};

struct ThreadState {
  int live = 0;
  bool pending = false;
  bool attached = false;
};

}  // namespace

struct FakeJvm::State {
  mutable std::mutex lock;
  mutable std::condition_variable changed;
  std::set<std::string> missing;
  std::deque<std::unique_ptr<Object>> objects;
  std::deque<std::unique_ptr<Ref>> refs;
  std::map<std::string, Object*> classes;
  std::map<JNIEnv*, ThreadState> threads;
  std::vector<JavaCall> calls;
  std::vector<std::string> errors;
  std::string throwing;
  std::string holding;
  std::string acting;
  std::function<void(JNIEnv*)> action;
  int globals = 0;
  int mostLocals = 0;
  int attaches = 0;
  int detaches = 0;
  bool failAttach = false;
  bool hideModule = false;
};

namespace {

FakeJvm::State* gState = nullptr;
JNINativeInterface_ gNative;
JNIInvokeInterface_ gInvoke;
JavaVM_ gVm{&gInvoke};
thread_local JNIEnv_ tEnv{&gNative};

using Lock = std::lock_guard<std::mutex>;

// Callers hold gState->lock.
Object* NewObject(char kind) {
  gState->objects.push_back(std::make_unique<Object>());
  gState->objects.back()->kind = kind;
  return gState->objects.back().get();
}

jobject NewRef(JNIEnv* env, Object* object, bool global) {
  gState->refs.push_back(std::make_unique<Ref>(Ref{object, global, true, env}));
  if (global) {
    ++gState->globals;
  } else {
    ThreadState& thread = gState->threads[env];
    ++thread.live;
    if (thread.attached && thread.live > gState->mostLocals) gState->mostLocals = thread.live;
  }
  return reinterpret_cast<jobject>(gState->refs.back().get());
}

Object* Resolve(jobject ref, const char* what) {
  if (ref == nullptr) return nullptr;
  Ref* handle = reinterpret_cast<Ref*>(ref);
  if (!handle->live) {
    gState->errors.push_back(std::string("dead reference used in ") + what);
    return nullptr;
  }
  return handle->object;
}

void CheckPending(JNIEnv* env, const char* what) {
  if (gState->threads[env].pending) {
    gState->errors.push_back(std::string(what) + " called with an exception pending");
  }
}

jint GetJavaVM(JNIEnv*, JavaVM** vm) {
  *vm = &gVm;
  return JNI_OK;
}

jclass FindClass(JNIEnv* env, const char* name) {
  Lock hold(gState->lock);
  CheckPending(env, "FindClass");
  if (gState->hideModule && strcmp(name, kSensorModule) == 0) {
    gState->threads[env].pending = true;
    return nullptr;
  }
  Object*& cls = gState->classes[name];
  if (cls == nullptr) {
    cls = NewObject('C');
    cls->text = name;
  }
  return static_cast<jclass>(NewRef(env, cls, false));
}

jboolean ExceptionCheck(JNIEnv* env) {
  Lock hold(gState->lock);
  return gState->threads[env].pending ? JNI_TRUE : JNI_FALSE;
}

void ExceptionClear(JNIEnv* env) {
  Lock hold(gState->lock);
  gState->threads[env].pending = false;
}

jobject NewGlobalRef(JNIEnv* env, jobject ref) {
  Lock hold(gState->lock);
  Object* object = Resolve(ref, "NewGlobalRef");
  return object == nullptr ? nullptr : NewRef(env, object, true);
}

void DeleteRef(JNIEnv* env, jobject ref, bool global) {
  Lock hold(gState->lock);
  if (ref == nullptr) return;
  Ref* handle = reinterpret_cast<Ref*>(ref);
  if (!handle->live || handle->global != global) {
    gState->errors.push_back(global ? "bad DeleteGlobalRef" : "bad DeleteLocalRef");
    return;
  }
  handle->live = false;
  if (global) {
    --gState->globals;
  } else {
    --gState->threads[handle->owner].live;
    if (handle->owner != env) gState->errors.push_back("local reference deleted by another thread");
  }
}

void DeleteGlobalRef(JNIEnv* env, jobject ref) { DeleteRef(env, ref, true); }
void DeleteLocalRef(JNIEnv* env, jobject ref) { DeleteRef(env, ref, false); }

jmethodID GetStaticMethodID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
  Lock hold(gState->lock);
  CheckPending(env, "GetStaticMethodID");
  Object* object = Resolve(cls, "GetStaticMethodID");
  if (object != nullptr && object->text == kSensorModule && gState->missing.count(name) == 0) {
    for (const Method& method : kMethods) {
      if (method.name == name && method.signature == sig) {
        return reinterpret_cast<jmethodID>(const_cast<Method*>(&method));
      }
    }
  }
  gState->threads[env].pending = true;  // NoSuchMethodError
  return nullptr;
}

JavaValue ValueOf(Object* object) {
  JavaValue value;
  if (object == nullptr) {
    value.kind = 'n';
  } else if (object->kind == 'A') {
    value.kind = 'A';
    value.numbers = object->numbers;
  } else if (object->kind == 's') {
    value.kind = 's';
    value.text = object->text;
  } else if (object->kind == 'T') {
    value.kind = 'T';
    for (Object* element : object->elements) value.texts.push_back(element ? element->text : "");
  }
  return value;
}

// Reads the arguments the signature names; objects are copied at the call.
std::vector<JavaValue> ReadArgs(const std::string& sig, va_list args) {
  std::vector<JavaValue> values;
  for (size_t k = 1; k < sig.size() && sig[k] != ')'; ++k) {
    char c = sig[k];
    if (c == 'L' || c == '[') {
      while (sig[k] == '[') ++k;
      if (sig[k] == 'L') k = sig.find(';', k);
      values.push_back(ValueOf(Resolve(va_arg(args, jobject), "a call argument")));
    } else if (c == 'J') {
      values.push_back(Scalar(va_arg(args, jlong)));
    } else if (c == 'F' || c == 'D') {
      values.push_back(Scalar(static_cast<int64_t>(va_arg(args, double))));
    } else {
      values.push_back(Scalar(va_arg(args, int)));  // I, S, B, C, Z arrive promoted
    }
  }
  return values;
}

void CallStaticVoidMethodV(JNIEnv* env, jclass cls, jmethodID id, va_list args) {
  std::unique_lock<std::mutex> hold(gState->lock);
  CheckPending(env, "CallStaticVoidMethodV");
  Resolve(cls, "CallStaticVoidMethodV");
  const Method* method = reinterpret_cast<const Method*>(id);
  va_list copy;
  va_copy(copy, args);
  gState->calls.push_back(JavaCall{method->name, ReadArgs(method->signature, copy)});
  va_end(copy);
  if (gState->throwing == method->name) gState->threads[env].pending = true;
  gState->changed.notify_all();
  gState->changed.wait(hold, [&] { return gState->holding != method->name; });
  if (gState->acting == method->name) {
    std::function<void(JNIEnv*)> action = std::move(gState->action);
    gState->acting.clear();
    hold.unlock();
    action(env);
  }
}

void ExceptionDescribe(JNIEnv* env) { ExceptionClear(env); }

template <typename T>
jobject NewArray(JNIEnv* env, jsize count) {
  Lock hold(gState->lock);
  CheckPending(env, "New<Type>Array");
  Object* array = NewObject('A');
  array->numbers.assign(static_cast<size_t>(count), 0.0);
  return NewRef(env, array, false);
}

template <typename T>
void SetRegion(JNIEnv* env, jobject ref, jsize start, jsize count, const T* values) {
  Lock hold(gState->lock);
  CheckPending(env, "Set<Type>ArrayRegion");
  Object* array = Resolve(ref, "Set<Type>ArrayRegion");
  if (array == nullptr) return;
  if (start < 0 || count < 0 || static_cast<size_t>(start + count) > array->numbers.size()) {
    gState->errors.push_back("array region out of bounds");
    return;
  }
  for (jsize k = 0; k < count; ++k) array->numbers[start + k] = static_cast<double>(values[k]);
}

jfloatArray NewFloatArray(JNIEnv* env, jsize n) { return static_cast<jfloatArray>(NewArray<jfloat>(env, n)); }
jdoubleArray NewDoubleArray(JNIEnv* env, jsize n) { return static_cast<jdoubleArray>(NewArray<jdouble>(env, n)); }
jshortArray NewShortArray(JNIEnv* env, jsize n) { return static_cast<jshortArray>(NewArray<jshort>(env, n)); }
jintArray NewIntArray(JNIEnv* env, jsize n) { return static_cast<jintArray>(NewArray<jint>(env, n)); }
jbyteArray NewByteArray(JNIEnv* env, jsize n) { return static_cast<jbyteArray>(NewArray<jbyte>(env, n)); }

void SetFloatRegion(JNIEnv* env, jfloatArray a, jsize s, jsize n, const jfloat* v) { SetRegion(env, a, s, n, v); }
void SetDoubleRegion(JNIEnv* env, jdoubleArray a, jsize s, jsize n, const jdouble* v) { SetRegion(env, a, s, n, v); }
void SetShortRegion(JNIEnv* env, jshortArray a, jsize s, jsize n, const jshort* v) { SetRegion(env, a, s, n, v); }
void SetIntRegion(JNIEnv* env, jintArray a, jsize s, jsize n, const jint* v) { SetRegion(env, a, s, n, v); }
void SetByteRegion(JNIEnv* env, jbyteArray a, jsize s, jsize n, const jbyte* v) { SetRegion(env, a, s, n, v); }

jstring NewString(JNIEnv* env, const jchar* chars, jsize length) {
  Lock hold(gState->lock);
  CheckPending(env, "NewString");
  Object* text = NewObject('s');
  for (jsize k = 0; k < length; ++k) {
    if (chars[k] > 0xFF) gState->errors.push_back("NewString beyond ISO 8859-1 in this test");
    text->text.push_back(static_cast<char>(chars[k]));
  }
  return static_cast<jstring>(NewRef(env, text, false));
}

jobjectArray NewObjectArray(JNIEnv* env, jsize count, jclass cls, jobject init) {
  Lock hold(gState->lock);
  CheckPending(env, "NewObjectArray");
  Object* element = Resolve(cls, "NewObjectArray");
  if (element == nullptr) gState->errors.push_back("NewObjectArray without a class");
  Object* array = NewObject('T');
  array->elements.assign(static_cast<size_t>(count), Resolve(init, "NewObjectArray"));
  return static_cast<jobjectArray>(NewRef(env, array, false));
}

void SetObjectArrayElement(JNIEnv* env, jobjectArray ref, jsize index, jobject value) {
  Lock hold(gState->lock);
  CheckPending(env, "SetObjectArrayElement");
  Object* array = Resolve(ref, "SetObjectArrayElement");
  if (array == nullptr) return;
  if (index < 0 || static_cast<size_t>(index) >= array->elements.size()) {
    gState->errors.push_back("object array index out of bounds");
    return;
  }
  array->elements[index] = Resolve(value, "SetObjectArrayElement");
}

jint AttachCurrentThread(JavaVM*, void** penv, void*) {
  Lock hold(gState->lock);
  if (gState->failAttach) return JNI_ERR;
  ThreadState& thread = gState->threads[&tEnv];
  if (!thread.attached) ++gState->attaches;
  thread.attached = true;
  *penv = &tEnv;
  return JNI_OK;
}

jint DetachCurrentThread(JavaVM*) {
  Lock hold(gState->lock);
  ThreadState& thread = gState->threads[&tEnv];
  if (thread.live != 0) {
    gState->errors.push_back("detached with " + std::to_string(thread.live) + " live local references");
  }
  if (thread.pending) gState->errors.push_back("detached with an exception pending");
  gState->threads.erase(&tEnv);
  ++gState->detaches;
  gState->changed.notify_all();
  return JNI_OK;
}

jint GetEnv(JavaVM*, void** penv, jint) {
  Lock hold(gState->lock);
  auto it = gState->threads.find(&tEnv);
  if (it == gState->threads.end()) return JNI_EDETACHED;
  *penv = &tEnv;
  return JNI_OK;
}

void FillTables() {
  memset(&gNative, 0, sizeof gNative);
  gNative.GetJavaVM = GetJavaVM;
  gNative.FindClass = FindClass;
  gNative.ExceptionCheck = ExceptionCheck;
  gNative.ExceptionClear = ExceptionClear;
  gNative.ExceptionDescribe = ExceptionDescribe;
  gNative.NewGlobalRef = NewGlobalRef;
  gNative.DeleteGlobalRef = DeleteGlobalRef;
  gNative.DeleteLocalRef = DeleteLocalRef;
  gNative.GetStaticMethodID = GetStaticMethodID;
  gNative.CallStaticVoidMethodV = CallStaticVoidMethodV;
  gNative.NewFloatArray = NewFloatArray;
  gNative.NewDoubleArray = NewDoubleArray;
  gNative.NewShortArray = NewShortArray;
  gNative.NewIntArray = NewIntArray;
  gNative.NewByteArray = NewByteArray;
  gNative.SetFloatArrayRegion = SetFloatRegion;
  gNative.SetDoubleArrayRegion = SetDoubleRegion;
  gNative.SetShortArrayRegion = SetShortRegion;
  gNative.SetIntArrayRegion = SetIntRegion;
  gNative.SetByteArrayRegion = SetByteRegion;
  gNative.NewString = NewString;
  gNative.NewObjectArray = NewObjectArray;
  gNative.SetObjectArrayElement = SetObjectArrayElement;
  memset(&gInvoke, 0, sizeof gInvoke);
  gInvoke.AttachCurrentThread = AttachCurrentThread;
  gInvoke.DetachCurrentThread = DetachCurrentThread;
  gInvoke.GetEnv = GetEnv;
}

}  // namespace

JavaValue Scalar(int64_t value) {
  JavaValue v;
  v.kind = 'I';
  v.number = value;
  return v;
}

JavaValue Numbers(const std::vector<double>& values) {
  JavaValue v;
  v.kind = 'A';
  v.numbers = values;
  return v;
}

JavaValue Text(const std::string& text) {
  JavaValue v;
  v.kind = 's';
  v.text = text;
  return v;
}

JavaValue Texts(const std::vector<std::string>& texts) {
  JavaValue v;
  v.kind = 'T';
  v.texts = texts;
  return v;
}

void PrintTo(const JavaValue& value, std::ostream* os) {
  switch (value.kind) {
    case 'I': *os << value.number; break;
    case 's': *os << '"' << value.text << '"'; break;
    case 'T':
      *os << "String[";
      for (const std::string& t : value.texts) *os << '"' << t << "\" ";
      *os << ']';
      break;
    case 'A':
      *os << '[';
      for (double d : value.numbers) *os << d << ' ';
      *os << ']';
      break;
    default: *os << "null";
  }
}

void PrintTo(const JavaCall& call, std::ostream* os) {
  *os << call.method << '(';
  for (const JavaValue& v : call.args) {
    PrintTo(v, os);
    *os << ", ";
  }
  *os << ')';
}

FakeJvm::FakeJvm(const std::vector<std::string>& missingMethods) {
  FillTables();
  gState = new State;
  gState->missing.insert(missingMethods.begin(), missingMethods.end());
}

FakeJvm::~FakeJvm() {
  delete gState;
  gState = nullptr;
}

JNIEnv* FakeJvm::JavaThreadEnv() {
  Lock hold(gState->lock);
  gState->threads[&tEnv];
  return &tEnv;
}

std::vector<JavaCall> FakeJvm::Calls() const {
  Lock hold(gState->lock);
  return gState->calls;
}

std::vector<JavaCall> FakeJvm::CallsOf(const std::string& method) const {
  std::vector<JavaCall> selected;
  for (const JavaCall& call : Calls()) {
    if (call.method == method) selected.push_back(call);
  }
  return selected;
}

bool FakeJvm::WaitForCalls(const std::string& method, size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> hold(gState->lock);
  return gState->changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
    size_t seen = 0;
    for (const JavaCall& call : gState->calls) seen += call.method == method ? 1 : 0;
    return seen >= count;
  });
}

std::vector<std::string> FakeJvm::Errors() const {
  Lock hold(gState->lock);
  return gState->errors;
}

int FakeJvm::LiveGlobalRefs() const {
  Lock hold(gState->lock);
  return gState->globals;
}

int FakeJvm::MostLocalRefs() const {
  Lock hold(gState->lock);
  return gState->mostLocals;
}

int FakeJvm::Attaches() const {
  Lock hold(gState->lock);
  return gState->attaches;
}

int FakeJvm::Detaches() const {
  Lock hold(gState->lock);
  return gState->detaches;
}

bool FakeJvm::WaitForDetaches(int count, int timeoutMs) const {
  std::unique_lock<std::mutex> hold(gState->lock);
  return gState->changed.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                  [&] { return gState->detaches >= count; });
}

void FakeJvm::FailAttach(bool fail) {
  Lock hold(gState->lock);
  gState->failAttach = fail;
}

void FakeJvm::HideSensorModule(bool hide) {
  Lock hold(gState->lock);
  gState->hideModule = hide;
}

void FakeJvm::HoldIn(const std::string& method) {
  Lock hold(gState->lock);
  gState->holding = method;
}

void FakeJvm::Release() {
  Lock hold(gState->lock);
  gState->holding.clear();
  gState->changed.notify_all();
}

void FakeJvm::CallIn(const std::string& method, const std::function<void(JNIEnv*)>& action) {
  Lock hold(gState->lock);
  gState->acting = method;
  gState->action = action;
}

void FakeJvm::ThrowFrom(const std::string& method) {
  Lock hold(gState->lock);
  gState->throwing = method;
}

}  // namespace visorlab_test
