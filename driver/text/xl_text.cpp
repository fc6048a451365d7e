// PCL XL text output: the character angle of a font transform. Writing the runs
// themselves waits for the PCL XL glyph output; until then XlTextOut codes nothing and
// its callers draw the text another way.
#include "driver/text/xl_text.h"

#include <cmath>

namespace {
// tan j degrees for j = 0 to 89, rounded to six decimal places.
constexpr float kTangents[90] = {
    0.000000f, 0.017455f, 0.034921f, 0.052408f, 0.069927f, 0.087489f, 0.105104f, 0.122785f,
    0.140541f, 0.158384f, 0.176327f, 0.194380f, 0.212557f, 0.230868f, 0.249328f, 0.267949f,
    0.286745f, 0.305731f, 0.324920f, 0.344328f, 0.363970f, 0.383864f, 0.404026f, 0.424475f,
    0.445229f, 0.466308f, 0.487733f, 0.509525f, 0.531709f, 0.554309f, 0.577350f, 0.600861f,
    0.624869f, 0.649408f, 0.674509f, 0.700208f, 0.726543f, 0.753554f, 0.781286f, 0.809784f,
    0.839100f, 0.869287f, 0.900404f, 0.932515f, 0.965689f, 1.000000f, 1.035530f, 1.072369f,
    1.110613f, 1.150368f, 1.191754f, 1.234897f, 1.279942f, 1.327045f, 1.376382f, 1.428148f,
    1.482561f, 1.539865f, 1.600335f, 1.664279f, 1.732051f, 1.804048f, 1.880726f, 1.962611f,
    2.050304f, 2.144507f, 2.246037f, 2.355852f, 2.475087f, 2.605089f, 2.747477f, 2.904211f,
    3.077684f, 3.270853f, 3.487414f, 3.732051f, 4.010781f, 4.331476f, 4.704630f, 5.144554f,
    5.671282f, 6.313752f, 7.115370f, 8.144346f, 9.514364f, 11.430052f, 14.300666f, 19.081137f,
    28.636253f, 57.289962f,
};
}  // namespace

WORD XlCharAngle(const XFORML& m) {
  if (m.eM11 > 0 && m.eM12 == 0 && m.eM21 == 0 && m.eM22 > 0) return 0;
  if (m.eM11 < 0 && m.eM12 == 0 && m.eM21 == 0 && m.eM22 < 0) return 180;
  if (m.eM11 == 0 && m.eM22 == 0) {
    if (m.eM12 < 0 && m.eM21 > 0) return 90;
    if (m.eM12 > 0 && m.eM21 < 0) return 270;
  }
  // A zero eM11 makes the ratio infinite: no tangent of the table exceeds it.
  float t = m.eM11 != 0 ? std::fabs(m.eM12 / m.eM11) : INFINITY;
  WORD a = 90;
  for (WORD j = 0; j < 90; ++j)
    if (kTangents[j] > t) {
      a = j;
      break;
    }
  if (m.eM11 < 0 && m.eM12 > 0) return WORD(180 - a);
  if (m.eM11 < 0 && m.eM12 < 0) return WORD(a + 180);
  if (m.eM11 > 0 && m.eM12 > 0) return WORD(360 - a);
  return a;
}

int XlTextOut(DriverPdev*, ULONG, GLYPHPOS*, FONTOBJ*, STROBJ*, const TextRunInfo*, const WCHAR*) { return 0; }
