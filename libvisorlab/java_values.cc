// Each helper leaves no pending exception behind: a failed allocation returns null.
#include "java_values.h"

#include <stdarg.h>
#include <string.h>

#include "visorlab_log.h"

namespace {

// Turns native buffers into Java arrays and strings, and calls static Java methods, with no
// exception left pending for the next JNI call. The array makers differ only in the pair of JNIEnv
// member functions they hand to NewFilled, which allocates, passes the result through Checked and
// then copies the values in. The caller owns the local reference it gets and gives it back through
// DeleteJavaLocal.
template <typename Array>
Array Checked(JNIEnv* env, Array array) {
  if (array == nullptr) env->ExceptionClear();
  return array;
}

// A new primitive array holding count values, or null.
template <typename Array, typename Element>
Array NewFilled(JNIEnv* env, Array (JNIEnv::*make)(jsize),
                void (JNIEnv::*fill)(Array, jsize, jsize, const Element*), const Element* values,
                int count) {
  Array array = Checked(env, (env->*make)(count));
  // The array has exactly count elements, so the region from 0 to count is in range and the fill
  // raises no bounds exception.
  if (array != nullptr) (env->*fill)(array, 0, count, values);
  return array;
}

}  // namespace

jfloatArray NewJavaFloats(JNIEnv* env, const float* values, int count) {
  return NewFilled(env, &JNIEnv::NewFloatArray, &JNIEnv::SetFloatArrayRegion, values, count);
}

jdoubleArray NewJavaDoubles(JNIEnv* env, const double* values, int count) {
  return NewFilled(env, &JNIEnv::NewDoubleArray, &JNIEnv::SetDoubleArrayRegion, values, count);
}

jshortArray NewJavaShorts(JNIEnv* env, const int16_t* values, int count) {
  return NewFilled(env, &JNIEnv::NewShortArray, &JNIEnv::SetShortArrayRegion, values, count);
}

jintArray NewJavaInts(JNIEnv* env, const int32_t* values, int count) {
  return NewFilled(env, &JNIEnv::NewIntArray, &JNIEnv::SetIntArrayRegion, values, count);
}

jbyteArray NewJavaBytes(JNIEnv* env, const uint8_t* values, int count) {
  return NewFilled(env, &JNIEnv::NewByteArray, &JNIEnv::SetByteArrayRegion,
                   reinterpret_cast<const jbyte*>(values), count);
}

jstring NewJavaText(JNIEnv* env, const char* text, size_t max) {
  constexpr size_t kLongestText = 64;
  jchar chars[kLongestText];
  size_t limit = max < kLongestText ? max : kLongestText;
  size_t length = 0;
  // The limit is tested before the byte is read, so a text of max bytes without a NUL is not read
  // past its end.
  while (length < limit && text[length] != '\0') {
    // Plain char may be signed: without the cast byte 0xE9 could widen to 0xFFE9 instead of
    // 0x00E9.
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
  // The arguments are read by the method's Java signature, so they must match it in number, order
  // and type.
  env->CallStaticVoidMethodV(cls, method, args);
  va_end(args);
  if (env->ExceptionCheck()) {
    ALOGI("CallJavaStatic() - the callback threw an exception");
    env->ExceptionDescribe();
    env->ExceptionClear();
  }
}
