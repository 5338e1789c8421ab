// What awb-sim prints and draws for one run (a scene under a light).
#ifndef TOOLS_AWB_SIM_REPORT_H
#define TOOLS_AWB_SIM_REPORT_H

#include "evaluation.h"
#include "png_image.h"

namespace awbsim {

// `what` names the run: "live", "still" or "flash".
void PrintRun(const char* what, const Scene& scene, const SimLight& light, double bv,
              const FrameResult& r, const Score& s);

constexpr int kBlockPixels = 12;
constexpr int kPanel = kGrid * kBlockPixels;
constexpr int kGap = 8;
constexpr int kRowWidth = 3 * kPanel + 2 * kGap;

// Row `row` of the picture: the frame before white balance, after it, and after the matrix.
void DrawRun(Image* image, int row, const Frame& frame, const FrameResult& r);

}  // namespace awbsim

#endif
