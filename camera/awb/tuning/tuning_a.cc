// Tuning tables of the first build (libqmawb_a): design data, flash design data, colour
// temperatures.
#include "tuning_a_tables.h"

using awb_tuning_a::MakeColorTempTable;
using awb_tuning_a::MakeDesignData;
using awb_tuning_a::MakeFlashDesignData;

extern const int32_t kAwbTuningVersion = 0x5C3A0901;

extern "C" VTX_EXPORT const AwbDesignData gstAwbDesignData = MakeDesignData();
extern "C" VTX_EXPORT const AwbFlashDesignData gstFlashAwbDesignData = MakeFlashDesignData();
extern "C" VTX_EXPORT const AwbColorTempTable gstColorTempTable = MakeColorTempTable();

// Evaluated here so that the tables are constant data, never built at load time.
static_assert(MakeDesignData().preset.adjustGLow == 0xF333, "design table is a constant");
static_assert(MakeFlashDesignData().colorFactor[0] == 66060, "flash table is a constant");
static_assert(MakeColorTempTable().entry[5].kelvin == 2300,
              "colour-temperature table is a constant");
