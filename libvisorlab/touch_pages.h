// The two-page touch delta and absolute-value replies.
#ifndef VISORLAB_TOUCH_PAGES_H
#define VISORLAB_TOUCH_PAGES_H

#include <stdint.h>

#include "reply_decode.h"

enum TouchPage {
  kTouchFirstPage = 1,   // values 0..29 stored; the second page is still to come
  kTouchSecondPage = 2,  // values 30..48 stored; all 49 are complete
};

// Stores the page at b (byte 3 = 1 for the first page) into values, logging
// each value under bufferName. The report must hold ReportMinimumSize bytes.
int DecodeTouchPage(const uint8_t* b, int16_t values[kTouchBufferSize], const char* bufferName);

#endif
