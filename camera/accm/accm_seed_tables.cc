// Colour-matrix seed tables of the modelled camera: generated, do not edit.
// Regenerate: tools/camera-model/gen_accm_seed.py > camera/accm/accm_seed_tables.cc
// Camera b's sensor bands (centre, width nm): 602.0, 22.6, 557.2, 26.0, 475.9, 54.5; dim strength 0.691 (fit residual 0.0211);
// still entry 2's dim matrix is the tuning's own, the rest come from the model.
#include "accm_api.h"

extern "C" {

// Still capture: matrices at full strength.
const AccmSeedTable gstAccmSeedTable = {
    7,  // entries
    {45668, 65536, 42114},  // reference inverse gains R, G, B
    {
        // entry 0: the 7500 K reference light
        {-23869, 216268, 281804,
         // dim
         {44017, 20494, 1025,
          8031, 57472, 33,
          -913, 20863, 45586},
         // bright
         {39562, 24824, 1150,
          9667, 55770, 99,
          190, 25215, 40131}},
        // entry 1: the 6375 K reference light
        {-14694, 216268, 281804,
         // dim
         {44244, 20185, 1107,
          8343, 57270, -77,
          -1079, 22562, 44053},
         // bright
         {39840, 24479, 1217,
          10045, 55519, -28,
          151, 26975, 38410}},
        // entry 2: the 4975 K reference light
        {0, 216268, 281804,
         // dim
         {44630, 20643, 263,
          7929, 58327, -720,
          1769, 23527, 40240},
         // bright
         {40397, 23799, 1340,
          11081, 54700, -245,
          474, 28454, 36608}},
        // entry 3: the 4000 K reference light
        {10864, 216268, 281804,
         // dim
         {45104, 19010, 1422,
          9965, 56054, -483,
          -1164, 27639, 39061},
         // bright
         {40954, 23105, 1477,
          11973, 54024, -461,
          650, 31884, 33002}},
        // entry 4: the 3309 K reference light
        {23316, -104857, -6553,
         // dim
         {45567, 18361, 1608,
          10782, 55445, -691,
          -1161, 31297, 35400},
         // bright
         {41541, 22372, 1623,
          12943, 53257, -664,
          1056, 35245, 29235}},
        // entry 5: the 2800 K reference light
        {32491, -104857, -6553,
         // dim
         {46043, 17688, 1805,
          11660, 54770, -894,
          -922, 34901, 31557},
         // bright
         {42145, 21611, 1780,
          13976, 52406, -846,
          1737, 38353, 25446}},
        // entry 6: the 2300 K reference light
        {42977, -104857, -6553,
         // dim
         {46688, 16763, 2085,
          12926, 53760, -1150,
          -132, 39360, 26308},
         // bright
         {42974, 20563, 1999,
          15451, 51136, -1051,
          3138, 41868, 20530}},
        {0, 0, 0, {0}, {0}},  // unused
    },
};

// Movie: the still matrices desaturated to 0.85.
const AccmSeedTable gstAccmSeedTableMovie = {
    7,  // entries
    {45668, 65536, 42114},  // reference inverse gains R, G, B
    {
        // entry 0: the 7500 K reference light
        {-23869, 216268, 281804,
         // dim
         {45939, 18637, 960,
          7322, 58203, 11,
          -1222, 18990, 47768},
         // bright
         {41523, 22914, 1099,
          8948, 56521, 67,
          -365, 23298, 42603}},
        // entry 1: the 6375 K reference light
        {-14694, 216268, 281804,
         // dim
         {46145, 18346, 1045,
          7606, 58021, -91,
          -1428, 20625, 46339},
         // bright
         {41778, 22583, 1175,
          9298, 56291, -53,
          -465, 25046, 40955}},
        // entry 2: the 4975 K reference light
        {0, 216268, 281804,
         // dim
         {46511, 17832, 1193,
          8407, 57406, -277,
          -1431, 22151, 44816},
         // bright
         {42271, 21956, 1309,
          10263, 55535, -262,
          -257, 26573, 39220}},
        // entry 3: the 4000 K reference light
        {10864, 216268, 281804,
         // dim
         {46908, 17256, 1372,
          9090, 56924, -478,
          -1719, 25638, 41617},
         // bright
         {42775, 21298, 1463,
          11093, 54919, -476,
          -240, 30085, 35691}},
        // entry 4: the 3309 K reference light
        {23316, -104857, -6553,
         // dim
         {47324, 16644, 1568,
          9839, 56383, -686,
          -1869, 29325, 38080},
         // bright
         {43305, 20602, 1629,
          11997, 54222, -683,
          -17, 33614, 31939}},
        // entry 5: the 2800 K reference light
        {32491, -104857, -6553,
         // dim
         {47750, 16008, 1778,
          10644, 55785, -893,
          -1813, 33049, 34300},
         // bright
         {43850, 19881, 1805,
          12964, 53448, -876,
          468, 36975, 28093}},
        // entry 6: the 2300 K reference light
        {42977, -104857, -6553,
         // dim
         {48326, 15129, 2081,
          11811, 54892, -1167,
          -1298, 37814, 29020},
         // bright
         {44594, 18890, 2052,
          14350, 52290, -1104,
          1608, 40939, 22989}},
        {0, 0, 0, {0}, {0}},  // unused
    },
};

}  // extern "C"
