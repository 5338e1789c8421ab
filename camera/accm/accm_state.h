// The library's one instance: the caller's work data and the seed table in use.
#ifndef CAMERA_ACCM_ACCM_STATE_H
#define CAMERA_ACCM_ACCM_STATE_H

#include "accm_records.h"

extern AccmWorkData* gpstAccmWorkData;
extern const AccmSeedTable* gstAccmSeedTbl;

#endif
