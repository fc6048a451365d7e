// The glyph memory estimate shared by the interface library and the graphics driver.
#include <common/glyph_memory.h>

LONG EstimateGlyphMemory(SHORT count, LONG width, LONG height) {
  // The division by 8 is an arithmetic shift, as the printer-memory budget was made with.
  return (((width + 7) >> 3) * height + 63) * LONG(count);
}
