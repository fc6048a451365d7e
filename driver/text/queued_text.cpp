// Queued text of halftoned-tile pages: two lists of outer nodes, each with an inner list.
#include "driver/alloc.h"
#include "driver/pdev.h"
#include "driver/fonts/device_fonts.h"
#include "driver/text/queued_text.h"

namespace {
struct QueueNode {
  QueueNode* next;
  QueueNode* inner;
};

void FreeList(void* head) {
  for (auto* node = static_cast<QueueNode*>(head); node;) {
    QueueNode* next = node->next;
    for (QueueNode* inner = node->inner; inner;) {
      QueueNode* following = inner->next;
      DriverFree(inner);
      inner = following;
    }
    DriverFree(node);
    node = next;
  }
}
}  // namespace

void FreeQueuedText(DriverPdev* pdev) {
  FreeList(pdev->realizedFonts);
  FreeList(pdev->queuedText);
  pdev->realizedFonts = pdev->queuedText = nullptr;
}

// No text is queued on these pages yet, so every band's queue is empty.
int ReplayQueuedText(DriverPdev*) { return 1; }

// Nor can any queued run lie under a drawing.
void RasterizeOverlappedText(DriverPdev*, const RECTL*, const RECTL*) {}

// No run is queued yet: the engine draws every run into the band.
BOOL QueueDeviceText(DriverPdev*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                     const TextRunInfo*) {
  return FALSE;
}
