// The agent's log: tag "ecosock", error priority, texts led by "[function] ".
#ifndef ECOSOCK_AGENT_LOG_H
#define ECOSOCK_AGENT_LOG_H

#ifndef LOG_TAG
#define LOG_TAG "ecosock"
#endif
#include <log/log.h>

#define ECOSOCK_LOGE(...) ALOGE(__VA_ARGS__)
// "[%s] " with the logging function's own name.
#define AGENT_LOGE(format, ...) ALOGE("[%s] " format, __func__, ##__VA_ARGS__)

#endif
