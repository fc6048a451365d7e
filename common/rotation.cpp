// Whole-degree sine and cosine (x 10000) and the tenth-degree arc tangent with which
// watermark text is turned. The tables are constant, so every routine may run anywhere.
#include <common/rotation.h>

#include <cstdint>
#include <iterator>

namespace {

// 10000 x sin d, rounded, for d = 0 to 90.
constexpr int16_t kSineTable[91] = {
    0, 175, 349, 523, 698, 872, 1045, 1219, 1392, 1564, 1736, 1908, 2079,
    2250, 2419, 2588, 2756, 2924, 3090, 3256, 3420, 3584, 3746, 3907, 4067, 4226,
    4384, 4540, 4695, 4848, 5000, 5150, 5299, 5446, 5592, 5736, 5878, 6018, 6157,
    6293, 6428, 6561, 6691, 6820, 6947, 7071, 7193, 7314, 7431, 7547, 7660, 7771,
    7880, 7986, 8090, 8192, 8290, 8387, 8480, 8572, 8660, 8746, 8829, 8910, 8988,
    9063, 9135, 9205, 9272, 9336, 9397, 9455, 9511, 9563, 9613, 9659, 9703, 9744,
    9781, 9816, 9848, 9877, 9903, 9925, 9945, 9962, 9976, 9986, 9994, 9998, 10000,
};
static_assert(std::size(kSineTable) == 91);

// tan d to six decimals for d = 0 to 89 (entry 87 as the driver family has always had it).
constexpr double kTangentTable[90] = {
    0.000000, 0.017455, 0.034921, 0.052408, 0.069927, 0.087489, 0.105104, 0.122785,
    0.140541, 0.158384, 0.176327, 0.194380, 0.212557, 0.230868, 0.249328, 0.267949,
    0.286745, 0.305731, 0.324920, 0.344328, 0.363970, 0.383864, 0.404026, 0.424475,
    0.445229, 0.466308, 0.487733, 0.509525, 0.531709, 0.554309, 0.577350, 0.600861,
    0.624869, 0.649408, 0.674509, 0.700208, 0.726543, 0.753554, 0.781286, 0.809784,
    0.839100, 0.869287, 0.900404, 0.932515, 0.965689, 1.000000, 1.035530, 1.072369,
    1.110613, 1.150368, 1.191754, 1.234897, 1.279942, 1.327045, 1.376382, 1.428148,
    1.482561, 1.539865, 1.600335, 1.664279, 1.732051, 1.804048, 1.880726, 1.962611,
    2.050304, 2.144507, 2.246037, 2.355852, 2.475087, 2.605089, 2.747477, 2.904211,
    3.077684, 3.270853, 3.487414, 3.732051, 4.010781, 4.331476, 4.704630, 5.144554,
    5.671282, 6.313752, 7.115370, 8.144346, 9.514364, 11.430052, 14.300666, 19.081136,
    28.636253, 57.289962,
};
static_assert(std::size(kTangentTable) == 90);

// Any angle, counted in 64 bits so that no 32-bit angle (nor one 90 past it) overflows.
int32_t Sine(int64_t angle) {
  bool negative = angle < 0;
  int64_t d = (negative ? -angle : angle) % 360;
  if (d > 180) {
    d -= 180;
    negative = !negative;
  }
  if (d > 90) d = 180 - d;
  return negative ? -kSineTable[d] : kSineTable[d];
}

}  // namespace

int32_t SinDegrees(int32_t angle) { return Sine(angle); }

int32_t CosDegrees(int32_t angle) { return Sine(int64_t(angle) + 90); }

int32_t ArcTanTenthDegrees(int32_t a, int32_t b) {
  if (a == 0) return 450;
  double ratio = double(b) / double(a);
  for (int d = 0; d < int(std::size(kTangentTable)); ++d)
    if (kTangentTable[d] > ratio) return 10 * d;
  return 450;  // beyond the table, or not a number
}
