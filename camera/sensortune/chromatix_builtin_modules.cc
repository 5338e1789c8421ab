// The two exported sub-module blocks: the built-in set of six records (payloads
// zero, our own placeholder tuning) and the buffer the sub-module file fills.

#include "chromatix_layout.h"

using sensortune::ChromatixSubModuleBlock;

extern "C" {

alignas(8) ChromatixSubModuleBlock chromatix_imx240_hfr_1080p_b_parms = {
    {772, 1},
    6,
    {
        {27, "sample chromatix module header : abf3", 0, {}},
        {8, "sample chromatix module header : gamma", 0, {}},
        {21, "sample chromatix module header : cds", 0, {}},
        {9, "sample chromatix module header : colorconv", 0, {}},
        {10, "sample chromatix module header : CS MCE", 0, {}},
        {15, "sample chromatix module header : afd", 0, {}},
    },
};

alignas(8) ChromatixSubModuleBlock chromatix_imx240_sub_parms_d;
}
