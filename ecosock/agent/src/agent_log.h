// Every agent message goes to the Android log under one tag at error priority.
#ifndef ECOSOCK_AGENT_LOG_H
#define ECOSOCK_AGENT_LOG_H

#include <android/log.h>

#define ECOSOCK_LOG_TAG "ecosock"
#define ECOSOCK_LOGE(...) __android_log_print(ANDROID_LOG_ERROR, ECOSOCK_LOG_TAG, __VA_ARGS__)

#endif
