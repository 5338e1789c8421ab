// PNG output of the simulator's before / after pictures.
#include "png_image.h"

#include <math.h>
#include <png.h>
#include <stdio.h>

namespace awbsim {
namespace {

// Holds the panels as 8-bit sRGB in memory and writes them out through libpng. FillLinear clips
// and encodes a linear colour once per rectangle, with 0.2 becoming 124, then copies the bytes to
// its pixels. WritePng owns the file and the libpng structures, while WriteRows makes the calls
// that may jump.
uint8_t Encode(double linear) {
  const double v = fmin(fmax(linear, 0.0), 1.0);
  const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * pow(v, 1.0 / 2.4) - 0.055;
  return static_cast<uint8_t>(lround(s * 255.0));
}

}  // namespace

Image MakeImage(int width, int height) {
  // Zero bytes are black, which is what gaps between panels show.
  return Image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 0)};
}

void FillLinear(Image* image, int x, int y, int w, int h, const double rgb[3]) {
  const uint8_t px[3] = {Encode(rgb[0]), Encode(rgb[1]), Encode(rgb[2])};
  // Clips at the right and bottom edges; x and y must not be negative.
  for (int r = y; r < y + h && r < image->height; ++r) {
    for (int c = x; c < x + w && c < image->width; ++c) {
      uint8_t* p = &image->rgb[(static_cast<size_t>(r) * image->width + c) * 3];
      p[0] = px[0];
      p[1] = px[1];
      p[2] = px[2];
    }
  }
}

namespace {

// Writes the rows; libpng reports a failure by jumping back here.
bool WriteRows(png_structp png, png_infop info, FILE* f, const Image& image) {
  // Has to be set before the calls below, and this function must still be active when libpng
  // jumps.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  for (int r = 0; r < image.height; ++r) {
    png_write_row(png, &image.rgb[static_cast<size_t>(r) * image.width * 3]);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const char* path, const Image& image) {
  FILE* f = fopen(path, "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool ok = info != nullptr && WriteRows(png, info, f, image);
  png_destroy_write_struct(&png, &info);
  // Closing comes first in the condition, so the file is closed even after a failure, and an error
  // in flushing it counts too.
  return fclose(f) == 0 && ok;
}

}  // namespace awbsim
