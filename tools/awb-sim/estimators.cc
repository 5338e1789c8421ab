// Grey world and shades of grey: the colour of the light as a p-norm mean of the blocks.
#include "estimators.h"

#include <math.h>

namespace awbsim {

void MinkowskiIlluminant(const AwbBlockStat* blocks, int count, double p, double out[3]) {
  double sum[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < count; ++i) {
    const int32_t v[3] = {blocks[i].r >> 16, blocks[i].g >> 16, blocks[i].b >> 16};
    for (int c = 0; c < 3; ++c) sum[c] += pow(static_cast<double>(v[c] > 0 ? v[c] : 0), p);
  }
  for (int c = 0; c < 3; ++c) out[c] = count > 0 ? pow(sum[c] / count, 1.0 / p) : 0.0;
}

}  // namespace awbsim
