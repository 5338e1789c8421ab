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
        {-23869, 216269, 281805,
         // dim
         {43510, 21930, 96,
          2538, 62392, 606,
          -385, 19781, 46140},
         // bright
         {35862, 29406, 268,
          3398, 61305, 833,
          154, 27022, 38360}},
        // entry 1: grey of the 5615 K reference light
        {-14694, 216269, 281805,
         // dim
         {43930, 21369, 237,
          2797, 62286, 453,
          -506, 22315, 43727},
         // bright
         {36383, 28772, 381,
          3755, 61166, 615,
          156, 29803, 35577}},
        // entry 2: grey of the 4017 K reference light
        {0, 216269, 281805,
         // dim
         {44630, 20644, 262,
          7930, 58327, -721,
          1769, 23527, 40240},
         // bright
         {37400, 27555, 581,
          4718, 60614, 204,
          741, 32980, 31815}},
        // entry 3: grey of the 3278 K reference light
        {10864, 216269, 281805,
         // dim
         {45267, 19554, 715,
          3981, 61660, -105,
          -10, 29093, 36453},
         // bright
         {38137, 26654, 745,
          5379, 60257, -100,
          1266, 36487, 27783}},
        // entry 4: grey of the 2665 K reference light
        {23316, -104858, -6554,
         // dim
         {45950, 18591, 995,
          4596, 61354, -414,
          654, 33282, 31600},
         // bright
         {39037, 25547, 952,
          6226, 59759, -449,
          2306, 40156, 23074}},
        // entry 5: grey of the 2331 K reference light
        {32491, -104858, -6554,
         // dim
         {46451, 17871, 1214,
          5079, 61106, -649,
          1461, 36090, 27985},
         // bright
         {39708, 24717, 1111,
          6886, 59343, -693,
          3381, 42365, 19790}},
        // entry 6: grey of the 2041 K reference light
        {42977, -104858, -6554,
         // dim
         {46997, 17074, 1465,
          5643, 60807, -914,
          2701, 38770, 24065},
         // bright
         {40451, 23791, 1294,
          7649, 58835, -948,
          4877, 44233, 16426}},
        {0, 0, 0, {0}, {0}},  // unused
    },
};

// Movie: the still matrices desaturated to 0.85.
const AccmSeedTable gstAccmSeedTableMovie = {
    7,  // entries
    {45668, 65536, 42114},  // reference inverse gains R, G, B
    {
        // entry 0: grey of the 7062 K reference light
        {-23869, 216269, 281805,
         // dim
         {45699, 19776, 61,
          2290, 62704, 542,
          -469, 17747, 48258},
         // bright
         {38249, 27082, 205,
          3131, 61644, 761,
          -57, 24738, 40855}},
        // entry 1: grey of the 5615 K reference light
        {-14694, 216269, 281805,
         // dim
         {46086, 19248, 202,
          2521, 62608, 407,
          -612, 20145, 46003},
         // bright
         {38741, 26463, 332,
          3457, 61515, 564,
          -100, 27482, 38154}},
        // entry 2: grey of the 4017 K reference light
        {0, 216269, 281805,
         // dim
         {46786, 18285, 465,
          3152, 62258, 126,
          -427, 23168, 42795},
         // bright
         {39681, 25295, 560,
          4338, 61014, 184,
          375, 30701, 34460}},
        // entry 3: grey of the 3278 K reference light
        {10864, 216269, 281805,
         // dim
         {47302, 17547, 687,
          3581, 62057, -102,
          -265, 26741, 39060},
         // bright
         {40365, 24425, 746,
          4942, 60697, -103,
          806, 34312, 30418}},
        // entry 4: grey of the 2665 K reference light
        {23316, -104858, -6554,
         // dim
         {47922, 16636, 978,
          4132, 61800, -396,
          290, 30954, 34292},
         // bright
         {41198, 23356, 982,
          5716, 60262, -442,
          1732, 38207, 25597}},
        // entry 5: grey of the 2331 K reference light
        {32491, -104858, -6554,
         // dim
         {48374, 15955, 1207,
          4565, 61595, -624,
          1009, 33858, 30669},
         // bright
         {41815, 22558, 1163,
          6321, 59901, -686,
          2730, 40637, 22169}},
        // entry 6: grey of the 2041 K reference light
        {42977, -104858, -6554,
         // dim
         {48865, 15198, 1473,
          5071, 61351, -886,
          2153, 36717, 26666},
         // bright
         {42496, 21671, 1369,
          7022, 59461, -947,
          4159, 42780, 18597}},
        {0, 0, 0, {0}, {0}},  // unused
    },
};

}  // extern "C"
