// Colour-matrix seed tables of the modelled camera: generated, do not edit.
// Regenerate: tools/camera-model/gen_accm_seed.py > camera/accm/accm_seed_tables.cc
// Sensor bands (centre, width nm): 599.5, 36.7, 543.6, 28.1, 473.7, 58.2; dim strength 0.577 (fit residual 0.0165);
// still entry 2's dim matrix is the tuning's own, the rest come from the model.
#include "accm_api.h"

extern "C" {

// Still capture: matrices at full strength.
const AccmSeedTable gstAccmSeedTable = {
    7,  // entries
    {45668, 65536, 42114},  // reference inverse gains R, G, B
    {
        // entry 0: grey of the 7050 K reference light
        {-23869, 216268, 281804,
         // dim
         {40566, 24801, 169,
          2636, 59879, 3021,
          17, 18446, 47073},
         // bright
         {32447, 32003, 1086,
          3398, 58004, 4134,
          601, 25214, 39721}},
        // entry 1: grey of the 5615 K reference light
        {-14694, 216268, 281804,
         // dim
         {41407, 23766, 363,
          3030, 59771, 2735,
          -119, 21075, 44580},
         // bright
         {33430, 30934, 1172,
          3929, 57943, 3664,
          617, 28106, 36813}},
        // entry 2: grey of the 3981 K reference light
        {0, 216268, 281804,
         // dim
         {44630, 20643, 263,
          7929, 58327, -720,
          1769, 23527, 40240},
         // bright
         {35488, 28696, 1352,
          5338, 57403, 2795,
          1297, 31434, 32805}},
        // entry 3: grey of the 3261 K reference light
        {10864, 216268, 281804,
         // dim
         {44192, 20297, 1047,
          4771, 59033, 1732,
          360, 28190, 36986},
         // bright
         {36850, 27167, 1519,
          6315, 57015, 2206,
          1895, 35076, 28565}},
        // entry 4: grey of the 2664 K reference light
        {23316, -104857, -6553,
         // dim
         {45468, 18629, 1439,
          5671, 58626, 1239,
          1003, 32591, 31942},
         // bright
         {38461, 25325, 1750,
          7568, 56411, 1557,
          3049, 38844, 23643}},
        // entry 5: grey of the 2340 K reference light
        {32491, -104857, -6553,
         // dim
         {46367, 17426, 1743,
          6373, 58288, 875,
          1788, 35540, 28208},
         // bright
         {39620, 23977, 1939,
          8546, 55869, 1121,
          4217, 41079, 20240}},
        // entry 6: grey of the 2057 K reference light
        {42977, -104857, -6553,
         // dim
         {47315, 16133, 2088,
          7187, 57870, 479,
          2990, 38364, 24182},
         // bright
         {40867, 22506, 2163,
          9675, 55178, 683,
          5818, 42935, 16783}},
        {0, 0, 0, {0}, {0}},  // unused
    },
};

// Movie: the still matrices desaturated to 0.85.
const AccmSeedTable gstAccmSeedTableMovie = {
    7,  // entries
    {45668, 65536, 42114},  // reference inverse gains R, G, B
    {
        // entry 0: grey of the 7050 K reference light
        {-23869, 216268, 281804,
         // dim
         {42880, 22661, -5,
          2409, 60409, 2718,
          -89, 16596, 49029},
         // bright
         {34853, 29922, 761,
          3178, 58562, 3796,
          393, 23161, 41982}},
        // entry 1: grey of the 5615 K reference light
        {-14694, 216268, 281804,
         // dim
         {43668, 21666, 202,
          2765, 60297, 2474,
          -252, 19088, 46700},
         // bright
         {35800, 28844, 892,
          3668, 58482, 3386,
          354, 26013, 39169}},
        // entry 2: grey of the 3981 K reference light
        {0, 216268, 281804,
         // dim
         {45231, 19703, 602,
          3696, 59888, 1952,
          -83, 22264, 43355},
         // bright
         {37756, 26629, 1151,
          4964, 57969, 2603,
          895, 29386, 35255}},
        // entry 3: grey of the 3261 K reference light
        {10864, 216268, 281804,
         // dim
         {46251, 18362, 923,
          4330, 59616, 1590,
          46, 26029, 39461},
         // bright
         {39045, 25118, 1373,
          5858, 57608, 2070,
          1371, 33147, 31018}},
        // entry 4: grey of the 2664 K reference light
        {23316, -104857, -6553,
         // dim
         {47425, 16773, 1338,
          5135, 59259, 1142,
          554, 30476, 34506},
         // bright
         {40558, 23313, 1665,
          7004, 57066, 1466,
          2370, 37172, 25994}},
        // entry 5: grey of the 2340 K reference light
        {32491, -104857, -6553,
         // dim
         {48249, 15626, 1661,
          5762, 58971, 803,
          1227, 33546, 30763},
         // bright
         {41641, 22000, 1895,
          7897, 56589, 1050,
          3428, 39657, 22451}},
        // entry 6: grey of the 2057 K reference light
        {42977, -104857, -6553,
         // dim
         {49113, 14394, 2029,
          6491, 58622, 423,
          2302, 36580, 26654},
         // bright
         {42800, 20577, 2159,
          8931, 55984, 621,
          4919, 41826, 18791}},
        {0, 0, 0, {0}, {0}},  // unused
    },
};

}  // extern "C"
