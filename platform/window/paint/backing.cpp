// The pixels of windows. Each top-level window owns a 32-bpp backing bitmap of its size
// in a memory context of the graphics interface; its children's pixels lie in it at
// their places. A window, paint or class context is a memory context of the window's
// area whose pixels are taken from the backing bitmap when it is handed out and written
// back when it is released, clipped to what of the window shows (its parents' client
// areas, less its children's windows with WS_CLIPCHILDREN, and for a paint context less
// what is not to be painted). A CS_OWNDC window keeps its context, and its state, for life.
#include "../window_private.h"

#include <standin/system.h>
#include <win/paint.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace standin::wnd {

namespace {

// Hands out drawing contexts for windows and brings what was drawn back into the top-level
// window's backing bitmap. Hand makes or reuses a context, fills it by CopyIn and records it in
// the table of open contexts; Release finds it there, writes it back by CopyOut and frees it.
// Nothing drawn reaches the backing before that release, so each BeginPaint needs its EndPaint and
// each GetDC its ReleaseDC. PaintState holds the longer-lived objects: the backing itself and the
// context of a CS_OWNDC window.
struct OpenDc {
  HWND window = nullptr;
  bool whole = false;  // the window's whole rectangle, not its client area
  // The context belongs to the window's PaintState, so Release must not delete it; bitmap and old
  // stay null here.
  bool own = false;
  // A context for the desktop: it has no window and no bitmap of its own, and nothing is copied
  // back.
  bool screen = false;
  bool paint = false;
  RECT paintRect{};  // in the context's coordinates
  HBITMAP bitmap = nullptr;
  // What the fresh context held before, to be selected again before the bitmap is deleted.
  HGDIOBJ old = nullptr;
};

std::map<HDC, OpenDc>& Open() {
  static auto* open = new std::map<HDC, OpenDc>;
  return *open;
}

// Sizes are raised to at least 1, since a bitmap section of no width or height cannot be made. The
// negative height puts the top row first in memory, which WindowPixels relies on.
HBITMAP MakeBitmap(HDC dc, int width, int height, void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = std::max(width, 1);
  bi.bmiHeader.biHeight = -std::max(height, 1);
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* ignored = nullptr;
  return CreateDIBSection(dc, &bi, DIB_RGB_COLORS, bits ? bits : &ignored, nullptr, 0);
}

// The area of a window (its client area or its whole rectangle) in its top-level
// window's coordinates.
RECT AreaOf(Window* w, bool whole) {
  Window* top = TopLevelOf(w);
  POINT t = WindowOrigin(top);
  POINT o = whole ? WindowOrigin(w) : ClientOrigin(w);
  RECT size = whole ? RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top} : ClientRect(w);
  return {o.x - t.x, o.y - t.y, o.x - t.x + size.right, o.y - t.y + size.bottom};
}

// What of the window's area shows, in its top-level window's coordinates.
HRGN VisibleRegion(Window* w, bool whole) {
  RECT area = AreaOf(w, whole);
  HRGN region = CreateRectRgnIndirect(&area);
  // Climbs to the top-level window and cuts the region by every parent's client area on the way,
  // so a grandchild does not draw outside its grandparent.
  for (Window* a = w; a->parent; a = a->parent) {
    RECT parentClient = AreaOf(a->parent, false);
    HRGN clip = CreateRectRgnIndirect(&parentClient);
    CombineRgn(region, region, clip, RGN_AND);
    DeleteObject(clip);
    if (a->style & WS_CLIPSIBLINGS) {
      for (Window* s : a->parent->children) {
        // Children earlier in the list lie above later ones, so only those before this window are
        // taken out.
        if (s == a) break;
        if (!(s->style & WS_VISIBLE)) continue;
        RECT r = AreaOf(s, true);
        HRGN above = CreateRectRgnIndirect(&r);
        CombineRgn(region, region, above, RGN_DIFF);
        DeleteObject(above);
      }
    }
  }
  if (w->style & WS_CLIPCHILDREN) {
    for (Window* c : w->children) {
      if (!(c->style & WS_VISIBLE)) continue;
      RECT r = AreaOf(c, true);
      HRGN child = CreateRectRgnIndirect(&r);
      CombineRgn(region, region, child, RGN_DIFF);
      DeleteObject(child);
    }
  }
  if (whole) {
    // A window context draws the frame; the client area is its own.
    RECT client = AreaOf(w, false);
    HRGN inside = CreateRectRgnIndirect(&client);
    CombineRgn(region, region, inside, RGN_DIFF);
    DeleteObject(inside);
  }
  return region;
}

// Made on first need and owned by the window from then on.
PaintState& StateOf(Window* w) {
  if (!w->paint) w->paint = std::make_unique<PaintState>();
  return *w->paint;
}

// Takes the whole area, even parts covered by other windows, so a program that draws only a little
// sends back the old pixels for the rest.
void CopyIn(HDC dc, Window* w, bool whole) {
  RECT area = AreaOf(w, whole);
  BitBlt(dc, 0, 0, area.right - area.left, area.bottom - area.top, BackingOf(TopLevelOf(w)), area.left, area.top,
         SRCCOPY);
}

