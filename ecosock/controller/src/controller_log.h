// Every controller message goes to one tag at error priority, prefixed with
// the name of the operation that logs it.
#ifndef ECOSOCK_CONTROLLER_LOG_H
#define ECOSOCK_CONTROLLER_LOG_H

#include <android/log.h>

#define ECOSOCK_GC_TAG "ecosock_GC"

#define GC_LOG(format, ...)                                                        \
  __android_log_print(ANDROID_LOG_ERROR, ECOSOCK_GC_TAG, "[%s] " format, __func__, \
                      ##__VA_ARGS__)

// For a step that logs under the name of the operation it belongs to.
#define GC_LOG_AS(name, format, ...)                                                 \
  __android_log_print(ANDROID_LOG_ERROR, ECOSOCK_GC_TAG, "[%s] " format, name, \
                      ##__VA_ARGS__)

#endif  // ECOSOCK_CONTROLLER_LOG_H
