// Clip objects: regions kept as bands of disjoint rectangles, their enumeration in the
// four directions and in batches that fit the caller's buffer, and their outline as a
// path. A clip keeps its iUniq while its region is unchanged.
#include "drawing_objects.h"

#include <algorithm>
#include <atomic>
#include <map>

namespace standin::engine::internal {
namespace {

// Shared by all clips, so a new or changed region gets a value no other clip holds until the
// counter wraps.
std::atomic<ULONG> g_clipUniq{1};

// Inverted rectangles count as empty too, so they add nothing to a region.
bool Empty(const RECTL& r) { return r.right <= r.left || r.bottom <= r.top; }

// Turns any rectangles, overlapping or not, into bands ordered downwards, each with sorted,
// separate spans. (0,0)-(10,10) with (5,5)-(15,15) gives rows 0 to 5 with span 0 to 10, rows 5 to
// 10 with 0 to 15, and rows 10 to 15 with 5 to 15.
std::vector<Band> BuildBands(const std::vector<RECTL>& input) {
  std::vector<RECTL> rects;
  for (const RECTL& r : input)
    if (!Empty(r)) rects.push_back(r);
  std::vector<LONG> ys;
  for (const RECTL& r : rects) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<Band> bands;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    Band band{ys[i], ys[i + 1], {}};
    std::vector<std::pair<LONG, LONG>> spans;
    // Every top and bottom edge is a band limit, so a rectangle covers a band fully or not at all.
    for (const RECTL& r : rects)
      if (r.top <= band.top && r.bottom >= band.bottom) spans.push_back({r.left, r.right});
    std::sort(spans.begin(), spans.end());
    // Sorting by left edge means only the last span can meet the next one. Touching spans join as
    // well: 0 to 10 and 10 to 20 become 0 to 20.
    for (auto& s : spans) {
      if (!band.spans.empty() && s.first <= band.spans.back().second)
        band.spans.back().second = std::max(band.spans.back().second, s.second);
      else
        band.spans.push_back(s);
    }
    if (band.spans.empty()) continue;
    // Joins a band to the one above when they touch and their spans match. Equal regions thus end
    // up with equal bands, which SetClipRegion relies on; the touch test is needed because empty
    // bands were skipped.
    if (!bands.empty() && bands.back().bottom == band.top && bands.back().spans == band.spans)
      bands.back().bottom = band.bottom;
    else
      bands.push_back(std::move(band));
  }
  return bands;
}

size_t RectCount(const std::vector<Band>& bands) {
  size_t n = 0;
  for (const Band& b : bands) n += b.spans.size();
  return n;
}

// Derives the public record from the bands and must run after every change to them. An empty
// region gets zero bounds and counts as DC_RECT; 2 to 4 rectangles are FC_RECT4, more are
// FC_COMPLEX.
void Describe(EngineClip* c) {
  size_t n = RectCount(c->bands);
  RECTL bounds{0, 0, 0, 0};
  bool first = true;
  for (const Band& b : c->bands)
    for (auto& s : b.spans) {
      // The first rectangle seeds the bounds; otherwise the zero start would pull the origin into
      // them.
      if (first) bounds = RECTL{s.first, b.top, s.second, b.bottom};
      bounds.left = std::min(bounds.left, s.first);
      bounds.right = std::max(bounds.right, s.second);
      bounds.top = std::min(bounds.top, b.top);
      bounds.bottom = std::max(bounds.bottom, b.bottom);
      first = false;
    }
  c->co.rclBounds = bounds;
  c->co.iDComplexity = n > 1 ? DC_COMPLEX : DC_RECT;
  c->co.iFComplexity = n > 4 ? FC_COMPLEX : n > 1 ? FC_RECT4 : FC_RECT;
  c->co.iMode = TC_RECTANGLES;
}

// Going up reverses the bands, going left reverses the spans within each band. Any other direction
// value yields right and down.
std::vector<RECTL> Ordered(const std::vector<Band>& bands, ULONG direction) {
  std::vector<RECTL> out;
  bool up = direction == CD_RIGHTUP || direction == CD_LEFTUP;
  bool left = direction == CD_LEFTDOWN || direction == CD_LEFTUP;
  for (size_t i = 0; i < bands.size(); ++i) {
    const Band& b = bands[up ? bands.size() - 1 - i : i];
    for (size_t k = 0; k < b.spans.size(); ++k) {
      auto& s = b.spans[left ? b.spans.size() - 1 - k : k];
      out.push_back(RECTL{s.first, b.top, s.second, b.bottom});
    }
  }
  return out;
}

// The clip is registered so that later calls can recognize it by its record; DeleteClip
// unregisters and frees it.
EngineClip* NewClip(const std::vector<RECTL>& region) {
  auto* c = new EngineClip;
  c->bands = BuildBands(region);
  c->co.iUniq = g_clipUniq++;
  Describe(c);
  RegisterObject(c);
  return c;
}

// Enumeration state of clips the engine did not make (a driver's copy of a clip record).
std::mutex g_foreignMutex;
// Keyed by the record's address: the rectangles and the index of the next one to hand out. An
// entry lasts until its enumeration finishes or is started again, and g_foreignMutex guards the
// map.
std::map<CLIPOBJ*, std::pair<std::vector<RECTL>, size_t>> g_foreign;
std::atomic<bool> g_overstateCounts{false};

}  // namespace

