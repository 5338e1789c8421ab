/*
 * Folds the reports into one running 32-bit hash, byte by byte, so the result depends on their
 * order as well as on their values.
 */
#include "replay_digest.h"

#include <string.h>

namespace {

void add_word(uint32_t* h, uint32_t word) {
  // Shifts take the low byte first, whatever the machine's byte order.
  for (int i = 0; i < 4; ++i) {
    *h ^= (word >> (8 * i)) & 0xFF;
    *h *= 16777619u;
  }
}

void add_float(uint32_t* h, float v) {
  uint32_t bits;
  memcpy(&bits, &v, sizeof(bits));
  add_word(h, bits);
}

}  // namespace

uint32_t report_digest(const std::vector<replay_report>& reports) {
  uint32_t h = 2166136261u;
  for (const replay_report& p : reports) {
    // Cut to 32 bits so that 32-bit and 64-bit targets hash the same number of bytes.
    add_word(&h, static_cast<uint32_t>(p.index));
    add_word(&h, static_cast<uint32_t>(p.ready));
    add_float(&h, p.hr);
    add_float(&h, p.spo2);
    add_float(&h, p.sq);
    add_word(&h, static_cast<uint32_t>(p.interval));
  }
  return h;
}
