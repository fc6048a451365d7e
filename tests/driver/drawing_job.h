// A fixture for the drawing tests: a page of a document open on a device context of the
// installed driver, the driver's drawing functions called as the engine calls them with
// engine objects the test builds, the output of each call located in the job, and the
// job decoded with its graphics. Every engine object the test makes is freed by the test.
#pragma once

#include "page_job.h"

#include <driver/draw/realized_brush.h>
#include <support/job_graphics.h>

#include <cstring>
#include <functional>
#include <utility>

namespace zbtest {

using PFN_DrvStrokePath = BOOL(WINAPI*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
using PFN_DrvFillPath = BOOL(WINAPI*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
using PFN_DrvStrokeAndFillPath = BOOL(WINAPI*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*,
                                               BRUSHOBJ*, POINTL*, MIX, FLONG);
using PFN_DrvDitherColor = ULONG(WINAPI*)(DHPDEV, ULONG, ULONG, ULONG*);

inline constexpr MIX kCopyPen = R2_COPYPEN | R2_COPYPEN << 8;
inline constexpr MIX kTransparentPen = R2_COPYPEN | R2_NOP << 8;

inline POINTFIX Fx(long x, long y) { return POINTFIX{FIX(x * 16), FIX(y * 16)}; }

inline LINEATTRS Cosmetic(LONG width = 1) {
  LINEATTRS line{};
  line.elWidth.l = width;
  return line;
}
inline LINEATTRS Geometric(FLOATL width, ULONG join = JOIN_MITER, ULONG cap = ENDCAP_BUTT, FLOATL miter = 10) {
  LINEATTRS line{};
  line.fl = LA_GEOMETRIC;
  line.elWidth.e = width;
  line.iJoin = join;
  line.iEndCap = cap;
  line.eMiterLimit = miter;
  return line;
}

class DrawingTest : public PageJobTest {
 protected:
  void SetUp() override {
    PageJobTest::SetUp();
    baselineObjects_ = standin::engine::LiveDrawingObjects();
  }
  void TearDown() override {
    dc_.reset();
    EXPECT_EQ(standin::engine::LiveDrawingObjects(), baselineObjects_) << "engine objects left alive";
    PageJobTest::TearDown();
  }

  // A device context from the settings, a document and its first page.
  void Begin() {
    ASSERT_TRUE(Create());
    ASSERT_TRUE(dc_->StartDoc(u"Drawing"));
    ASSERT_TRUE(dc_->StartPage());
  }
  // The page and the document end; the job is decoded.
  void End() {
    ASSERT_TRUE(dc_->SendPage());
    ASSERT_TRUE(dc_->EndDoc());
    job_ = Job();
    graphics_ = DecodeGraphics(job_);
  }
  SURFOBJ* Surface() const { return dc_->SurfaceObject(); }

  // Where the next byte the driver writes will lie in the job.
  size_t Mark() const { return JobBytes().size() + Pdev()->spoolCount; }
  // Runs one drawing call and keeps where its output lies (its number is returned).
  size_t Draw(const std::function<void()>& call) {
    size_t from = Mark();
    call();
    calls_.push_back({from, Mark()});
    return calls_.size() - 1;
  }
  // The items a call wrote (after End).
  std::vector<const JobItem*> ItemsOf(size_t call) const {
    std::vector<const JobItem*> out;
    for (const JobItem& item : job_.items)
      if (item.offset >= calls_[call].first && item.offset < calls_[call].second) out.push_back(&item);
    return out;
  }
  // Its items as short texts (HP-GL/2 "gl XX..." with encoded polylines as "gl PE"; PCL
  // XL operations as XlItem gives them, embedded data as its length).
  std::vector<std::string> TextsOf(size_t call) const {
    std::vector<std::string> out;
    for (const JobItem* item : ItemsOf(call)) {
      if (item->kind == Kind::kHpgl && item->hpgl.mnemonic == "PE")
        out.push_back("gl PE");
      else if (item->kind == Kind::kXl)
        out.push_back(XlItem(item->xl) + (item->xl.data.empty() ? "" : " +" + std::to_string(item->xl.data.size())));
      else
        out.push_back(PclItem(*item));
    }
    return out;
  }
  // The HP-GL/2 polygons and PCL XL paths a call wrote.
  std::vector<HpglPolygon> PolygonsOf(size_t call) const {
    std::vector<HpglPolygon> out;
    for (const HpglPolygon& p : graphics_.polygons)
      if (job_.items[p.firstItem].offset >= calls_[call].first && job_.items[p.firstItem].offset < calls_[call].second)
        out.push_back(p);
    return out;
  }

  // The line attributes go to the driver as the engine's record, which it must leave as
  // it found it.
  BOOL Stroke(PATHOBJ* path, BRUSHOBJ* pen, const LINEATTRS& line, CLIPOBJ* clip = nullptr, XFORMOBJ* xform = nullptr,
              MIX mix = kCopyPen) {
    LINEATTRS engine = line;
    BOOL ok =
        host_.Fn<PFN_DrvStrokePath>(INDEX_DrvStrokePath)(Surface(), path, clip, xform, pen, nullptr, &engine, mix);
    EXPECT_EQ(memcmp(&engine, &line, sizeof line), 0) << "the driver changed the engine's line attributes";
    return ok;
  }
  BOOL Fill(PATHOBJ* path, BRUSHOBJ* brush, CLIPOBJ* clip = nullptr, FLONG options = FP_ALTERNATEMODE,
            MIX mix = kCopyPen) {
    return host_.Fn<PFN_DrvFillPath>(INDEX_DrvFillPath)(Surface(), path, clip, brush, nullptr, mix, options);
  }
  BOOL StrokeAndFill(PATHOBJ* path, BRUSHOBJ* pen, const LINEATTRS& line, BRUSHOBJ* brush, CLIPOBJ* clip = nullptr,
                     FLONG options = FP_ALTERNATEMODE, MIX mix = kCopyPen, XFORMOBJ* xform = nullptr) {
    LINEATTRS engine = line;
    BOOL ok = host_.Fn<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath)(Surface(), path, clip, xform, pen, &engine,
                                                                             brush, nullptr, mix, options);
    EXPECT_EQ(memcmp(&engine, &line, sizeof line), 0) << "the driver changed the engine's line attributes";
    return ok;
  }

  // Engine objects.
  static PATHOBJ* Polygon(std::initializer_list<std::pair<long, long>> points) {
    std::vector<POINTFIX> fx;
    for (auto& p : points) fx.push_back(Fx(p.first, p.second));
    PATHOBJ* path = standin::engine::CreatePath();
    standin::engine::PathAddPolygon(path, fx);
    return path;
  }
  static PATHOBJ* Polyline(std::initializer_list<std::pair<long, long>> points) {
    PATHOBJ* path = standin::engine::CreatePath();
    bool first = true;
    for (auto& p : points) {
      POINTFIX pt = Fx(p.first, p.second);
      if (first)
        standin::engine::PathMoveTo(path, pt);
      else
        standin::engine::PathLineTo(path, &pt, 1);
      first = false;
    }
    return path;
  }
  BRUSHOBJ* Solid(ULONG rgb) { return standin::engine::CreateSolidBrush(Surface(), rgb); }
  BRUSHOBJ* Hatch(ULONG style, ULONG fg = 0, ULONG bg = 0xFFFFFF) {
    return standin::engine::CreateHatchBrush(Surface(), style, fg, bg);
  }
  // The driver's realization of a brush (realized now when it has none yet).
  static const RealizedBrush* Realized(BRUSHOBJ* brush) {
    return static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
  }

  JobGraphics graphics_;
  std::vector<std::pair<size_t, size_t>> calls_;
  int64_t baselineObjects_ = 0;
};

// An engine bitmap the test owns, filled by `pixel(x, y)`; freed with the holder.
class TestBitmap {
 public:
  TestBitmap(ULONG format, LONG width, LONG height, bool topDown,
             const std::function<ULONG(LONG, LONG)>& pixel = nullptr) {
    handle_ = EngCreateBitmap(SIZEL{width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
    so_ = EngLockSurface(handle_);
    if (pixel)
      for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) Set(x, y, pixel(x, y));
  }
  ~TestBitmap() {
    EngUnlockSurface(so_);
    EngDeleteSurface(handle_);
  }
  TestBitmap(const TestBitmap&) = delete;
  TestBitmap& operator=(const TestBitmap&) = delete;
  SURFOBJ* so() const { return so_; }
  void Set(LONG x, LONG y, ULONG v) {
    BYTE* row = static_cast<BYTE*>(so_->pvScan0) + int64_t(y) * so_->lDelta;
    switch (so_->iBitmapFormat) {
      case BMF_1BPP: row[x / 8] = BYTE((row[x / 8] & ~(0x80 >> (x % 8))) | ((v & 1) << (7 - x % 8))); break;
      case BMF_4BPP:
        row[x / 2] = BYTE((x & 1) ? (row[x / 2] & 0xF0) | (v & 15) : (row[x / 2] & 0x0F) | (v & 15) << 4);
        break;
      case BMF_8BPP: row[x] = BYTE(v); break;
      case BMF_16BPP: row[2 * x] = BYTE(v), row[2 * x + 1] = BYTE(v >> 8); break;
      case BMF_24BPP: row[3 * x] = BYTE(v), row[3 * x + 1] = BYTE(v >> 8), row[3 * x + 2] = BYTE(v >> 16); break;
      default:
        for (int k = 0; k < 4; ++k) row[4 * x + k] = BYTE(v >> (8 * k));
        break;
    }
  }

 private:
  HSURF handle_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

// A pattern brush of a bitmap the test fills, with the colour translation it takes over;
// the three are freed with the holder.
class TestPatternBrush {
 public:
  TestPatternBrush(SURFOBJ* target, ULONG format, LONG width, LONG height, bool topDown,
                   const std::function<ULONG(LONG, LONG)>& pixel, XLATEOBJ* xlate)
      : bits_(format, width, height, topDown, pixel), xlate_(xlate) {
    brush_ = standin::engine::CreatePatternBrush(target, bits_.so(), xlate_);
  }
  ~TestPatternBrush() {
    standin::engine::DeleteBrush(brush_);
    standin::engine::DeleteXlate(xlate_);
  }
  TestPatternBrush(const TestPatternBrush&) = delete;
  TestPatternBrush& operator=(const TestPatternBrush&) = delete;
  BRUSHOBJ* get() const { return brush_; }

 private:
  TestBitmap bits_;
  XLATEOBJ* xlate_;
  BRUSHOBJ* brush_ = nullptr;
};

}  // namespace zbtest
