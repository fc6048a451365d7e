// The picture control: a bitmap of the language library (or of a given module), drawn
// stretched, centred or as it is, optionally with a transparent key colour, and with a
// palette that a page can animate through a colour transform.
#include <dialogs/controls/custom_controls.h>

#include <win/gdi.h>
#include <win/controls.h>
#include <win/images.h>
#include <win/memory.h>
#include <win/messages.h>
#include <win/paint.h>
#include <win/palette.h>

#include <cstring>

namespace {

// Keeps one record per window, its pointer in the window's first extra long: WM_CREATE makes it
// and WM_DESTROY frees it along with the picture. A name or id sent by WM_SETTEXT or WM_USER + 1
// loads a bitmap and, at 8 bits a pixel or fewer, builds a palette from its colour table plus a
// plain copy of the entries. WM_PAINT draws from the bitmap and palette, while WM_USER runs the
// copy's colours through a transform and hands them to AnimatePalette. The module set by WM_USER +
// 2 counts only for later loads, so it has to be sent before the name.
PictureControlRecord* Record(HWND window) {
  return reinterpret_cast<PictureControlRecord*>(uintptr_t(GetWindowLongW(window, 0)));
}

// Clears each handle after freeing it, so a second call does no harm. Style, key colour and module
// stay, and so apply to the next picture too.
void FreePicture(PictureControlRecord* r) {
  if (r->paletteCopy) GlobalFree(r->paletteCopy);
  if (r->palette) DeleteObject(r->palette);
  if (r->bitmap) DeleteObject(r->bitmap);
  r->paletteCopy = nullptr;
  r->palette = nullptr;
  r->bitmap = nullptr;
  r->transform = nullptr;
}

// 0 when loaded, -1 when the picture cannot be.
LRESULT LoadPicture(HWND window, PictureControlRecord* r, LPCWSTR name) {
  // The old picture goes before the new one is tried, so a failed load leaves the control empty
  // and Paint draws nothing.
  FreePicture(r);
  HINSTANCE from = r->instance ? r->instance
                               : reinterpret_cast<HINSTANCE>(uintptr_t(GetWindowLongW(window, GWL_HINSTANCE)));
  // The DIB section keeps the resource's own depth and colour table; a bitmap converted to the
  // screen's format would have no table for GetDIBColorTable to read.
  r->bitmap = static_cast<HBITMAP>(LoadImageW(from, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!r->bitmap) return -1;
  BITMAP bm{};
  GetObjectW(r->bitmap, sizeof bm, &bm);
  int bits = bm.bmPlanes * bm.bmBitsPixel;
  // Only indexed bitmaps need a palette: 4 bits give 16 entries and 8 bits give 256, while a
  // 24-bit picture skips this block and has none.
  if (bits >= 1 && bits <= 8) {
    UINT count = 1u << bits;
    RGBQUAD table[256];
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, r->bitmap);
    UINT got = GetDIBColorTable(memory, 0, count, table);
    SelectObject(memory, old);
    DeleteDC(memory);
    // A picture may define fewer colours than its depth allows; the rest become black instead of
    // whatever was on the stack.
    for (UINT i = got; i < count; ++i) table[i] = RGBQUAD{};
    // LOGPALETTE already contains one entry, hence count - 1. With GMEM_FIXED the handle is the
    // pointer itself, so FreePicture can pass it straight to GlobalFree.
    auto* copy = static_cast<LOGPALETTE*>(
        GlobalAlloc(GMEM_FIXED, sizeof(LOGPALETTE) + (count - 1) * sizeof(PALETTEENTRY)));
    if (copy) {
      copy->palVersion = 0x300;
      copy->palNumEntries = WORD(count);
      for (UINT i = 0; i < count; ++i)
        copy->palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
      r->paletteCopy = copy;
      r->palette = CreatePalette(copy);
    }
  }
  InvalidateRect(window, nullptr, FALSE);
  return 0;
}

void Animate(HWND window, PictureControlRecord* r, PaletteTransformProc transform) {
  r->transform = transform;
  if (!r->paletteCopy || !transform || !r->palette) return;
  WORD n = r->paletteCopy->palNumEntries;
  SIZE_T bytes = sizeof(LOGPALETTE) + (n - 1) * sizeof(PALETTEENTRY);
  auto* changed = static_cast<LOGPALETTE*>(GlobalAlloc(GMEM_FIXED, bytes));
  if (!changed) return;
  // The work is done on a second copy, so paletteCopy keeps the loaded colours and each transform
  // starts from them, not from the result of the last one.
  memcpy(changed, r->paletteCopy, bytes);
  for (WORD i = 0; i < n; ++i) {
    PALETTEENTRY& e = changed->palPalEntry[i];
    // The transform takes and returns red in the high byte, the reverse of a COLORREF: red 255,
    // green 128, blue 0 goes in as 0xFF8000.
    DWORD c = transform(DWORD(e.peRed) << 16 | DWORD(e.peGreen) << 8 | e.peBlue);
    e.peRed = BYTE(c >> 16);
    e.peGreen = BYTE(c >> 8);
    e.peBlue = BYTE(c);
  }
  HDC dc = GetDC(window);
  HPALETTE old = SelectPalette(dc, r->palette, FALSE);
  AnimatePalette(r->palette, 0, n, changed->palPalEntry);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(window, dc);
  GlobalFree(changed);
}

void Paint(HWND window, HDC dc, PictureControlRecord* r) {
  if (!r->bitmap) return;
  HPALETTE oldPalette = nullptr;
  if (r->palette) {
    // The palette must be selected and realised before the first blit, or the colours would be
    // matched against the wrong palette.
    oldPalette = SelectPalette(dc, r->palette, TRUE);
    RealizePalette(dc);
  }
  RECT client;
  GetClientRect(window, &client);
  BITMAP bm{};
  GetObjectW(r->bitmap, sizeof bm, &bm);
  bool stretch = r->style & kPictureStretch;
  int w = stretch ? client.right : bm.bmWidth, h = stretch ? client.bottom : bm.bmHeight;
  int x = 0, y = 0;
  if (r->style & kPictureCentre) {
    // A 120-pixel picture in a 200-pixel client starts at 40; one 240 pixels wide starts at -20
    // and loses 20 on either side.
    x = (client.right - bm.bmWidth) / 2;
    y = (client.bottom - bm.bmHeight) / 2;
  }
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ oldSource = SelectObject(source, r->bitmap);
  if (r->style & kPictureTransparent) {
    // picture at the drawn size
    HDC picture = CreateCompatibleDC(dc);
    HBITMAP pictureBits = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ oldPicture = SelectObject(picture, pictureBits);
    // COLORONCOLOR drops or repeats pixels without blending them, so key-coloured pixels still
    // match the key exactly after scaling.
    SetStretchBltMode(picture, COLORONCOLOR);
    StretchBlt(picture, 0, 0, w, h, source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    // what lies under it now
    HDC back = CreateCompatibleDC(dc);
    HBITMAP backBits = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ oldBack = SelectObject(back, backBits);
    BitBlt(back, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    // the mask: 1 where the key colour is
    HDC mask = CreateCompatibleDC(dc);
    HBITMAP maskBits = CreateBitmap(w, h, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(mask, maskBits);
    // A blit from colour to one bit sets 1 where the source equals the source DC's background
    // colour, so the key is set on `picture`, not on `mask`.
    SetBkColor(picture, r->key);
    BitBlt(mask, 0, 0, w, h, picture, 0, 0, SRCCOPY);
    // back ^ picture, & mask, ^ picture: the background where the key was, else the picture
    SetBkColor(back, RGB(255, 255, 255));
    // Going from one bit to colour, 1 takes the background colour and 0 the text colour; white and
    // black make the mask all ones or all zeros for SRCAND.
    SetTextColor(back, RGB(0, 0, 0));
    // With background 0x55 and picture 0x0F the XOR gives 0x5A. Mask 1 keeps it and the last XOR
    // returns 0x55; mask 0 clears it and the last XOR returns 0x0F.
    BitBlt(back, 0, 0, w, h, picture, 0, 0, SRCINVERT);
    BitBlt(back, 0, 0, w, h, mask, 0, 0, SRCAND);
    BitBlt(back, 0, 0, w, h, picture, 0, 0, SRCINVERT);
    BitBlt(dc, x, y, w, h, back, 0, 0, SRCCOPY);
    // Each bitmap is taken out of its DC first, because GDI does not delete one that is still
    // selected.
    SelectObject(mask, oldMask);
    DeleteObject(maskBits);
    DeleteDC(mask);
    SelectObject(back, oldBack);
    DeleteObject(backBits);
    DeleteDC(back);
    SelectObject(picture, oldPicture);
    DeleteObject(pictureBits);
    DeleteDC(picture);
  } else if (stretch) {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, x, y, w, h, source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  } else {
    BitBlt(dc, x, y, w, h, source, 0, 0, SRCCOPY);
  }
  SelectObject(source, oldSource);
  DeleteDC(source);
  if (r->palette) SelectPalette(dc, oldPalette, TRUE);
}

// Realises the palette in the background; true when colours changed (then repainted).
bool Realise(HWND window, PictureControlRecord* r) {
  if (!r || !r->palette) return false;
  HDC dc = GetDC(window);
  HPALETTE old = SelectPalette(dc, r->palette, TRUE);
  // The result counts the entries whose system colour changed; at 0 the pixels on screen are still
  // right and no repaint is asked for.
  UINT changed = RealizePalette(dc);
  SelectPalette(dc, old, TRUE);
  ReleaseDC(window, dc);
  if (changed) InvalidateRect(window, nullptr, TRUE);
  return changed != 0;
}

}  // namespace

ZB_EXPORT LRESULT CALLBACK ZembrikPclBitmapControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PictureControlRecord* r = Record(window);
  switch (message) {
    case WM_CREATE: {
      auto* made = static_cast<PictureControlRecord*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(PictureControlRecord)));
      if (!made) return -1;
      made->style = kPictureStretch;
      // The pointer must be stored before the WM_SETTEXT below, which comes back into this
      // procedure and looks the record up.
      SetWindowLongW(window, 0, LONG(uintptr_t(made)));
      auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The answer is ignored, so a control whose picture cannot be loaded is still created, only
      // empty.
      if (create && create->lpszName) SendMessageW(window, WM_SETTEXT, 0, LPARAM(create->lpszName));
      return 0;
    }
    case WM_SETTEXT:
    case WM_USER + 1: {
      if (!r) return -1;
      auto name = reinterpret_cast<LPCWSTR>(lParam);
      // IS_INTRESOURCE is tested first because an integer id is not an address that can be read. A
      // null or empty name leaves the present picture in place.
      if (!name || (!IS_INTRESOURCE(name) && !name[0])) return 0;
      LRESULT loaded = LoadPicture(window, r, name);
      if (loaded != 0) return loaded;
      // An integer id is no text to keep.
      if (IS_INTRESOURCE(name) || message != WM_SETTEXT) return 0;
      return DefWindowProcW(window, WM_SETTEXT, wParam, lParam);
    }
    case WM_USER:
      if (r) Animate(window, r, reinterpret_cast<PaletteTransformProc>(lParam));
      return 0;
    case WM_USER + 2:
    case WM_USER + 3:
    case WM_USER + 4:
    case WM_USER + 5:
    case WM_USER + 6:
      // These messages only change the record; nothing is invalidated, so the effect shows at the
      // next load or paint.
      if (r) {
        if (message == WM_USER + 2) r->instance = reinterpret_cast<HINSTANCE>(lParam);
        if (message == WM_USER + 3) r->style |= kPictureTransparent, r->key = COLORREF(lParam);
        if (message == WM_USER + 4) r->style &= ~kPictureTransparent;
        if (message == WM_USER + 5) r->style = (lParam & 1) ? r->style | kPictureStretch : r->style & ~kPictureStretch;
        if (message == WM_USER + 6)
          r->style = ((lParam & 1) ? r->style | kPictureCentre : r->style & ~kPictureCentre) & ~kPictureStretch;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint runs even without a record, since an update region left unvalidated would bring
      // WM_PAINT back again and again.
      HDC dc = BeginPaint(window, &ps);
      if (r) Paint(window, dc, r);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_LBUTTONUP:
      SendMessageW(GetParent(window), WM_COMMAND, WPARAM(GetDlgCtrlID(window)),
                   LPARAM((DWORD(wParam) << 16) | (uintptr_t(window) & 0xFFFF)));
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == 0) return DefWindowProcW(window, message, wParam, lParam);
      [[fallthrough]];
    case WM_QUERYNEWPALETTE: return Realise(window, r) ? 1 : 0;
    case WM_PALETTECHANGED:
      // Realising a palette can itself cause WM_PALETTECHANGED, so the control skips its own to
      // avoid answering itself endlessly.
      if (reinterpret_cast<HWND>(wParam) != window) Realise(window, r);
      return 0;
    case WM_DESTROY:
      if (r) {
        FreePicture(r);
        GlobalFree(r);
        // Messages still follow WM_DESTROY; the cleared slot makes them find no record instead of
        // a freed one.
        SetWindowLongW(window, 0, 0);
      }
      return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}
