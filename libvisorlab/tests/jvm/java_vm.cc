// The in-process Java VM of the JVM tests (java_vm.h).

#include "java_vm.h"

#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>

#include <atomic>
#include <mutex>

namespace visorlab_test {
namespace {

std::mutex g_output_mu;
std::string g_output;
std::atomic<bool> g_exception_seen{false};
JavaVM* g_vm = nullptr;
bool g_started = false;
std::string g_start_error;

// The VM's printer: kept, and echoed so a failing test shows it.
jint JNICALL CaptureOutput(FILE* stream, const char* format, va_list args) {
  char text[4096];
  va_list copy;
  va_copy(copy, args);
  const int n = vsnprintf(text, sizeof(text), format, copy);
  va_end(copy);
  if (n < 0) return n;
  {
    std::lock_guard<std::mutex> lock(g_output_mu);
    g_output.append(text);
  }
  fputs(text, stream == stdout ? stdout : stderr);
  return n;
}

using CreateFn = jint (*)(JavaVM**, void**, void*);

bool CreateVm(const JavaVmOptions& o, std::string* why) {
  void* jvm = dlopen(VISORLAB_TEST_LIBJVM, RTLD_NOW | RTLD_GLOBAL);
  if (jvm == nullptr) {
    *why = std::string("dlopen libjvm: ") + dlerror();
    return false;
  }
  CreateFn create = reinterpret_cast<CreateFn>(dlsym(jvm, "JNI_CreateJavaVM"));
  if (create == nullptr) {
    *why = "libjvm has no JNI_CreateJavaVM";
    return false;
  }
  // Small and quiet: many test processes run at once, each with its VM,
  // and the sandbox has neither the host's /tmp for perf data nor cgroups.
  std::vector<std::string> texts = {"-Djava.class.path=" + o.class_path,
                                    "-Djava.library.path=" VISORLAB_TEST_LIBRARY_DIR,
                                    "-Xmx64m", "-XX:+UseSerialGC", "-XX:-UsePerfData",
                                    "-XX:-UseContainerSupport"};
  if (o.check_jni) texts.push_back("-Xcheck:jni");
  texts.insert(texts.end(), o.extra.begin(), o.extra.end());
  std::vector<JavaVMOption> options(texts.size() + 1);
  for (size_t i = 0; i < texts.size(); ++i) {
    options[i].optionString = const_cast<char*>(texts[i].c_str());
    options[i].extraInfo = nullptr;
  }
  options.back().optionString = const_cast<char*>("vfprintf");
  options.back().extraInfo = reinterpret_cast<void*>(&CaptureOutput);
  JavaVMInitArgs args;
  args.version = JNI_VERSION_1_6;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
  args.ignoreUnrecognized = JNI_FALSE;
  JNIEnv* env = nullptr;
  const jint r = create(&g_vm, reinterpret_cast<void**>(&env), &args);
  if (r != JNI_OK) {
    *why = "JNI_CreateJavaVM failed: " + std::to_string(r);
    return false;
  }
  return true;
}

// The class and static method, or null with the failure noted.
jmethodID FindStatic(JNIEnv* env, const char* cls, const char* name, const char* sig,
                     jclass* out) {
  *out = env->FindClass(cls);
  if (*out == nullptr) return nullptr;
  return env->GetStaticMethodID(*out, name, sig);
}

// Describes and clears a pending exception; true when there was one.
bool ClearException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  g_exception_seen = true;
  return true;
}

template <typename T, typename Call>
T CallStatic(const char* cls, const char* name, const char* sig, T failed, Call call) {
  JNIEnv* env = Env();
  if (env == nullptr) return failed;
  jclass c = nullptr;
  jmethodID m = FindStatic(env, cls, name, sig, &c);
  T result = failed;
  if (m != nullptr) result = call(env, c, m);
  if (ClearException(env)) result = failed;
  if (c != nullptr) env->DeleteLocalRef(c);
  return result;
}

}  // namespace

// The VM's threads and heap live until the process ends and are never
// freed, and LeakSanitizer's exit scan trips over the VM's guard pages: no
// leak check in a process that holds a VM (the library's own tests keep it).
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "detect_leaks=0";
}

// The VM is not instrumented: it synchronises its own memory with atomics
// of its own, which ThreadSanitizer cannot see, so the libc calls the VM and
// its libraries make (memset of fresh metaspace, then a lock in it) look
// like races. Those calls are left out; every access of the library under
// test, and the locks it takes, are still checked.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "called_from_lib:libjvm.so\n"
         "called_from_lib:libjava.so\n"
         "called_from_lib:libjimage.so\n"
         "called_from_lib:libzip.so\n";
}

bool StartJavaVm(const JavaVmOptions& options, std::string* why) {
  if (!g_started) {
    g_started = true;
    if (!CreateVm(options, &g_start_error)) g_vm = nullptr;
  }
  *why = g_start_error;
  return g_vm != nullptr;
}

JNIEnv* Env() {
  if (g_vm == nullptr) return nullptr;
  JNIEnv* env = nullptr;
  if (g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
  if (g_vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
    return nullptr;
  }
  return env;
}

std::string JavaVmOutput() {
  std::lock_guard<std::mutex> lock(g_output_mu);
  return g_output;
}

bool JavaExceptionSeen() { return g_exception_seen; }

int CallStaticInt(const char* cls, const char* name, const char* sig, ...) {
  va_list args;
  va_start(args, sig);
  const int r = CallStatic<int>(cls, name, sig, -1, [&](JNIEnv* env, jclass c, jmethodID m) {
    return static_cast<int>(env->CallStaticIntMethodV(c, m, args));
  });
  va_end(args);
  return r;
}

long long CallStaticLong(const char* cls, const char* name, const char* sig, ...) {
  va_list args;
  va_start(args, sig);
  const long long r =
      CallStatic<long long>(cls, name, sig, -1, [&](JNIEnv* env, jclass c, jmethodID m) {
        return static_cast<long long>(env->CallStaticLongMethodV(c, m, args));
      });
  va_end(args);
  return r;
}

void CallStaticVoid(const char* cls, const char* name, const char* sig, ...) {
  va_list args;
  va_start(args, sig);
  CallStatic<int>(cls, name, sig, -1, [&](JNIEnv* env, jclass c, jmethodID m) {
    env->CallStaticVoidMethodV(c, m, args);
    return 0;
  });
  va_end(args);
}

std::string CallStaticString(const char* cls, const char* name, const char* sig, ...) {
  va_list args;
  va_start(args, sig);
  std::string text;
  CallStatic<int>(cls, name, sig, -1, [&](JNIEnv* env, jclass c, jmethodID m) {
    jstring s = static_cast<jstring>(env->CallStaticObjectMethodV(c, m, args));
    if (s == nullptr || env->ExceptionCheck()) return -1;
    const char* utf = env->GetStringUTFChars(s, nullptr);
    if (utf != nullptr) text = utf;
    env->ReleaseStringUTFChars(s, utf);
    env->DeleteLocalRef(s);
    return 0;
  });
  va_end(args);
  return text;
}

}  // namespace visorlab_test
