// Bitmap resources as bitmaps of the drawing layer.
#include "icons.h"

#include <standin/system.h>

namespace standin::wnd {

HANDLE LoadBitmapImage(HINSTANCE, LPCWSTR, UINT) {
  SetLastErrorValue(ERROR_RESOURCE_DATA_NOT_FOUND);
  return nullptr;
}

}  // namespace standin::wnd
