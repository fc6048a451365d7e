// The test page of the main job.
#include "platform/host/test_document.h"

#include <win/gdi_text.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace standin {
namespace {

HFONT MakeFont(const char16_t* face, int points, int weight = FW_NORMAL, int escapement = 0, bool underline = false) {
  LOGFONTW lf{};
  lf.lfHeight = -points * 100 / 72;  // hundredths of an inch
  lf.lfWeight = weight;
  lf.lfEscapement = lf.lfOrientation = escapement;
  lf.lfUnderline = underline;
  lf.lfCharSet = DEFAULT_CHARSET;
  size_t n = 0;
  while (face[n] && n < 31) ++n;
  memcpy(lf.lfFaceName, face, n * 2);
  return CreateFontIndirectW(&lf);
}

// A 64 x 64 bottom-up DIB: 8-bit with a ramp of 256 grays, or 24-bit colours.
struct Image {
  BITMAPINFOHEADER header{};
  RGBQUAD colors[256] = {};
  std::vector<BYTE> bits;
  explicit Image(bool gray) {
    header.biSize = sizeof header;
    header.biWidth = 64;
    header.biHeight = 64;
    header.biPlanes = 1;
    header.biBitCount = gray ? 8 : 24;
    header.biClrUsed = gray ? 256 : 0;
    for (int i = 0; i < 256; ++i) colors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    size_t stride = gray ? 64 : 64 * 3;
    bits.resize(stride * 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        BYTE* p = bits.data() + size_t(y) * stride + (gray ? x : x * 3);
        if (gray) {
          *p = BYTE((x + y) * 2);
        } else {
          p[0] = BYTE(y * 4);        // blue grows upwards
          p[1] = BYTE(255 - x * 4);  // green fades to the right
          p[2] = BYTE(x * 4);        // red grows to the right
        }
      }
  }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

int textRuns = 0;

bool Text(HDC dc, HFONT font, int x, int y, const char16_t* text) {
  ++textRuns;
  HGDIOBJ old = SelectObject(dc, font);
  size_t n = 0;
  while (text[n]) ++n;
  bool ok = TextOutW(dc, x, y, text, int(n));
  SelectObject(dc, old);
  DeleteObject(font);
  return ok;
}

bool Line(HDC dc, HPEN pen, int y) {
  HGDIOBJ old = SelectObject(dc, pen);
  bool ok = MoveToEx(dc, 50, y, nullptr) && LineTo(dc, 450, y);
  SelectObject(dc, old);
  DeleteObject(pen);
  return ok;
}

// Hundredths of an inch from the top-left corner of the printable area; the state is
// saved first (0 when it cannot be).
int StartInches(HDC dc) {
  int saved = SaveDC(dc);
  if (!saved) return 0;
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY), nullptr);
  return saved;
}

// Draws with a brush and a pen selected for the call; both are deleted after, unless they
// are the stock null objects.
template <class Draw>
bool With(HDC dc, HGDIOBJ brush, HGDIOBJ pen, Draw draw) {
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  bool ok = draw();
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  if (brush != GetStockObject(NULL_BRUSH)) DeleteObject(brush);
  if (pen != GetStockObject(NULL_PEN)) DeleteObject(pen);
  return ok;
}

// A 1-bit 64 x 32 logo: a frame around a "Z" and a bar; set bits are white.
std::vector<BYTE> LogoBits() {
  std::vector<BYTE> bits(8 * 32, 0xFF);
  auto black = [&](int x, int y) { bits[size_t(y) * 8 + size_t(x) / 8] &= BYTE(~(0x80 >> (x % 8))); };
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      bool frame = x < 2 || x >= 62 || y < 2 || y >= 30;
      bool zed = (y >= 6 && y < 9 && x >= 8 && x < 32) || (y >= 23 && y < 26 && x >= 8 && x < 32) ||
                 (y >= 6 && y < 26 && x >= 8 && x < 32 && std::abs((31 - x) - (y - 6) * 23 / 19) < 2);
      bool bar = x >= 40 && x < 56 && y >= 10 && y < 22;
      if (frame || zed || bar) black(x, y);
    }
  return bits;
}