// A null or trivial clip succeeds with an empty list, just as an empty region does, so callers
// must check trivial to tell "no limit" from "nothing visible".
bool ClipRegionOf(CLIPOBJ* clip, std::vector<RECTL>& rects, bool& trivial) {
  rects.clear();
  trivial = false;
  if (!clip || clip->iDComplexity == DC_TRIVIAL) {
    trivial = true;
    return true;
  }
  if (EngineClip* c = FindObject<EngineClip>(clip, kClipMagic)) {
    rects = Ordered(c->bands, CD_RIGHTDOWN);
    return true;
  }
  // A foreign complex record carries only its bounds, not its rectangles, so the region can't be
  // known and the call fails.
  if (clip->iDComplexity != DC_RECT) return false;
  if (!Empty(clip->rclBounds)) rects.push_back(clip->rclBounds);
  return true;
}

}  // namespace standin::engine::internal

using namespace standin::engine;
using namespace standin::engine::internal;

namespace standin::engine {

CLIPOBJ* CreateTrivialClip() {
  auto* c = new EngineClip;
  c->co.iUniq = g_clipUniq++;
  c->co.rclBounds = RECTL{-0x7FFFFFF, -0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF};
  c->co.iDComplexity = DC_TRIVIAL;
  c->co.iFComplexity = FC_RECT;
  c->co.iMode = TC_RECTANGLES;
  RegisterObject(c);
  return &c->co;
}

CLIPOBJ* CreateClip(const RECTL& rect) { return &NewClip({rect})->co; }
CLIPOBJ* CreateClip(const std::vector<RECTL>& region) { return &NewClip(region)->co; }

void SetClipRegion(CLIPOBJ* clip, const std::vector<RECTL>& region) {
  EngineClip* c = FindObject<EngineClip>(clip, kClipMagic);
  if (!c) return;
  std::vector<Band> bands = BuildBands(region);
  // A trivial clip never counts as unchanged: it has no bands, so an empty new region would
  // otherwise match it and the clip would stay unlimited.
  bool same = c->co.iDComplexity != DC_TRIVIAL && bands.size() == c->bands.size();
  for (size_t i = 0; same && i < bands.size(); ++i)
    same = bands[i].top == c->bands[i].top && bands[i].bottom == c->bands[i].bottom &&
           bands[i].spans == c->bands[i].spans;
  if (same) return;
  c->bands = std::move(bands);
  c->co.iUniq = g_clipUniq++;
  // The pending rectangles belong to the old region. CLIPOBJ_bEnum now returns nothing until the
  // enumeration is started again.
  c->started = false;
  Describe(c);
}

// Records the engine did not make are not found and are left alone.
void DeleteClip(CLIPOBJ* clip) {
  if (EngineClip* c = FindObject<EngineClip>(clip, kClipMagic)) {
    UnregisterObject(c);
    delete c;
  }
}

// A trivial clip yields its bounds as one rectangle. Null, an empty region and a foreign complex
// clip all yield an empty list.
std::vector<RECTL> ClipRectangles(CLIPOBJ* clip) {
  std::vector<RECTL> rects;
  bool trivial;
  ClipRegionOf(clip, rects, trivial);
  if (trivial && clip) rects.push_back(clip->rclBounds);
  return rects;
}

void OverstateClipCounts(bool on) { g_overstateCounts = on; }

}  // namespace standin::engine

