// Feeds random frames through the colour-matrix library: the inputs of every
// setter, and now and then a seed table of random words (any count, singular or
// near-singular matrices). Every frame must end with a whole matrix: either a
// fresh one whose rows sum to 1.0 before the chroma and dark steps, or the
// previous one kept.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>

#include "accm_api.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  int32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      v = v << 8 | (n > 0 ? *p : 0u);
      if (n > 0) ++p, --n;
    }
    return static_cast<int32_t>(v);
  }
};

// Near-singular seeds: small perturbations of rank-deficient matrices.
void NearSingular(int32_t* m, Reader* in) {
  const int32_t base[9] = {0x10000, 0, 0, 0x10000, 0, 0, 0, 0, 0x10000};
  for (int i = 0; i < 9; ++i) m[i] = base[i] + (in->Word() % 5);
}

void RandomTable(AccmSeedTable* t, Reader* in) {
  t->count = in->Word() % 12;
  for (int32_t& g : t->referenceGain) g = in->Word();
  for (AccmSeedEntry& e : t->entry) {
    e.axis = in->Word();
    e.bvLow = in->Word();
    e.bvHigh = in->Word();
    if (in->Word() & 1) {
      NearSingular(e.dim, in);
      NearSingular(e.bright, in);
    } else {
      for (int32_t& v : e.dim) v = in->Word();
      for (int32_t& v : e.bright) v = in->Word();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  static AccmWorkData work;
  std::unique_ptr<AccmSeedTable> table(new AccmSeedTable());
  if (QmAccmCreate(&work, sizeof work, in.Word() & 1) != 1) __builtin_trap();
  if (in.Word() & 1) {
    RandomTable(table.get(), &in);
    QmAccmInitialize(table.get());
  }
  for (int frame = 0; frame < 4 && in.n > 0; ++frame) {
    const AwbGain gain = {in.Word(), in.Word(), in.Word()};
    const int32_t bv = in.Word();
    const int32_t chroma = in.Word();
    // Half the frames without the chroma and dark steps, whose rows must sum to 1.0.
    const bool plain = chroma & 1;
    QmAccmSetInputAll(&gain, in.Word(), in.Word(), in.Word(), plain ? (bv & 0x7FFFFFFF) : bv,
                      plain ? 0x10000 : chroma);
    int32_t before[9], ccm[9], stored[9];
    QmAccmGetCCM(before);
    if (QmAccmCalcCCM(ccm) != 1) __builtin_trap();
    QmAccmGetCCM(stored);
    if (memcmp(ccm, stored, sizeof ccm) != 0) __builtin_trap();
    if (plain && work.bv >= 0 && memcmp(ccm, before, sizeof ccm) != 0) {
      for (int r = 0; r < 3; ++r) {
        const uint32_t sum = static_cast<uint32_t>(ccm[3 * r]) + static_cast<uint32_t>(ccm[3 * r + 1]) +
                             static_cast<uint32_t>(ccm[3 * r + 2]);
        if (sum != 0x10000u) __builtin_trap();
      }
    }
    QmAccmFixSqrt(in.Word());
  }
  return 0;
}
