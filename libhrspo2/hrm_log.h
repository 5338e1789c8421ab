#ifndef HRSPO2_HRM_LOG_H
#define HRSPO2_HRM_LOG_H

// Every line of this library goes to the Android log under one tag:
// file problems at error priority, everything else at info.

#include <android/log.h>

#define HRM_LOG_TAG "PelionBio"
#define HRM_LOGI(...) __android_log_print(ANDROID_LOG_INFO, HRM_LOG_TAG, __VA_ARGS__)
#define HRM_LOGE(...) __android_log_print(ANDROID_LOG_ERROR, HRM_LOG_TAG, __VA_ARGS__)

#endif