// An 8-bit 64 x 64 image of 16 colour bands of a palette.
struct PaletteImage {
  BITMAPINFOHEADER header{};
  RGBQUAD colors[256] = {};
  std::vector<BYTE> bits;
  PaletteImage() {
    header = {sizeof header, 64, -64, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    for (int i = 0; i < 256; ++i) colors[i] = RGBQUAD{BYTE(i * 16), BYTE(255 - i * 8), BYTE(i * 40), 0};
    bits.resize(64 * 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) bits[size_t(y) * 64 + size_t(x)] = BYTE((x / 4 + y / 16) % 16);
  }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

}  // namespace

bool DrawTestPage(HDC dc) {
  int saved = StartInches(dc);
  if (!saved) return false;
  SetBkMode(dc, TRANSPARENT);
  bool ok = true;

  // Text in two faces and sizes, one line turned.
  SetTextColor(dc, RGB(0, 0, 0));
  ok &= Text(dc, MakeFont(u"Arial", 24, FW_BOLD), 50, 40, u"ZBQRN4 test page");
  ok &= Text(dc, MakeFont(u"Times New Roman", 12), 50, 100, u"Text in a second face and a smaller size.");
  SetTextColor(dc, RGB(0, 0, 160));
  ok &= Text(dc, MakeFont(u"Arial", 14, FW_NORMAL, 450), 560, 330, u"Turned by 45 degrees");

  // Lines of several widths and styles.
  LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
  DWORD dashes[] = {20, 8};
  ok &= Line(dc, CreatePen(PS_SOLID, 0, RGB(0, 0, 0)), 150);
  ok &= Line(dc, CreatePen(PS_DASH, 0, RGB(0, 0, 0)), 170);
  ok &= Line(dc, CreatePen(PS_DOT, 0, RGB(0, 0, 0)), 190);
  ok &= Line(dc, CreatePen(PS_SOLID, 3, RGB(200, 0, 0)), 210);
  ok &= Line(dc, ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 6, &black, 2, dashes), 235);

