// Built-in breakpoint tables and the centre weight mask of the flash path, per build.
#ifndef CAMERA_AWB_AWB_FLASH_TABLES_H
#define CAMERA_AWB_AWB_FLASH_TABLES_H

#include <stdint.h>

#include "awb_correction_tables.h"

extern const AwbConstTable kAwbFlashAmbientStrength;  // by no-flash BV
extern const AwbConstTable kAwbFlashAxisR;            // ambient axis t -> R factor
extern const AwbConstTable kAwbFlashAxisB;            // t -> B factor
extern const AwbConstTable kAwbFlashAxisE;            // t -> exponent of the full-flash point
extern const AwbConstTable kAwbFlashAxisF;            // t -> exponent of the no-effect point
extern const AwbConstTable kAwbFlashDarkAmbient;      // by 2^(no-flash BV), x as exponents
extern const AwbConstTable kAwbFlashFinalR;           // by pre-flash BV
extern const AwbConstTable kAwbFlashFinalB;
extern const AwbConstTable kAwbFlashMatrixChroma;  // by pre-flash AE word 12
extern const AwbConstTable kAwbFlashGreyTracking;  // by no-flash BV

// Weights of the 8 x 8 centre blocks for the R/B ratio (Q16).
extern const int32_t kAwbFlashCentreMask[8][8];

#endif