void CopyOut(HDC dc, Window* w, const OpenDc& open) {
  HDC backing = BackingOf(TopLevelOf(w));
  // Worked out at release and not at hand-out, so a window moved in between is written at its new
  // place.
  RECT area = AreaOf(w, open.whole);
  HRGN region = VisibleRegion(w, open.whole);
  if (open.paint) {
    RECT r = open.paintRect;
    // The paint rectangle counts from the context's corner. In an area beginning at (10, 30), {0,
    // 0, 20, 5} becomes {10, 30, 30, 35} in the backing.
    OffsetRect(&r, area.left, area.top);
    HRGN part = CreateRectRgnIndirect(&r);
    CombineRgn(region, region, part, RGN_AND);
    DeleteObject(part);
  }
  SelectClipRgn(backing, region);
  BitBlt(backing, area.left, area.top, area.right - area.left, area.bottom - area.top, dc, 0, 0, SRCCOPY);
  // The backing context serves all windows of the tree, so a clip left on it would cut the next
  // copy.
  SelectClipRgn(backing, nullptr);
  DeleteObject(region);
}

HDC Hand(Window* w, bool whole, const RECT* paint) {
  if (!IsVisible(w) && !paint) {
    // Drawing on a hidden window goes nowhere; the context still works.
  }
  RECT area = AreaOf(w, whole);
  int width = area.right - area.left, height = area.bottom - area.top;
  BackingOf(TopLevelOf(w));
  OpenDc open;
  open.window = w->handle;
  open.whole = whole;
  HDC dc = nullptr;
  // Only client contexts are kept for life; a context for the whole window is made anew even with
  // CS_OWNDC.
  if (!whole && (w->cls->style & CS_OWNDC)) {
    PaintState& p = StateOf(w);
    if (!p.ownDc || p.ownWidth != width || p.ownHeight != height) {
      if (!p.ownDc) p.ownDc = CreateCompatibleDC(nullptr);
      HBITMAP bitmap = MakeBitmap(p.ownDc, width, height, nullptr);
      HGDIOBJ previous = SelectObject(p.ownDc, bitmap);
      // Only the first selection answers the context's original bitmap; later ones answer the
      // previous ownBitmap. The new bitmap goes in before the old one is deleted, since a selected
      // bitmap must not be deleted.
      if (!p.ownOld) p.ownOld = previous;
      if (p.ownBitmap) DeleteObject(p.ownBitmap);
      p.ownBitmap = bitmap;
      p.ownWidth = width;
      p.ownHeight = height;
    }
    dc = p.ownDc;
    open.own = true;
    // A clip left from an earlier use would keep CopyIn from filling the whole bitmap.
    SelectClipRgn(dc, nullptr);
  } else {
    dc = CreateCompatibleDC(nullptr);
    open.bitmap = MakeBitmap(dc, width, height, nullptr);
    open.old = SelectObject(dc, open.bitmap);
  }
  CopyIn(dc, w, whole);
  if (paint) {
    open.paint = true;
    open.paintRect = *paint;
    // Comes after CopyIn for the same reason. An empty paint rectangle clips away all drawing.
    IntersectClipRect(dc, paint->left, paint->top, paint->right, paint->bottom);
  }
  Open()[dc] = open;
  return dc;
}

// Answers 0 for a context that is not in the table, such as one released before, and 1 otherwise.
int Release(HDC dc) {
  auto it = Open().find(dc);
  if (it == Open().end()) return 0;
  OpenDc open = it->second;
  Open().erase(it);
  if (!open.screen) {
    // The window may have been destroyed while its context was out; the pixels are then dropped,
    // but the context is still freed below.
    if (Window* w = FindQuiet(open.window)) CopyOut(dc, w, open);
  }
  if (open.own) {
    SelectClipRgn(dc, nullptr);
    return 1;
  }
  SelectObject(dc, open.old);
  if (open.bitmap) DeleteObject(open.bitmap);
  DeleteDC(dc);
  return 1;
}

}  // namespace

PaintState::~PaintState() {
  if (ownDc) {
    // The original bitmap goes back in first, so that ours is free to be deleted.
    SelectObject(ownDc, ownOld);
    DeleteDC(ownDc);
  }
  if (ownBitmap) DeleteObject(ownBitmap);
  if (backingDc) {
    SelectObject(backingDc, backingOld);
    DeleteDC(backingDc);
  }
  if (backingBitmap) DeleteObject(backingBitmap);
}

