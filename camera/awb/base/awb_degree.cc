// Angle of a colour point, under the library's exported name.
#include "awb_degree.h"

#include "awb_fixed_point.h"

AWB_API int32_t QmAwbGetXYtoDegree(int32_t x, int32_t y) { return AwbDegree(x, y); }
