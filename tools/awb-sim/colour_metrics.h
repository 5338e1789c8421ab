// Colour error measures of the simulator: CIELAB, CIEDE2000 and angular error.
#ifndef TOOLS_AWB_SIM_COLOUR_METRICS_H
#define TOOLS_AWB_SIM_COLOUR_METRICS_H

namespace awbsim {

// CIELAB (D65 white) of a linear sRGB colour.
void LabFromLinearSrgb(const double rgb[3], double lab[3]);

// CIEDE2000 colour difference (kL = kC = kH = 1).
double DeltaE2000(const double lab1[3], const double lab2[3]);

// Angle in degrees between two RGB vectors (the error of an illuminant estimate);
// 0 when either vector is zero.
double AngularErrorDegrees(const double a[3], const double b[3]);

}  // namespace awbsim

#endif
