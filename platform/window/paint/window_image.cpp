// Taking a window's picture: what is pending is painted first, parents before children,
// then the window's rectangle is read from its top-level window's backing bitmap; the
// PNG file is written with libpng, 8-bit RGB.
#include "../window_private.h"

#include <standin/window.h>

#include <png.h>

#include <cstdio>

namespace standin {

bool CaptureWindow(HWND window, WindowImage* image) {
  wnd::Window* w = wnd::Find(window);
  if (!w || !image) return false;
  wnd::PaintPending(wnd::TopLevelOf(w));
  if (!wnd::FindQuiet(window)) return false;
  return wnd::WindowPixels(w, &image->pixels, &image->width, &image->height);
}

bool SaveWindowPng(HWND window, const std::string& hostPath) {
  WindowImage image;
  if (!CaptureWindow(window, &image)) return false;
  FILE* file = fopen(hostPath.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  std::vector<png_byte> row(size_t(image.width) * 3);
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
        row[size_t(x) * 3] = png_byte(p >> 16);
        row[size_t(x) * 3 + 1] = png_byte(p >> 8);
        row[size_t(x) * 3 + 2] = png_byte(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return fclose(file) == 0 && ok;
}

}  // namespace standin
