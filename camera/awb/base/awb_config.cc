// The configuration record: which manual gain source and light the manual mode uses.
#include "awb_config.h"

namespace {
AwbConfig* gConfig;
}

AwbConfig* AwbConfigRecord() { return gConfig; }

AWB_API int QmAwbConfigInitialize(AwbConfig* config) {
  gConfig = config;
  return 1;
}

AWB_API int32_t QmAwbConfigGetManualType(void) { return gConfig->manualType; }

AWB_API int32_t QmAwbConfigGetManualLightNumber(void) { return gConfig->manualLightNumber; }
