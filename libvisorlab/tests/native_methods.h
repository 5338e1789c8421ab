// The library's exported native methods, as the VM finds them by name.
#ifndef VISORLAB_TEST_NATIVE_METHODS_H
#define VISORLAB_TEST_NATIVE_METHODS_H

#include <jni.h>

#include <atomic>

extern "C" {
// Declares the library's entry points with C linkage, so that tests can call them as ordinary
// functions with no lookup by a VM. The two init functions return a status, while the destroy and
// command functions return nothing, so their effect has to be observed through the devices, the
// log or the Java calls.
jint JNI_OnLoad(JavaVM* vm, void* reserved);
// The name spells out package, class and method, so it must change together with the Java class.
// The unnamed jobject is the receiver; the mouse tests pass nullptr for it.
jint Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(JNIEnv* env, jobject);
void Java_com_trivolt_android_app_visorlab_SensorModule_nativeDestroy(JNIEnv* env, jobject);
void Java_com_trivolt_android_app_visorlab_SensorModule_nativeSendCmd(JNIEnv* env, jobject, jint);
void Java_com_trivolt_android_app_visorlab_SensorModule_nativeSendCmdIF(JNIEnv* env, jobject, jint,
                                                                        jfloat);
void Java_com_trivolt_android_app_visorlab_SensorModule_nativeNVSendCmd(JNIEnv* env, jobject, jint,
                                                                        jint, jint);
void Java_com_trivolt_android_app_visorlab_SensorModule_nativeReportCmd(JNIEnv* env, jobject, jint);
void Java_com_trivolt_android_app_visorlab_SensorModule_nativetestWriteCmd(JNIEnv* env, jobject,
                                                                           jint);
void Java_com_trivolt_android_app_visorlab_SensorModule_nativeUpdateData(JNIEnv* env, jobject,
                                                                         jint);
jint Java_com_trivolt_android_app_visorlab_SensorModule_nativeInitMouse(JNIEnv* env, jobject);
void Java_com_trivolt_android_app_visorlab_SensorModule_nativeDestroyMouse(JNIEnv* env, jobject);
}

// Forward declarations are enough, because the tests compare the pointers with nullptr and never
// look inside the objects.
class SensorThread;
class MouseThread;
// Both pointers are null once nativeDestroy has returned; being atomic, they can be loaded while
// worker threads run.
extern std::atomic<SensorThread*> gSensorThread;
extern std::atomic<MouseThread*> gMouseThread;

#endif
