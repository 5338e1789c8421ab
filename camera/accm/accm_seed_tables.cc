// Colour-matrix seed tables of the modelled camera: generated, do not edit.
// Regenerate: tools/camera-model/gen_accm_seed.py > camera/accm/accm_seed_tables.cc
// Sensor bands (centre, width nm): 596.3, 23.3, 546.8, 21.5, 479.1, 54.2; dim strength 0.588 (fit residual 0.0977);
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
         {43509, 21929, 98,
          2538, 62392, 606,
          -385, 19780, 46141},
         // bright
         {35861, 29406, 269,
          3398, 61304, 834,
          153, 27021, 38362}},
        // entry 1: grey of the 5615 K reference light
        {-14694, 216268, 281804,
         // dim
         {43929, 21368, 239,
          2796, 62286, 454,
          -506, 22314, 43728},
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
         {45267, 19554, 715,
          3980, 61660, -104,
          -9, 29092, 36453},
         // bright
         {38136, 26654, 746,
          5379, 60256, -99,
          1265, 36486, 27785}},
        // entry 4: grey of the 2665 K reference light
        {23316, -104857, -6553,
         // dim
         {45949, 18590, 997,
          4596, 61353, -413,
          654, 33282, 31600},
         // bright
         {39037, 25546, 953,
          6226, 59759, -449,
          2306, 40155, 23075}},
        // entry 5: grey of the 2331 K reference light
        {32491, -104857, -6553,
         // dim
         {46450, 17871, 1215,
          5079, 61106, -649,
          1461, 36089, 27986},
         // bright
         {39707, 24716, 1113,
          6885, 59343, -692,
          3380, 42365, 19791}},
        // entry 6: grey of the 2041 K reference light
        {42977, -104857, -6553,
         // dim
         {46996, 17073, 1467,
          5642, 60806, -912,
          2700, 38770, 24066},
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
         {45698, 19775, 63,
          2289, 62704, 543,
          -469, 17747, 48258},
         // bright
         {38248, 27081, 207,
          3131, 61644, 761,
          -56, 24738, 40854}},
        // entry 1: grey of the 5615 K reference light
        {-14694, 216268, 281804,
         // dim
         {46085, 19247, 204,
          2521, 62607, 408,
          -612, 20145, 46003},
         // bright
         {38740, 26463, 333,
          3456, 61514, 566,
          -100, 27481, 38155}},
        // entry 2: grey of the 4017 K reference light
        {0, 216268, 281804,
         // dim
         {46786, 18285, 465,
          3152, 62258, 126,
          -426, 23167, 42795},
         // bright
         {39681, 25295, 560,
          4337, 61014, 185,
          375, 30701, 34460}},
        // entry 3: grey of the 3278 K reference light
        {10864, 216268, 281804,
         // dim
         {47301, 17546, 689,
          3581, 62057, -102,
          -264, 26740, 39060},
         // bright
         {40365, 24424, 747,
          4942, 60697, -103,
          805, 34312, 30419}},
        // entry 4: grey of the 2665 K reference light
        {23316, -104857, -6553,
         // dim
         {47921, 16636, 979,
          4132, 61799, -395,
          290, 30953, 34293},
         // bright
         {41197, 23356, 983,
          5716, 60262, -442,
          1731, 38206, 25599}},
        // entry 5: grey of the 2331 K reference light
        {32491, -104857, -6553,
         // dim
         {48374, 15954, 1208,
          4564, 61595, -623,
          1008, 33858, 30670},
         // bright
         {41815, 22558, 1163,
          6320, 59901, -685,
          2730, 40636, 22170}},
        // entry 6: grey of the 2041 K reference light
        {42977, -104857, -6553,
         // dim
         {48864, 15197, 1475,
          5071, 61351, -886,
          2153, 36717, 26666},
         // bright
         {42496, 21670, 1370,
          7021, 59460, -945,
          4159, 42779, 18598}},
        {0, 0, 0, {0}, {0}},  // unused
    },
};

}  // extern "C"
