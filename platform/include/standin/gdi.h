// The stand-in's own view of the user-mode graphics, for tests and hosts: the live
// objects, what lies behind a context, and the per-process module caches.
#pragma once

#include <standin/engine_host.h>
#include <win/gdi.h>

namespace standin::gdi {

// Handles of contexts and objects still alive in this process (stock objects not
// counted).
ZB_API int64_t LiveObjects();
// The surface a context draws on (a printer's surface or a memory context's bitmap); null
// for an information context or a dead handle.
ZB_API SURFOBJ* SurfaceOf(HDC dc);
// The engine host's device context behind a printer or information context, and the
// host that loaded its driver.
ZB_API DeviceContext* DeviceOf(HDC dc);
ZB_API const EngineHost* HostOf(HDC dc);
// The spooler job of the context's open (or last) document, 0 when none.
ZB_API DWORD JobOf(HDC dc);
// Unloads the drivers and configuration modules this process loaded for its contexts
// (they stay loaded while a context uses them).
ZB_API void ReleaseModules();

}  // namespace standin::gdi
