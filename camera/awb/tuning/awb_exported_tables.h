// The tuning tables every build exports under their own names: the design table, the flash
// design table and the colour-temperature table.
#ifndef CAMERA_AWB_AWB_EXPORTED_TABLES_H
#define CAMERA_AWB_AWB_EXPORTED_TABLES_H

#include "awb_design_data.h"
#include "awb_tables.h"
#include "vtx/export.h"

extern "C" VTX_EXPORT const AwbDesignData gstAwbDesignData;
extern "C" VTX_EXPORT const AwbFlashDesignData gstFlashAwbDesignData;
extern "C" VTX_EXPORT const AwbColorTempTable gstColorTempTable;

#endif