  // A filled and stroked path of lines and curves, and a curve stroked alone.
  HBRUSH gray = CreateSolidBrush(RGB(200, 200, 200));
  HPEN outline = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, gray);
  HGDIOBJ oldPen = SelectObject(dc, outline);
  POINT shape[] = {{50, 280},  {83, 280},  {117, 280}, {150, 280}, {250, 360},
                   {250, 440}, {150, 440}, {117, 440}, {83, 440},  {50, 440}};
  ok &= BeginPath(dc) && PolyBezier(dc, shape, 10) && CloseFigure(dc) && EndPath(dc) && StrokeAndFillPath(dc);
  POINT wave[] = {{300, 400}, {350, 300}, {400, 500}, {450, 400}, {500, 300}, {550, 500}, {600, 400}};
  ok &= PolyBezier(dc, wave, 7);

  // A hatch and a pattern brush.
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 200));
  SelectObject(dc, hatch);
  ok &= Rectangle(dc, 50, 480, 250, 600);
  BYTE checks[16] = {0xCC, 0, 0xCC, 0, 0x33, 0, 0x33, 0, 0xCC, 0, 0xCC, 0, 0x33, 0, 0x33, 0};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, checks);
  HBRUSH patterned = CreatePatternBrush(pattern);
  SelectObject(dc, patterned);
  SetTextColor(dc, RGB(0, 120, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  ok &= Ellipse(dc, 300, 480, 500, 600);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  for (HGDIOBJ o : {HGDIOBJ(gray), HGDIOBJ(outline), HGDIOBJ(hatch), HGDIOBJ(patterned), HGDIOBJ(pattern)})
    DeleteObject(o);

  // An 8-bit gray and a 24-bit colour image.
  Image grayImage(true), colorImage(false);
  ok &= StretchDIBits(dc, 50, 640, 200, 200, 0, 0, 64, 64, grayImage.bits.data(), grayImage.Info(), DIB_RGB_COLORS,
                      SRCCOPY) > 0;
  ok &= StretchDIBits(dc, 300, 640, 200, 200, 0, 0, 64, 64, colorImage.bits.data(), colorImage.Info(), DIB_RGB_COLORS,
                      SRCCOPY) > 0;
  SetTextColor(dc, RGB(0, 0, 0));
  ok &= Text(dc, MakeFont(u"Arial", 10, FW_NORMAL, 0, true), 50, 860, u"An 8-bit gray and a 24-bit colour image");

  ok &= RestoreDC(dc, saved) != FALSE;
  return ok;
}

int TextRunsDrawn() { return textRuns; }

bool DrawImagePage(HDC dc) {
  int saved = StartInches(dc);
  if (!saved) return false;
  bool ok = true;
  int dpi = GetDeviceCaps(dc, LOGPIXELSX);

  // The 1-bit logo copied black on white and in two colours from a memory context, at its
  // size in dots (in device units, so that it is a copy at any resolution), half an inch
  // from the top and from the left and three inches from the left.
  std::vector<BYTE> logo = LogoBits();
  HBITMAP logoBitmap = CreateBitmap(64, 32, 1, 1, logo.data());
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ oldBitmap = SelectObject(memory, logoBitmap);
  int logoSaved = SaveDC(dc);
  SetMapMode(dc, MM_TEXT);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  ok &= logoSaved && BitBlt(dc, dpi / 2, dpi / 2, 64, 32, memory, 0, 0, SRCCOPY) != FALSE;
  SetTextColor(dc, RGB(0, 0, 200));
  SetBkColor(dc, RGB(255, 255, 160));
  ok &= BitBlt(dc, dpi * 3, dpi / 2, 64, 32, memory, 0, 0, SRCCOPY) != FALSE;
  ok &= RestoreDC(dc, logoSaved) != FALSE;
  SelectObject(memory, oldBitmap);
  DeleteDC(memory);
  DeleteObject(logoBitmap);

  // An 8-bit palette image, and a 24-bit photo stretched twice its size.
  PaletteImage palette;
  ok &= StretchDIBits(dc, 50, 200, 200, 200, 0, 0, 64, 64, palette.bits.data(), palette.Info(), DIB_RGB_COLORS,
                      SRCCOPY) > 0;
  Image photo(false);
  int twice = 128 * 100 / dpi > 0 ? 128 * 100 / dpi : 1;
  ok &= StretchDIBits(dc, 300, 200, twice, twice, 0, 0, 64, 64, photo.bits.data(), photo.Info(), DIB_RGB_COLORS,
                      SRCCOPY) > 0;

  // The photo once more under an elliptic clip.
  int clipSaved = SaveDC(dc);
  ok &= clipSaved && BeginPath(dc) && Ellipse(dc, 50, 450, 350, 650) && EndPath(dc) && SelectClipPath(dc, RGN_COPY);
  ok &= StretchDIBits(dc, 50, 450, 300, 200, 0, 0, 64, 64, photo.bits.data(), photo.Info(), DIB_RGB_COLORS,
                      SRCCOPY) > 0;
  ok &= RestoreDC(dc, clipSaved) != FALSE;

  // A 50 % gray fill, a hatched fill on a transparent background over it, and an
  // inverted rectangle across both.
  HBRUSH gray = CreateSolidBrush(RGB(128, 128, 128));
  HGDIOBJ oldBrush = SelectObject(dc, gray);
  ok &= PatBlt(dc, 400, 450, 300, 150, PATCOPY) != FALSE;
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
  SelectObject(dc, hatch);
  SetBkMode(dc, TRANSPARENT);
  ok &= PatBlt(dc, 450, 500, 300, 150, PATCOPY) != FALSE;
  ok &= PatBlt(dc, 420, 680, 300, 80, DSTINVERT) != FALSE;
  SelectObject(dc, oldBrush);
  DeleteObject(gray);
  DeleteObject(hatch);

  ok &= RestoreDC(dc, saved) != FALSE;
  return ok;
}

bool DrawVectorPage(HDC dc) {
  int saved = StartInches(dc);
  if (!saved) return false;
  bool ok = IntersectClipRect(dc, 40, 40, 700, 760) != ERROR;
  HGDIOBJ noPen = GetStockObject(NULL_PEN), noBrush = GetStockObject(NULL_BRUSH);

  // A 50 % gray rectangle and a red ellipse, the clip's right edge through the ellipse.
  ok &= With(dc, CreateSolidBrush(RGB(128, 128, 128)), noPen, [&] { return Rectangle(dc, 60, 60, 360, 260); });
  ok &= With(dc, CreateSolidBrush(RGB(255, 0, 0)), noPen, [&] { return Ellipse(dc, 420, 60, 780, 260); });

  // A cross-hatched polygon and a fill with an 8 x 8 pattern.
  POINT star[] = {{210, 300}, {250, 420}, {370, 420}, {270, 490}, {310, 610},
                  {210, 530}, {110, 610}, {150, 490}, {50, 420},  {170, 420}};
  ok &= With(dc, CreateHatchBrush(HS_CROSS, RGB(0, 0, 0)), noPen, [&] { return Polygon(dc, star, 10); });
  // Black diamonds (clear bits take the text colour) on white.
  BYTE diamonds[16] = {0xE7, 0, 0xC3, 0, 0x81, 0, 0x00, 0, 0x00, 0, 0x81, 0, 0xC3, 0, 0xE7, 0};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, diamonds);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  ok &= With(dc, CreatePatternBrush(pattern), noPen, [&] { return Rectangle(dc, 420, 320, 680, 600); });
  DeleteObject(pattern);

  // A wide polyline with round joins, and a dashed geometric pen around a box.
  LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0}, blue{BS_SOLID, RGB(0, 0, 200), 0};
  POINT zigzag[] = {{60, 700}, {160, 640}, {260, 720}, {360, 640}, {460, 720}, {560, 640}, {760, 700}};
  ok &=
      With(dc, noBrush, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_JOIN_ROUND | PS_ENDCAP_ROUND, 20, &black, 0, nullptr),
           [&] { return Polyline(dc, zigzag, 7); });
  ok &= With(dc, noBrush, ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 6, &blue, 0, nullptr),
             [&] { return Rectangle(dc, 40, 280, 700, 630); });

  ok &= RestoreDC(dc, saved) != FALSE;
  return ok;
}

