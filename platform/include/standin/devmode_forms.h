// The two forms of a settings record: the wide one the spooler stores and hands its
// drivers, and the ANSI one of the ANSI spooler functions (both names in single bytes
// of the active code page, so the public part is 64 bytes shorter, 32 when it ends
// before the form name). The driver's private part is copied as it stands.
#pragma once

#include <win/base.h>

#include <vector>

struct DEVMODEA;
struct DEVMODEW;

namespace standin {

// `in` as a wide record; empty for a record too short to carry its fields mask or one
// whose wide size would not fit its size word. Reads dmSize + dmDriverExtra bytes only.
ZB_API std::vector<BYTE> WideDevmode(const DEVMODEA* in);

// `in` as an ANSI record, empty for a record too short to carry its fields mask. Reads
// dmSize + dmDriverExtra bytes only.
ZB_API std::vector<BYTE> AnsiDevmode(const DEVMODEW* in);

}  // namespace standin
