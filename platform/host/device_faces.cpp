// The engine's enumeration of a device's fonts: the face count, then each face's
// IFIMETRICS, glyph set and kerning pairs, every block read within its size and handed
// back to the driver; and the realization of a device face at a size and angle.
#include <standin/engine.h>
#include <standin/engine_host.h>

#include <cmath>
#include <cstring>

namespace standin {
namespace {

// The string at `offset` of the block, read up to its NUL inside the block.
std::u16string StringAt(const std::vector<BYTE>& block, PTRDIFF offset, PTRDIFF* next = nullptr) {
  std::u16string text;
  if (offset < 0 || (offset & 1)) return text;
  size_t at = size_t(offset);
  for (; at + 1 < block.size(); at += 2) {
    char16_t c = char16_t(block[at] | block[at + 1] << 8);
    if (!c) break;
    text.push_back(c);
  }
  if (next) *next = PTRDIFF(at + 2);
  return text;
}

}  // namespace

ULONG DeviceContext::DeviceFaceCount() {
  auto query = host_.Fn<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
  if (!query || !pdev_) return 0;
  ULONG_PTR id = 0;
  return ULONG(reinterpret_cast<ULONG_PTR>(query(pdev_, 0, 0, &id)));
}

std::vector<EnumeratedFace> DeviceContext::EnumerateDeviceFaces() {
  std::vector<EnumeratedFace> faces;
  auto query = host_.Fn<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
  auto tree = host_.Fn<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree);
  auto release = host_.Fn<PFN_DrvFree>(INDEX_DrvFree);
  if (!query || !tree || !release || !pdev_) return faces;
  ULONG count = DeviceFaceCount();
  for (ULONG face = 1; face <= count; ++face) {
    EnumeratedFace f;
    f.face = face;
    ULONG_PTR id = 0;
    IFIMETRICS* ifi = query(pdev_, 0, face, &id);
    if (!ifi) continue;
    if (ifi->cjThis >= sizeof(IFIMETRICS) && ifi->cjThis <= (1u << 20)) {
      const auto* bytes = reinterpret_cast<const BYTE*>(ifi);
      f.ifi.assign(bytes, bytes + ifi->cjThis);
    }
    release(ifi, id);
    if (f.ifi.empty()) continue;
    const IFIMETRICS& m = f.Metrics();
    PTRDIFF next = 0;
    f.familyName = StringAt(f.ifi, m.dpwszFamilyName, &next);
    f.faceName = StringAt(f.ifi, m.dpwszFaceName);
    if (m.flInfo & FM_INFO_FAMILY_EQUIV)
      for (std::u16string alias = StringAt(f.ifi, next, &next); !alias.empty(); alias = StringAt(f.ifi, next, &next))
        f.aliases.push_back(alias);

    if (auto* set = static_cast<FD_GLYPHSET*>(tree(pdev_, 0, face, QFT_GLYPHSET, &id))) {
      if (set->cjThis >= offsetof(FD_GLYPHSET, awcrun) &&
          offsetof(FD_GLYPHSET, awcrun) + uint64_t(set->cRuns) * sizeof(WCRUN) <= set->cjThis) {
        f.glyphsSupported = set->cGlyphsSupported;
        f.defaultGlyphSet = set->flAccel != GS_UNICODE_HANDLES;
        for (ULONG r = 0; r < set->cRuns; ++r) f.runs.push_back({set->awcrun[r].wcLow, set->awcrun[r].cGlyphs});
      }
      release(set, id);
    }
    if (auto* pairs = static_cast<FD_KERNINGPAIR*>(tree(pdev_, 0, face, QFT_KERNPAIRS, &id))) {
      for (ULONG i = 0; i < m.cKerningPairs + 1 && (pairs[i].wcFirst || pairs[i].wcSecond || pairs[i].fwdKern); ++i)
        f.kerningPairs.push_back(pairs[i]);
      release(pairs, id);
    }
    faces.push_back(std::move(f));
  }
  return faces;
}

FONTOBJ* DeviceContext::RealizeDeviceFace(ULONG face, double emPixels, double angleDegrees) {
  auto query = host_.Fn<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
  auto release = host_.Fn<PFN_DrvFree>(INDEX_DrvFree);
  if (!query || !release || !pdev_) return nullptr;
  ULONG_PTR id = 0;
  IFIMETRICS* ifi = query(pdev_, 0, face, &id);
  if (!ifi) return nullptr;
  double unitsPerEm = ifi->fwdUnitsPerEm > 0 ? ifi->fwdUnitsPerEm : 1;
  release(ifi, id);
  // Notional units (y down) to device pixels, turned counter-clockwise on the page.
  double scale = emPixels / unitsPerEm, angle = angleDegrees * M_PI / 180.0;
  double c = std::cos(angle), s = std::sin(angle);
  if (std::fabs(c) < 1e-9) c = 0;
  if (std::fabs(s) < 1e-9) s = 0;
  XFORML m{FLOATL(scale * c), FLOATL(-scale * s), FLOATL(scale * s), FLOATL(scale * c), 0, 0};
  return engine::RealizeDeviceFont(device_, face, m);
}

}  // namespace standin
