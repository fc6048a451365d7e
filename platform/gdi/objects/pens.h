// What a pen makes of a line on a context: whether it is geometric, its line attributes
// and its width in device pixels.
#pragma once

#include "platform/gdi/draw/draw_call.h"
#include "platform/gdi/context/transform.h"

namespace standin::gdi {

bool PenIsGeometric(const Pen& pen, const Mapping& mapping);
LineSpec LineSpecOf(const Pen& pen, const Mapping& mapping);
double PenDeviceWidth(const Pen& pen, const Mapping& mapping);

}  // namespace standin::gdi
