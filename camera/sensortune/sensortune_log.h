#ifndef CAMERA_SENSORTUNE_SENSORTUNE_LOG_H
#define CAMERA_SENSORTUNE_SENSORTUNE_LOG_H

// Every line the module logs starts with "%s:%d": the function and the line's number.

#include <android/log.h>

#define SENSORTUNE_LOG_TAG "mm-camera-sensor"
#define SENSORTUNE_LOG(...) __android_log_print(ANDROID_LOG_ERROR, SENSORTUNE_LOG_TAG, __VA_ARGS__)

#endif
