// Which of the two builds of the library this is: the build system defines QMAWB_SECOND_BUILD as 0
// or 1.
#ifndef CAMERA_AWB_AWB_BUILD_H
#define CAMERA_AWB_AWB_BUILD_H

#ifndef QMAWB_SECOND_BUILD
#error "QMAWB_SECOND_BUILD must be defined (0: libqmawb_a, 1: libqmawb_b)"
#endif

constexpr bool kAwbSecondBuild = QMAWB_SECOND_BUILD != 0;

// Words of the caller's AwbAeInfo record in this build.
constexpr int kAwbAeInfoWords = kAwbSecondBuild ? 11 : 13;

#endif
