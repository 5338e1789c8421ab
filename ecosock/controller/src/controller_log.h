// Every controller message goes to one tag at error priority, prefixed with
// the name of the operation that logs it.
#ifndef ECOSOCK_CONTROLLER_LOG_H
#define ECOSOCK_CONTROLLER_LOG_H

#ifndef LOG_TAG
#define LOG_TAG "ecosock_GC"
#endif
#include <log/log.h>

#define GC_LOG(format, ...) ALOGE("[%s] " format, __func__, ##__VA_ARGS__)

// For a step that logs under the name of the operation it belongs to.
#define GC_LOG_AS(name, format, ...) ALOGE("[%s] " format, name, ##__VA_ARGS__)

#endif  // ECOSOCK_CONTROLLER_LOG_H
