// The rotation routines of watermark text, shared by the interface and dialog libraries:
// whole-degree sine and cosine as integers x 10000, and the arc tangent in tenths of a
// degree with which an escapement of 450 becomes the angle of the page's diagonal.
#pragma once

#include <cstdint>

// The nearest integer to 10000 x sin(angle degrees), for every 32-bit angle.
int32_t SinDegrees(int32_t angle);
// SinDegrees(angle + 90), without overflow at the top of the range.
int32_t CosDegrees(int32_t angle);
// The angle whose tangent is b / a, in tenths of a degree: 10 x the first whole degree d
// (0 to 89) whose tangent exceeds the ratio; 450 when none does, when a is 0 or the
// ratio is not a number.
int32_t ArcTanTenthDegrees(int32_t a, int32_t b);
