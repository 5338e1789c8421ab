// The one log tag of libvisorlab: ALOGD for traces, ALOGI for failures.
#ifndef VISORLAB_LOG_H
#define VISORLAB_LOG_H

#define LOG_TAG "VISORLAB_log"
#include <log/log.h>

#endif