// Expects a top-level window. The answer holds until that window changes size, as the next call
// then replaces the context, the bitmap and the pixel pointer, so it should be fetched anew for
// each use.
HDC BackingOf(Window* top) {
  PaintState& p = StateOf(top);
  int width = std::max<int>(1, top->rect.right - top->rect.left);
  int height = std::max<int>(1, top->rect.bottom - top->rect.top);
  if (p.backingDc && p.width == width && p.height == height) return p.backingDc;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = MakeBitmap(dc, width, height, &bits);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  if (p.backingDc) {
    // Keeps the old picture at the top left. Growing from 100 to 150 wide keeps 100 columns and
    // leaves 50 in the button face colour until they are painted.
    BitBlt(dc, 0, 0, std::min(width, p.width), std::min(height, p.height), p.backingDc, 0, 0, SRCCOPY);
    SelectObject(p.backingDc, p.backingOld);
    DeleteDC(p.backingDc);
    DeleteObject(p.backingBitmap);
  }
  p.backingDc = dc;
  p.backingBitmap = bitmap;
  p.backingOld = old;
  p.backingBits = bits;
  p.width = width;
  p.height = height;
  return dc;
}

// Copies a window's pixels, frame included, out of the backing as 0x00RRGGBB. An empty window
// answers false and leaves the results untouched.
bool WindowPixels(Window* w, std::vector<uint32_t>* pixels, int* width, int* height) {
  Window* top = TopLevelOf(w);
  // Brings the backing to the window's present size before its fields are read.
  BackingOf(top);
  PaintState& p = StateOf(top);
  RECT area = AreaOf(w, true);
  int cx = area.right - area.left, cy = area.bottom - area.top;
  if (cx <= 0 || cy <= 0 || !p.backingBits) return false;
  pixels->assign(size_t(cx) * size_t(cy), 0);
  const auto* bits = static_cast<const uint32_t*>(p.backingBits);
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) {
      int bx = area.left + x, by = area.top + y;
      // Parts of a child that reach beyond its top-level window have no pixels and stay 0.
      if (bx < 0 || by < 0 || bx >= p.width || by >= p.height) continue;
      (*pixels)[size_t(y) * size_t(cx) + size_t(x)] = bits[size_t(by) * size_t(p.width) + size_t(bx)] & 0xFFFFFF;
    }
  *width = cx;
  *height = cy;
  return true;
}

void PaintNonClient(Window* w) {
  Insets in = FrameInsets(w->style, w->exStyle);
  if (!in.left && !in.top && !in.right && !in.bottom) return;
  // A context for the whole window has the client area cut from its region, so a frame drawn too
  // far inward does not reach the contents.
  HDC dc = Hand(w, true, nullptr);
  DrawNonClient(w, dc, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
  Release(dc);
}

void PaintPending(Window* w) {
  // Paints one window a round and gathers the tree afresh each time, since a handler may create,
  // destroy or invalidate windows. The limit ends the loop when a handler does not validate its
  // window, which would be found again each round.
  for (int round = 0; round < 64; ++round) {
    std::vector<Window*> tree{w};
    for (size_t i = 0; i < tree.size(); ++i)
      for (Window* c : tree[i]->children) tree.push_back(c);
    Window* next = nullptr;
    for (Window* x : tree)
      if (NeedsPaint(x)) {
        next = x;
        break;
      }
    if (!next) return;
    MSG msg{next->handle, WM_PAINT, 0, 0, 0, {}};
    DispatchMessageW(&msg);
  }
}

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  Window* w = Find(window);
  if (!w || !paint) return nullptr;
  memset(paint, 0, sizeof *paint);
  auto hold = Hold(w);
  // The frame is drawn through its own context, released before the client context takes its copy.
  if (IsVisible(w)) PaintNonClient(w);
  paint->rcPaint = NeedsPaint(w) ? w->update : RECT{0, 0, 0, 0};
  bool erase = w->erase;
  // Clears the region only after rcPaint and erase were read from it, and before the handlers run,
  // so an invalidation made while painting stays for the next WM_PAINT.
  Validate(w, nullptr);
  paint->hdc = Hand(w, false, &paint->rcPaint);
  // Erases into the paint context, within rcPaint. fErase tells the program to erase by itself
  // when the handler answered 0.
  if (erase) paint->fErase = !Send(w, WM_ERASEBKGND, WPARAM(paint->hdc), 0);
  return paint->hdc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  (void)window;
  // The table knows which window the context belongs to, so the handle given here is not needed.
  // This is where the painting reaches the backing.
  Release(paint->hdc);
  return TRUE;
}

HDC WINAPI GetDC(HWND window) {
  if (!window || window == DesktopHandle()) {
    // A memory context without a bitmap of ours: it serves for measuring text and making
    // compatible objects, and drawing on it shows nowhere.
    HDC dc = CreateCompatibleDC(nullptr);
    OpenDc open;
    open.screen = true;
    Open()[dc] = open;
    return dc;
  }
  Window* w = Find(window);
  return w ? Hand(w, false, nullptr) : nullptr;
}

HDC WINAPI GetWindowDC(HWND window) {
  Window* w = Find(window);
  return w ? Hand(w, true, nullptr) : nullptr;
}

int WINAPI ReleaseDC(HWND, HDC dc) { return Release(dc); }

}  // extern "C"
