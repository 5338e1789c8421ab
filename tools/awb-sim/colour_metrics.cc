// CIELAB, CIEDE2000 (CIE 142-2001) and the angular error of an illuminant estimate.
#include "colour_metrics.h"

#include <math.h>

namespace awbsim {
namespace {

constexpr double kPi = 3.14159265358979323846;
// sRGB primaries to XYZ (IEC 61966-2-1), and the D65 white with Y = 1.
constexpr double kSrgbToXyz[3][3] = {{0.4124, 0.3576, 0.1805},
                                     {0.2126, 0.7152, 0.0722},
                                     {0.0193, 0.1192, 0.9505}};
constexpr double kWhite[3] = {0.95047, 1.0, 1.08883};

// Cube root with a straight line near zero, where the root would be too steep. The pieces meet at
// t = (6/29)^3, about 0.00886, where both give 6/29.
double LabF(double t) {
  constexpr double d = 6.0 / 29.0;
  return t > d * d * d ? cbrt(t) : t / (3.0 * d * d) + 4.0 / 29.0;
}

double Degrees(double radians) { return radians * 180.0 / kPi; }
double Radians(double degrees) { return degrees * kPi / 180.0; }

// Moves atan2's range to 0 up to 360: a = 0, b = -1 gives -90 and so 270. A grey has no hue and
// gets 0.
double HueAngle(double a, double b) {
  if (a == 0.0 && b == 0.0) return 0.0;
  const double h = Degrees(atan2(b, a));
  return h < 0.0 ? h + 360.0 : h;
}

}  // namespace

// For rgb 1, 1, 1 the matrix rows sum to 0.9505, 1 and 1.089, which over the white are all about
// 1: L is 100, a and b are near 0.
void LabFromLinearSrgb(const double rgb[3], double lab[3]) {
  double f[3];
  for (int i = 0; i < 3; ++i) {
    const double v = kSrgbToXyz[i][0] * rgb[0] + kSrgbToXyz[i][1] * rgb[1] + kSrgbToXyz[i][2] * rgb[2];
    f[i] = LabF(v / kWhite[i]);
  }
  lab[0] = 116.0 * f[1] - 16.0;
  lab[1] = 500.0 * (f[0] - f[1]);
  lab[2] = 200.0 * (f[1] - f[2]);
}

double DeltaE2000(const double lab1[3], const double lab2[3]) {
  const double c1 = hypot(lab1[1], lab1[2]);
  const double c2 = hypot(lab2[1], lab2[2]);
  const double cMean7 = pow((c1 + c2) / 2.0, 7.0);
  const double g = 0.5 * (1.0 - sqrt(cMean7 / (cMean7 + pow(25.0, 7.0))));
  const double a1 = (1.0 + g) * lab1[1];
  const double a2 = (1.0 + g) * lab2[1];
  const double cp1 = hypot(a1, lab1[2]);
  const double cp2 = hypot(a2, lab2[2]);
  const double hp1 = HueAngle(a1, lab1[2]);
  const double hp2 = HueAngle(a2, lab2[2]);

  const double dL = lab2[0] - lab1[0];
  const double dC = cp2 - cp1;
  double dh = 0.0;
  if (cp1 * cp2 != 0.0) {
    dh = hp2 - hp1;
    // Takes the short way round the circle: from 350 to 10 is -340, which becomes 20.
    if (dh > 180.0) dh -= 360.0;
    if (dh < -180.0) dh += 360.0;
  }
  const double dH = 2.0 * sqrt(cp1 * cp2) * sin(Radians(dh / 2.0));

  const double lMean = (lab1[0] + lab2[0]) / 2.0;
  const double cpMean = (cp1 + cp2) / 2.0;
  // If one colour is grey its hue is 0, so the undivided sum is already the other's hue.
  double hMean = hp1 + hp2;
  if (cp1 * cp2 != 0.0) {
    if (fabs(hp1 - hp2) <= 180.0) {
      hMean /= 2.0;
    } else {
      // Averages across the 0/360 seam: 340 and 10 give (350 + 360) / 2 = 355, not 175.
      hMean = hMean < 360.0 ? (hMean + 360.0) / 2.0 : (hMean - 360.0) / 2.0;
    }
  }
  const double t = 1.0 - 0.17 * cos(Radians(hMean - 30.0)) + 0.24 * cos(Radians(2.0 * hMean)) +
                   0.32 * cos(Radians(3.0 * hMean + 6.0)) - 0.20 * cos(Radians(4.0 * hMean - 63.0));
  // Peaks at 30 for a mean hue of 275 and fades quickly on both sides, so the rotation term rt
  // matters only for blues.
  const double dTheta = 30.0 * exp(-pow((hMean - 275.0) / 25.0, 2.0));
  const double cpMean7 = pow(cpMean, 7.0);
  const double rc = 2.0 * sqrt(cpMean7 / (cpMean7 + pow(25.0, 7.0)));
  const double l50 = (lMean - 50.0) * (lMean - 50.0);
  const double sl = 1.0 + 0.015 * l50 / sqrt(20.0 + l50);
  const double sc = 1.0 + 0.045 * cpMean;
  const double sh = 1.0 + 0.015 * cpMean * t;
  const double rt = -sin(Radians(2.0 * dTheta)) * rc;
  const double tl = dL / sl;
  const double tc = dC / sc;
  const double th = dH / sh;
  return sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

double AngularErrorDegrees(const double a[3], const double b[3]) {
  const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const double na = sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double nb = sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  // A zero vector has no direction; the error is then given as 0.
  if (na == 0.0 || nb == 0.0) return 0.0;
  double c = dot / (na * nb);
  // Rounding can push the cosine of parallel vectors just past 1, where acos() returns NaN.
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  return Degrees(acos(c));
}

}  // namespace awbsim
