#ifndef WAKESCOPE_LOG_H
#define WAKESCOPE_LOG_H

// Every diagnostic message of the daemon goes out at INFO (ALOGI) under one tag.

#define LOG_TAG "Wakescope"

#include <log/log.h>

#endif
