#ifndef CAMERA_SENSORTUNE_SENSORTUNE_LOG_H
#define CAMERA_SENSORTUNE_SENSORTUNE_LOG_H

// Every line the module logs goes out at error priority (ALOGE) and starts
// with "%s:%d": the function and the line's number.

#define LOG_TAG "mm-camera-sensor"

#include <log/log.h>

#endif
