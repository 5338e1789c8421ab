// Java arrays, strings and static calls for the callbacks, with their local references.
#ifndef VISORLAB_JAVA_VALUES_H
#define VISORLAB_JAVA_VALUES_H

#include <jni.h>
#include <stddef.h>
#include <stdint.h>

jfloatArray NewJavaFloats(JNIEnv* env, const float* values, int count);
jdoubleArray NewJavaDoubles(JNIEnv* env, const double* values, int count);
jshortArray NewJavaShorts(JNIEnv* env, const int16_t* values, int count);
jintArray NewJavaInts(JNIEnv* env, const int32_t* values, int count);
jbyteArray NewJavaBytes(JNIEnv* env, const uint8_t* values, int count);
// The text up to its first NUL (at most max bytes), each byte one character
// (ISO 8859-1), so any device bytes make a valid Java string.
jstring NewJavaText(JNIEnv* env, const char* text, size_t max);
// Deletes a local reference; null is ignored.
void DeleteJavaLocal(JNIEnv* env, jobject ref);

// Calls a static void method; an exception it throws is logged and cleared
// so the worker can go on calling into Java.
void CallJavaStatic(JNIEnv* env, jclass cls, jmethodID method, ...);

#endif
