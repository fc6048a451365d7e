// The lengths of vectors that the font queries and the text output share.
#pragma once

#include <win/engine.h>

// The length of (a, b) taken upwards to a whole number: the least r with r * r at least
// a * a + b * b, computed in 64 bits (at most 0x7FFFFFFF).
LONG IntHypot(LONG a, LONG b);
// The length of (a, b) in engine floating point.
FLOATL FloatHypot(FLOATL a, FLOATL b);
