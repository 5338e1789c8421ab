// Each helper leaves no pending exception behind: a failed allocation returns null.
#include "java_values.h"

#include <stdarg.h>
#include <string.h>

#include "visorlab_log.h"

namespace {

template <typename Array>
Array Checked(JNIEnv* env, Array array) {
  if (array == nullptr) env->ExceptionClear();
  return array;
}

}  // namespace

jfloatArray NewJavaFloats(JNIEnv* env, const float* values, int count) {
  jfloatArray array = Checked(env, env->NewFloatArray(count));
  if (array != nullptr) env->SetFloatArrayRegion(array, 0, count, values);
  return array;
}

jdoubleArray NewJavaDoubles(JNIEnv* env, const double* values, int count) {
  jdoubleArray array = Checked(env, env->NewDoubleArray(count));
  if (array != nullptr) env->SetDoubleArrayRegion(array, 0, count, values);
  return array;
}

jshortArray NewJavaShorts(JNIEnv* env, const int16_t* values, int count) {
  jshortArray array = Checked(env, env->NewShortArray(count));
  if (array != nullptr) env->SetShortArrayRegion(array, 0, count, values);
  return array;
}

jintArray NewJavaInts(JNIEnv* env, const int32_t* values, int count) {
  jintArray array = Checked(env, env->NewIntArray(count));
  if (array != nullptr) env->SetIntArrayRegion(array, 0, count, values);
  return array;
}

jbyteArray NewJavaBytes(JNIEnv* env, const uint8_t* values, int count) {
  jbyteArray array = Checked(env, env->NewByteArray(count));
  if (array != nullptr) {
    env->SetByteArrayRegion(array, 0, count, reinterpret_cast<const jbyte*>(values));
  }
  return array;
}

jstring NewJavaText(JNIEnv* env, const char* text, size_t max) {
  constexpr size_t kLongestText = 64;
  jchar chars[kLongestText];
  size_t limit = max < kLongestText ? max : kLongestText;
  size_t length = 0;
  while (length < limit && text[length] != '\0') {
    chars[length] = static_cast<unsigned char>(text[length]);
    ++length;
  }
  return Checked(env, env->NewString(chars, static_cast<jsize>(length)));
}

void DeleteJavaLocal(JNIEnv* env, jobject ref) {
  if (ref != nullptr) env->DeleteLocalRef(ref);
}

void CallJavaStatic(JNIEnv* env, jclass cls, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  env->CallStaticVoidMethodV(cls, method, args);
  va_end(args);
  if (env->ExceptionCheck()) {
    ALOGI("CallJavaStatic() - the callback threw an exception");
    env->ExceptionDescribe();
    env->ExceptionClear();
  }
}
