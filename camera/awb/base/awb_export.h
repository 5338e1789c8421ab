// Linkage of the library's functions: every module function is a plain-named export.
#ifndef CAMERA_AWB_AWB_EXPORT_H
#define CAMERA_AWB_AWB_EXPORT_H

#include "vtx/export.h"

#define AWB_API extern "C" VTX_EXPORT

#endif