bool DrawTextPage(HDC dc) {
  int saved = StartInches(dc);
  if (!saved) return false;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  bool ok = true;
  // The two faces at two sizes.
  ok &= Text(dc, MakeFont(kTextPageProportionalFace, 18), 50, 50, u"CG Times (W1), 18 points");
  ok &= Text(dc, MakeFont(kTextPageProportionalFace, 12), 50, 100, u"CG Times (W1), 12 points: proportional");
  ok &= Text(dc, MakeFont(kTextPageFixedFace, 14), 50, 140, u"Courier (W1), 14 points");
  ok &= Text(dc, MakeFont(kTextPageFixedFace, 10), 50, 180, u"Courier (W1), 10 points: fixed pitch");
  // Turned lines around one point.
  ok &= Text(dc, MakeFont(kTextPageTurnedFace, 12, FW_NORMAL, 900), 300, 500, u"Univers (W1), 90 degrees");
  ok &= Text(dc, MakeFont(kTextPageTurnedFace, 12, FW_NORMAL, 1800), 290, 520, u"Univers (W1), 180 degrees");
  ok &= Text(dc, MakeFont(kTextPageTurnedFace, 12, FW_NORMAL, 2700), 320, 540, u"Univers (W1), 270 degrees");
  // A line clipped to a box that cuts off its start and its end.
  HGDIOBJ old = SelectObject(dc, MakeFont(kTextPageProportionalFace, 12));
  RECT box{120, 700, 300, 740};
  const char16_t clipped[] = u"CG Times (W1), clipped at both ends of this line";
  ++textRuns;
  ok &= ExtTextOutW(dc, 50, 710, ETO_CLIPPED, &box, clipped, UINT(sizeof clipped / 2 - 1), nullptr) != FALSE;
  DeleteObject(SelectObject(dc, old));
  ok &= Text(dc, MakeFont(kTextPageProportionalFace, 12, FW_NORMAL, 0, true), 50, 780, u"CG Times (W1), underlined");
  ok &= Text(dc, MakeFont(kTextPageProportionalFace, 12), 50, 820,
             u"CG Times (W1): \u0420\u0443\u0441\u0441\u043A\u0438\u0439 \u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC");
  ok &= Text(dc, MakeFont(kTextPageTrueTypeFace, 12), 50, 860, u"DejaVu Sans, printed with Univers");
  // Engine faces the printer does not hold go as downloaded soft fonts; the Greek and
  // Cyrillic glyphs lie past the first 224 of each file.
  ok &= Text(dc, MakeFont(u"Liberation Sans", 12), 50, 900,
             u"Liberation Sans: \u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u0420\u0443\u0441\u0441\u043A\u0438\u0439");
  ok &= Text(dc, MakeFont(u"DejaVu Serif", 12), 50, 940, u"DejaVu Serif: \u0141\u00F3d\u017A \u2211 \u222B \u03C0");
  LOGFONTW wide{};
  wide.lfHeight = -12 * 100 / 72;
  wide.lfWidth = 14;  // about twice the face's average width: a stretched font
  memcpy(wide.lfFaceName, u"Liberation Serif", 17 * 2);
  ok &= Text(dc, CreateFontIndirectW(&wide), 50, 980, u"Liberation Serif, stretched");
  ok &= Text(dc, MakeFont(u"Raster Mono", 12), 50, 1020, u"Raster Mono: a raster face");
  // In the right-hand column: a bold TrueType line, a TrueType line under an elliptic
  // clip (no printer font can be clipped so), and one half covered by a box drawn after it.
  ok &= Text(dc, MakeFont(u"Liberation Sans", 14, FW_BOLD), 480, 600, u"Liberation Sans, bold");
  int clipSaved = SaveDC(dc);
  ok &= clipSaved && BeginPath(dc) && Ellipse(dc, 470, 630, 790, 700) && EndPath(dc) && SelectClipPath(dc, RGN_COPY);
  ok &= Text(dc, MakeFont(u"Liberation Serif", 18), 480, 650, u"Liberation Serif, elliptic clip");
  ok &= RestoreDC(dc, clipSaved) != FALSE;
  ok &= Text(dc, MakeFont(u"Liberation Serif", 14), 480, 720, u"Liberation Serif, under a box");
  HGDIOBJ gray = CreateSolidBrush(RGB(128, 128, 128));
  HGDIOBJ oldBrush = SelectObject(dc, gray), oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  ok &= Rectangle(dc, 620, 715, 700, 745) != FALSE;
  SelectObject(dc, oldPen);
  DeleteObject(SelectObject(dc, oldBrush));
  ok &= RestoreDC(dc, saved) != FALSE;
  return ok;
}

}  // namespace standin
