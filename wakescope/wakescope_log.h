#ifndef WAKESCOPE_LOG_H
#define WAKESCOPE_LOG_H

// Every diagnostic message of the daemon goes out at INFO under one tag.

#include <android/log.h>

#define WAKESCOPE_LOG_TAG "Wakescope"
#define WLOG(...) __android_log_print(ANDROID_LOG_INFO, WAKESCOPE_LOG_TAG, __VA_ARGS__)

#endif
