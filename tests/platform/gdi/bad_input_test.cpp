// Bad arguments from applications: point counts, curves not 3n + 1 points, DIB headers
// and bits shorter than the header says, strings and spacing shorter than their counts,
// handles of the wrong kind or deleted, and settings records whose sizes do not hold
// together. Each call fails with last error 87 or 6, reaches the driver with nothing, and
// leaves the page around it intact. Lengths are checked against the stand-in's memory
// blocks, so the short buffers here are global blocks.
#include "gdi_fixture.h"

#include <win/kernel.h>
#include <win/memory.h>

#include <functional>

namespace zbtest {
namespace {

// Makes calls with a broken argument on a live page and asks that they be refused, with a known
// last error, before the driver hears of them. Dib supplies a header that is valid until a case
// spoils it, and Short a buffer of exact length. The Case table runs over one shared context, so a
// case must give back what it makes and leave the page open. A closing rectangle and a single
// DrvSendPage show that the page survived. A second test treats settings records and names given
// at context creation the same way.
struct Dib {
  // Four by four pixels at 8 bits make rows of 4 bytes, 16 bytes in all. The image size of zero
  // leaves that to be worked out from the header, and two colours are declared in use.
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 4, 4, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  RGBQUAD colors[256] = {};
  // The cast holds because the header is the first member and the colours follow it directly, as
  // in a BITMAPINFO with a longer table.
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// A global block of `size` bytes filled with `fill`; freed by the holder.
struct Short {
  void* block;
  // GMEM_FIXED makes GlobalAlloc return the address itself, so the block can be filled and passed
  // on without a lock.
  explicit Short(size_t size, BYTE fill = 0) : block(GlobalAlloc(GMEM_FIXED, size)) { memset(block, fill, size); }
  ~Short() { GlobalFree(block); }
  template <class T>
  T* As() const {
    return static_cast<T*>(block);
  }
};

// Error 87 is ERROR_INVALID_PARAMETER and 6 is ERROR_INVALID_HANDLE. The loop reads the last error
// after `fails` returns, so cleanup inside a case must not change it.
struct Case {
  const char* name;
  DWORD error;
  std::function<bool(HDC)> fails;  // true when the call answered its failure
};

// Everything but the header and the bits is valid here, so a refusal can be laid to what the case
// spoiled. The cases take an answer of 0 scan lines as the failure.
int StretchDib(HDC dc, const Dib& dib, const void* bits) {
  return StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 4, 4, bits, dib.Info(), DIB_RGB_COLORS, SRCCOPY);
}

class BadInputTest : public GdiTest {};

TEST_F(BadInputTest, EachIsRefusedWithNoDriverCall) {
  // Static so that the lambdas, which capture nothing, can name it. Its 64 bytes cover even the 48
  // that four rows of 24-bit pixels take.
  static BYTE bits[64] = {};
  const Case cases[] = {
      {"a polyline of one point", 87,
       [](HDC dc) {
         POINT p{0, 0};
         return !Polyline(dc, &p, 1);
       }},
      {"a polygon of no points", 87, [](HDC dc) { return !Polygon(dc, nullptr, 0); }},
      {"a Bezier of five points", 87,
       [](HDC dc) {
         POINT p[5] = {};
         return !PolyBezier(dc, p, 5);
       }},
      {"a polygon set with a polygon of one point", 87,
       [](HDC dc) {
         POINT p[4] = {};
         INT counts[] = {3, 1};
         return !PolyPolygon(dc, p, counts, 2);
       }},
      {"points shorter than their count", 87,
       [](HDC dc) {
         // Three points are 24 bytes, while a count of 4 asks for 32.
         Short points(3 * sizeof(POINT));
         return !Polyline(dc, points.As<POINT>(), 4);
       }},
      {"a DIB header of 39 bytes", 87,
       [](HDC dc) {
         Dib d;
         d.header.biSize = 39;
         return StretchDib(dc, d, bits) == 0;
       }},
      {"a DIB of 3 bits a pixel", 87,
       [](HDC dc) {
         Dib d;
         d.header.biBitCount = 3;
         return StretchDib(dc, d, bits) == 0;
       }},
      {"a run-length DIB", 87,
       [](HDC dc) {
         Dib d;
         d.header.biCompression = BI_RLE8;
         return StretchDib(dc, d, bits) == 0;
       }},
      {"bit fields on 24 bits", 87,
       [](HDC dc) {
         Dib d;
         d.header.biBitCount = 24;
         d.header.biCompression = BI_BITFIELDS;
         return StretchDib(dc, d, bits) == 0;
       }},
      {"more colours than 8 bits hold", 87,
       [](HDC dc) {
         Dib d;
         d.header.biClrUsed = 257;
         return StretchDib(dc, d, bits) == 0;
       }},
      {"a DIB of no width", 87,
       [](HDC dc) {
         Dib d;
         d.header.biWidth = 0;
         return StretchDib(dc, d, bits) == 0;
       }},
      {"a DIB of two planes", 87,
       [](HDC dc) {
         Dib d;
         d.header.biPlanes = 2;
         return StretchDib(dc, d, bits) == 0;
       }},
      {"an image size shorter than the rows", 87,
       [](HDC dc) {
         Dib d;
         // One byte less than the 16 that four rows of 4 bytes need.
         d.header.biSizeImage = 15;
         return StretchDib(dc, d, bits) == 0;
       }},
      {"bits shorter than the header says", 87,
       [](HDC dc) {
         Dib d;
         Short few(15);
         return StretchDib(dc, d, few.block) == 0;
       }},
      {"a colour table past its block", 87,
       [](HDC dc) {
         // Leaves room for one colour entry after the header, while a biClrUsed of 2 needs 8
         // bytes.
         Short header(sizeof(BITMAPINFOHEADER) + 4);
         Dib d;
         memcpy(header.block, &d.header, sizeof d.header);
         return StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 4, 4, bits, header.As<BITMAPINFO>(), DIB_RGB_COLORS, SRCCOPY) == 0;
       }},
      {"palette colours", 87,
       [](HDC dc) {
         Dib d;
         return StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 4, 4, bits, d.Info(), DIB_PAL_COLORS, SRCCOPY) == 0;
       }},
      {"scan lines past the bitmap", 87,
       [](HDC dc) {
         Dib d;
         return SetDIBitsToDevice(dc, 0, 0, 4, 4, 0, 0, 4, 4, bits, d.Info(), DIB_RGB_COLORS) == 0;
       }},
      {"a negative text count", 87, [](HDC dc) { return !TextOutW(dc, 0, 0, u"x", -1); }},
      {"text shorter than its count", 87,
       [](HDC dc) {
         // Four bytes are two characters; the count of 5 asks for ten bytes.
         Short text(4);
         return !TextOutW(dc, 0, 0, text.As<WCHAR>(), 5);
       }},
      {"spacing shorter than the text", 87,
       [](HDC dc) {
         Short dx(2 * sizeof(INT));
         return !ExtTextOutW(dc, 0, 0, 0, nullptr, u"abc", 3, dx.As<INT>());
       }},
      {"a deleted pen", 6,
       [](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 0, 0);
         DeleteObject(pen);
         return !SelectObject(dc, pen);
       }},
      {"a brush handle that is a pen", 6,
       [](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 0, 0);
         RECT r{0, 0, 5, 5};
         bool refused = !FillRect(dc, &r, reinterpret_cast<HBRUSH>(pen));
         DeleteObject(pen);
         return refused;
       }},
      {"a context handle that is a region", 6,
       [](HDC) {
         HRGN region = CreateRectRgn(0, 0, 5, 5);
         bool refused = !Rectangle(reinterpret_cast<HDC>(region), 0, 0, 5, 5);
         DeleteObject(region);
         return refused;
       }},
      {"a source context that is a pen", 6,
       [](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 0, 0);
         bool refused = !BitBlt(dc, 0, 0, 4, 4, reinterpret_cast<HDC>(pen), 0, 0, SRCCOPY);
         DeleteObject(pen);
         return refused;
       }},
      {"a source raster operation for PatBlt", 87, [](HDC dc) { return !PatBlt(dc, 0, 0, 4, 4, SRCCOPY); }},
      {"a pen style past the styles", 87, [](HDC) { return !CreatePen(9, 0, 0); }},
      {"a cosmetic pen two wide", 87,
       [](HDC) {
         LOGBRUSH b{BS_SOLID, 0, 0};
         return !ExtCreatePen(PS_COSMETIC, 2, &b, 0, nullptr);
       }},
      {"user styles without entries", 87,
       [](HDC) {
         LOGBRUSH b{BS_SOLID, 0, 0};
         return !ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 4, &b, 0, nullptr);
       }},
      {"a hatch style past the styles", 87, [](HDC) { return !CreateHatchBrush(6, 0); }},
      {"a map mode past the modes", 87, [](HDC dc) { return SetMapMode(dc, 9) == 0; }},
  };
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  ASSERT_TRUE(Rectangle(dc, 0, 0, 10, 10));  // something of the page before
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearCalls();
    SetLastError(0);
    EXPECT_TRUE(c.fails(dc));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_TRUE(DrawingCalls().empty());
  }
  // After the whole table the same context must still draw, and its page must still be sent. A
  // case that closed the page or damaged the context would show up here.
  ClearCalls();
  ASSERT_TRUE(Rectangle(dc, 0, 0, 10, 10));
  EXPECT_EQ(DrawingCalls().size(), 1u);
  FinishPrinting(dc);
  EXPECT_EQ(CallsOf(INDEX_DrvSendPage).size(), 1u);
}

TEST_F(BadInputTest, SettingsRecordsWhoseSizesDoNotHoldTogetherAreRefused) {
  DEVMODEW small = Devmode();
  // The device name alone takes 64 bytes of a DEVMODEW, so a size of 40 ends inside it.
  small.dmSize = 40;
  SetLastError(0);
  EXPECT_FALSE(CreateDc(&small));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  Short block(sizeof(DEVMODEW));
  DEVMODEW dm = Devmode();
  dm.dmDriverExtra = 64;  // past the block
  memcpy(block.block, &dm, sizeof dm);
  EXPECT_FALSE(CreateDc(block.As<DEVMODEW>()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(CallsOf(INDEX_DrvEnablePDEV).empty());
  // The printer name is a real one, so here it is the driver name that is refused; the next call
  // has it the other way round.
  EXPECT_FALSE(CreateDCW(u"DISPLAY", u"Recording Printer", nullptr, nullptr));
  EXPECT_FALSE(CreateDCW(u"WINSPOOL", u"No Such Printer", nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
}

}  // namespace
}  // namespace zbtest
