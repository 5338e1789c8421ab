// The validity of the last run.
#include "awb_validity.h"

namespace {

int gValidity;

}  // namespace

void AwbSetValidity(int value) { gValidity = value; }

AWB_API int QmAwbValidityCheck(void) { return gValidity != 0 ? 1 : 0; }

AWB_API int QmAwbGetValidity(void) { return QmAwbValidityCheck(); }
