// The gain limit's working pentagon for one line coefficient, kept while the pentagons stay.
#ifndef CAMERA_AWB_AWB_GAIN_LIMIT_SHAPE_H
#define CAMERA_AWB_AWB_GAIN_LIMIT_SHAPE_H

#include <stdint.h>

#include "awb_gain_correction.h"
#include "awb_gain_limit_state.h"

// The blended vertices, the point rays start from, and the edge lines in the
// order (4, 0), (0, 1), (1, 2), (2, 3), (3, 4).
struct AwbLimitShape {
  AwbPoint vertex[kAwbPentagonPoints];
  AwbPoint centre;
  AwbLine edge[kAwbPentagonPoints];
};

// The shape for coefficient c: it depends on c and the stored pentagons alone,
// so one built since the last initialisation is handed out again.
const AwbLimitShape& AwbLimitShapeFor(int32_t c);

// Drops every kept shape; the pentagons are about to change.
void AwbLimitShapesForget();

#endif
