// Colour-matrix seed tables of the modelled camera: generated, do not edit.
// Regenerate: tools/camera-model/gen_accm_seed.py > camera/accm/accm_seed_tables.cc
// Sensor bands (centre, width nm): 596.3, 23.3, 546.8, 21.5, 479.1, 54.2; dim strength 0.631 (fit residual 0.0172);
// still entry 2's dim matrix is the tuning's own, the rest come from the model.
#include "accm_api.h"

extern "C" {

// Still capture: matrices at full strength.
const AccmSeedTable gstAccmSeedTable = {
    7,  // entries
    {45668, 65536, 42114},  // reference inverse gains R, G, B
    {
        // entry 0: grey of the 7062 K reference light
        {-23869, 216268, 281804,
         // dim
         {42529, 22892, 115,
          2649, 62252, 635,
          -337, 20697, 45176},
         // bright
         {35861, 29406, 269,
          3398, 61304, 834,
          153, 27021, 38362}},
        // entry 1: grey of the 5615 K reference light
        {-14694, 216268, 281804,
         // dim
         {42963, 22318, 255,
          2920, 62142, 474,
          -447, 23283, 42700},
         // bright
         {36383, 28772, 381,
          3754, 61165, 617,
          156, 29802, 35578}},
        // entry 2: grey of the 4017 K reference light
        {0, 216268, 281804,
         // dim
         {44630, 20643, 263,
          7929, 58327, -720,
          1769, 23527, 40240},
         // bright
         {37399, 27555, 582,
          4717, 60614, 205,
          741, 32980, 31815}},
        // entry 3: grey of the 3278 K reference light
        {10864, 216268, 281804,
         // dim
         {44354, 20456, 726,
          4159, 61481, -104,
          120, 30110, 35306},
         // bright
         {38136, 26654, 746,
          5379, 60256, -99,
          1265, 36486, 27785}},
        // entry 4: grey of the 2665 K reference light
        {23316, -104857, -6553,
         // dim
         {45065, 19471, 1000,
          4804, 61152, -420,
          834, 34269, 30433},
         // bright
         {39037, 25546, 953,
          6226, 59759, -449,
          2306, 40155, 23075}},
        // entry 5: grey of the 2331 K reference light
        {32491, -104857, -6553,
         // dim
         {45587, 18736, 1213,
          5310, 60884, -658,
          1678, 37020, 26838},
         // bright
         {39707, 24716, 1113,
          6885, 59343, -692,
          3380, 42365, 19791}},
        // entry 6: grey of the 2041 K reference light
        {42977, -104857, -6553,
         // dim
         {46158, 17921, 1457,
          5899, 60559, -922,
          2958, 39611, 22967},
         // bright
         {40451, 23791, 1294,
          7649, 58835, -948,
          4877, 44232, 16427}},
        {0, 0, 0, {0}, {0}},  // unused
    },
};

// Movie: the still matrices desaturated to 0.85.
const AccmSeedTable gstAccmSeedTableMovie = {
    7,  // entries
    {45668, 65536, 42114},  // reference inverse gains R, G, B
    {
        // entry 0: grey of the 7062 K reference light
        {-23869, 216268, 281804,
         // dim
         {44760, 20699, 77,
          2396, 62570, 570,
          -436, 18616, 47356},
         // bright
         {38248, 27081, 207,
          3131, 61644, 761,
          -56, 24738, 40854}},
        // entry 1: grey of the 5615 K reference light
        {-14694, 216268, 281804,
         // dim
         {45162, 20156, 218,
          2639, 62469, 428,
          -571, 21076, 45031},
         // bright
         {38740, 26463, 333,
          3456, 61514, 566,
          -100, 27481, 38155}},
        // entry 2: grey of the 4017 K reference light
        {0, 216268, 281804,
         // dim
         {45892, 19163, 481,
          3301, 62102, 133,
          -354, 24151, 41739},
         // bright
         {39681, 25295, 560,
          4337, 61014, 185,
          375, 30701, 34460}},
        // entry 3: grey of the 3278 K reference light
        {10864, 216268, 281804,
         // dim
         {46430, 18405, 701,
          3752, 61887, -103,
          -161, 27761, 37936},
         // bright
         {40365, 24424, 747,
          4942, 60697, -103,
          805, 34312, 30419}},
        // entry 4: grey of the 2665 K reference light
        {23316, -104857, -6553,
         // dim
         {47077, 17471, 988,
          4330, 61609, -403,
          439, 31972, 33125},
         // bright
         {41197, 23356, 983,
          5716, 60262, -442,
          1731, 38206, 25599}},
        // entry 5: grey of the 2331 K reference light
        {32491, -104857, -6553,
         // dim
         {47550, 16773, 1213,
          4785, 61386, -635,
          1196, 34840, 29500},
         // bright
         {41815, 22558, 1163,
          6320, 59901, -685,
          2730, 40636, 22170}},
        // entry 6: grey of the 2041 K reference light
        {42977, -104857, -6553,
         // dim
         {48064, 15998, 1474,
          5316, 61119, -899,
          2382, 37627, 25527},
         // bright
         {42496, 21670, 1370,
          7021, 59460, -945,
          4159, 42779, 18598}},
        {0, 0, 0, {0}, {0}},  // unused
    },
};

}  // extern "C"
