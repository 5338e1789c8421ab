// An 8-bit RGB picture of the simulator's panels, written as PNG with libpng.
#ifndef TOOLS_AWB_SIM_PNG_IMAGE_H
#define TOOLS_AWB_SIM_PNG_IMAGE_H

#include <stdint.h>

#include <vector>

namespace awbsim {

struct Image {
  int width;
  int height;
  std::vector<uint8_t> rgb;  // width * height * 3, row-major
};

Image MakeImage(int width, int height);
// Paints a rectangle with a display-linear sRGB colour (clipped, gamma-encoded).
void FillLinear(Image* image, int x, int y, int w, int h, const double rgb[3]);
// False (with errno set by the failing call) when the file cannot be written.
bool WritePng(const char* path, const Image& image);

}  // namespace awbsim

#endif