// Takes a snapshot of the rectangles for CLIPOBJ_bEnum and returns their number, or 0xFFFFFFFF
// when there are more than the limit. The full list is kept even then.
extern "C" ZB_API ULONG WINAPI CLIPOBJ_cEnumStart(CLIPOBJ* clip, BOOL, ULONG type, ULONG direction, ULONG limit) {
  if (!clip) return 0;
  bool known = type == CT_RECTANGLES && direction <= CD_ANY;
  std::vector<RECTL> rects;
  if (EngineClip* c = FindObject<EngineClip>(clip, kClipMagic)) {
    // An unknown type or direction also cancels an enumeration already under way.
    c->started = known;
    c->next = 0;
    c->pending.clear();
    if (!known) return 0;
    if (c->co.iDComplexity == DC_TRIVIAL)
      c->pending.push_back(c->co.rclBounds);
    else
      c->pending = Ordered(c->bands, direction == CD_ANY ? CD_RIGHTDOWN : direction);
    return c->pending.size() <= limit ? ULONG(c->pending.size()) : 0xFFFFFFFFu;
  }
  std::lock_guard<std::mutex> lock(g_foreignMutex);
  g_foreign.erase(clip);
  if (!known) return 0;
  if (clip->iDComplexity == DC_COMPLEX) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!(clip->rclBounds.right <= clip->rclBounds.left || clip->rclBounds.bottom <= clip->rclBounds.top))
    rects.push_back(clip->rclBounds);
  // Counted before the list is moved into the map, which leaves rects without its contents.
  ULONG n = ULONG(rects.size());
  g_foreign[clip] = {std::move(rects), 0};
  return n <= limit ? n : 0xFFFFFFFFu;
}

extern "C" ZB_API BOOL WINAPI CLIPOBJ_bEnum(CLIPOBJ* clip, ULONG cj, ULONG* buffer) {
  if (!clip || !buffer || cj < sizeof(ULONG)) return FALSE;
  std::vector<RECTL>* pending = nullptr;
  size_t* next = nullptr;
  EngineClip* c = FindObject<EngineClip>(clip, kClipMagic);
  // Locked only for foreign clips, and then held to the end, because pending and next point into
  // the shared map.
  std::unique_lock<std::mutex> lock(g_foreignMutex, std::defer_lock);
  if (c) {
    if (!c->started) {
      buffer[0] = 0;
      return FALSE;
    }
    pending = &c->pending;
    next = &c->next;
  } else {
    lock.lock();
    auto it = g_foreign.find(clip);
    if (it == g_foreign.end()) {
      if (clip->iDComplexity == DC_COMPLEX) EngSetLastError(ERROR_INVALID_PARAMETER);
      buffer[0] = 0;
      return FALSE;
    }
    pending = &it->second.first;
    next = &it->second.second;
  }
  auto* out = reinterpret_cast<ENUMRECTS*>(buffer);
  // Whole rectangles that fit after the count: 36 bytes hold (36 - 4) / 16 = 2. With no room for
  // one, the position stays put and the call still reports more.
  size_t room = (cj - sizeof(ULONG)) / sizeof(RECTL);
  size_t n = std::min(room, pending->size() - *next);
  for (size_t i = 0; i < n; ++i) out->arcl[i] = (*pending)[*next + i];
  // With the overstating switch on, the count covers everything left, although only n rectangles
  // were written.
  out->c = ULONG(g_overstateCounts ? pending->size() - *next : n);
  *next += n;
  // The last batch comes with FALSE, so a caller must use the returned rectangles before it tests
  // the result.
  bool more = *next < pending->size();
  // Erasing ends the life of pending and next, so this has to follow their last use.
  if (!c && !more) g_foreign.erase(clip);
  return more ? TRUE : FALSE;
}

extern "C" ZB_API PATHOBJ* WINAPI CLIPOBJ_ppoGetPath(CLIPOBJ* clip) {
  std::vector<RECTL> rects;
  bool trivial;
  if (!clip || !ClipRegionOf(clip, rects, trivial)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (trivial) rects.push_back(clip->rclBounds);
  PATHOBJ* path = CreatePath();
  // Each rectangle becomes its own closed polygon, so edges shared by neighbouring bands stay in
  // the path. LTOFX turns pixels into 28.4 fixed point: 10 becomes 160.
  for (const RECTL& r : rects)
    PathAddPolygon(path, {{LTOFX(r.left), LTOFX(r.top)},
                          {LTOFX(r.right), LTOFX(r.top)},
                          {LTOFX(r.right), LTOFX(r.bottom)},
                          {LTOFX(r.left), LTOFX(r.bottom)}});
  return path;
}
