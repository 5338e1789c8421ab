#ifndef LIBIRHAL_IR_INTERNAL_H
#define LIBIRHAL_IR_INTERNAL_H

// Pieces of the infrared module shared between its sources; none leave the plug-in.

#define LOG_TAG "ConsumerIrHal"

#include <log/log.h>
#include <stddef.h>

#include <atomic>

#include "hardware/consumerir.h"
#include "vtx/export.h"

extern "C" VTX_EXPORT const char* const FPGA_IR_PATH;

namespace irhal {

// Set by every open and read by every transmit, from any thread.
extern std::atomic<int> g_transmitter_type;

// The driver takes one line of text per write, so the whole request must fit.
constexpr size_t kPatternTextSize = 4096;

int GetNumCarrierFreqs(consumerir_device_t* dev);
int GetCarrierFreqs(consumerir_device_t* dev, size_t len, consumerir_freq_range_t* ranges);
int Transmit(consumerir_device_t* dev, int carrier_freq, const int pattern[], int pattern_len);

// Length of the text "carrier,d1,d2,...,dn" written to text, or -E2BIG when it
// and its terminator do not fit in size bytes. text stays terminated either way.
int FormatPatternText(int carrier_freq, const int pattern[], int pattern_len, char* text,
                      size_t size);

// The driver file opened for writing, or a negative errno once retrying is over.
int OpenDriverFileWithRetry();
// 0 when the write succeeded (a short count is logged), else a negative errno.
int WriteDriverFile(int fd, const char* text, size_t length);

}  // namespace irhal

#endif
