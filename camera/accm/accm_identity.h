// The Q16 identity matrix: the dark-scene blend target and the CCM after creation.
#ifndef CAMERA_ACCM_ACCM_IDENTITY_H
#define CAMERA_ACCM_ACCM_IDENTITY_H

#include <stdint.h>

constexpr int32_t kIdentity[9] = {65536, 0, 0, 0, 65536, 0, 0, 0, 65536};

#endif
