// Colour-matrix seed tables of the modelled camera: generated, do not edit.
// Regenerate: tools/camera-model/gen_accm_seed.py > camera/accm/accm_seed_tables.cc
// Sensor bands (centre, width nm): 598.6, 23.4, 554.7, 22.0, 473.8, 51.6; dim strength 0.663 (fit residual 0.0637);
// still entry 2's dim matrix is the tuning's own, the rest come from the model.
#include "accm_api.h"

extern "C" {

// Still capture: matrices at full strength.
const AccmSeedTable gstAccmSeedTable = {
    7,  // entries
    {45668, 65536, 42114},  // reference inverse gains R, G, B
    {
        // entry 0: grey of the 6907 K reference light
        {-23869, 216269, 281805,
         // dim
         {42585, 22323, 628,
          6355, 59820, -639,
          -1115, 19911, 46740},
         // bright
         {37303, 27647, 586,
          7847, 58467, -778,
          -197, 25049, 40684}},
        // entry 1: grey of the 5615 K reference light
        {-14694, 216269, 281805,
         // dim
         {42988, 21802, 746,
          6659, 59633, -756,
          -1387, 22287, 44636},
         // bright
         {37773, 27070, 693,
          8234, 58204, -902,
          -319, 27585, 38270}},
        // entry 2: grey of the 4080 K reference light
        {0, 216269, 281805,
         // dim
         {44630, 20644, 262,
          7930, 58327, -721,
          1769, 23527, 40240},
         // bright
         {38691, 25960, 885,
          9369, 57323, -1156,
          -32, 30513, 35055}},
        // entry 3: grey of the 3332 K reference light
        {10864, 216269, 281805,
         // dim
         {44301, 20084, 1151,
          8178, 58547, -1189,
          -1593, 28982, 38147},
         // bright
         {39392, 25096, 1048,
          10126, 56748, -1338,
          162, 34170, 31204}},
        // entry 4: grey of the 2683 K reference light
        {23316, -104858, -6554,
         // dim
         {45041, 19086, 1409,
          8992, 57979, -1435,
          -1486, 33679, 33343},
         // bright
         {40294, 23976, 1266,
          11141, 55944, -1549,
          768, 38422, 26346}},
        // entry 5: grey of the 2319 K reference light
        {32491, -104858, -6554,
         // dim
         {45616, 18300, 1620,
          9661, 57499, -1624,
          -1108, 37105, 29539},
         // bright
         {40999, 23094, 1443,
          11968, 55264, -1696,
          1551, 41284, 22701}},
        // entry 6: grey of the 1998 K reference light
        {42977, -104858, -6554,
         // dim
         {46270, 17392, 1874,
          10470, 56900, -1834,
          -293, 40617, 25212},
         // bright
         {41811, 22074, 1651,
          12957, 54422, -1843,
          2813, 43962, 18761}},
        {0, 0, 0, {0}, {0}},  // unused
    },
};

// Movie: the still matrices desaturated to 0.85.
const AccmSeedTable gstAccmSeedTableMovie = {
    7,  // entries
    {45668, 65536, 42114},  // reference inverse gains R, G, B
    {
        // entry 0: grey of the 6907 K reference light
        {-23869, 216269, 281805,
         // dim
         {44637, 20280, 619,
          5780, 60341, -585,
          -1321, 17987, 48870},
         // bright
         {39390, 25532, 614,
          7256, 59004, -724,
          -631, 22986, 43181}},
        // entry 1: grey of the 5615 K reference light
        {-14694, 216269, 281805,
         // dim
         {45012, 19785, 739,
          6052, 60179, -695,
          -1631, 20249, 46918},
         // bright
         {39834, 24975, 727,
          7610, 58773, -847,
          -821, 25483, 40874}},
        // entry 2: grey of the 4080 K reference light
        {0, 216269, 281805,
         // dim
         {45678, 18903, 955,
          6881, 59580, -925,
          -1783, 23099, 44220},
         // bright
         {40678, 23928, 930,
          8657, 57975, -1096,
          -682, 28451, 37767}},
        // entry 3: grey of the 3332 K reference light
        {10864, 216269, 281805,
         // dim
         {46211, 18174, 1151,
          7426, 59227, -1117,
          -2045, 26800, 40781},
         // bright
         {41329, 23100, 1107,
          9355, 57467, -1286,
          -635, 32197, 33974}},
        // entry 4: grey of the 2683 K reference light
        {23316, -104858, -6554,
         // dim
         {46891, 17226, 1419,
          8161, 58744, -1369,
          -2112, 31533, 36115},
         // bright
         {42166, 22028, 1342,
          10291, 56759, -1514,
          -232, 36683, 29085}},
        // entry 5: grey of the 2319 K reference light
        {32491, -104858, -6554,
         // dim
         {47417, 16478, 1641,
          8767, 58338, -1569,
          -1887, 35083, 32340},
         // bright
         {42818, 21184, 1534,
          11056, 56159, -1679,
          393, 39805, 25338}},
        // entry 6: grey of the 1998 K reference light
        {42977, -104858, -6554,
         // dim
         {48014, 15612, 1910,
          9502, 57832, -1798,
          -1261, 38836, 27961},
         // bright
         {43566, 20210, 1760,
          11976, 55413, -1853,
          1487, 42843, 21206}},
        {0, 0, 0, {0}, {0}},  // unused
    },
};

}  // extern "C"
