// Records that the typed record tables exchange with their callers in other modules (the
// dialog library through the interface library's callback): a user paper as a
// PaperDescription, the body of a custom form's definition, and the size entries of the
// paper lists. Lengths are in 1/1200 inch unless said otherwise.
#pragma once

#include <win/base.h>

#include <cstddef>

#pragma pack(push, 1)

// One geometry variant of a paper: 0 portrait, 1 landscape, 2 and 3 the alternates.
struct PaperVariantMargins {
  WORD printableWidth;
  WORD printableHeight;
  WORD leftMargin;
  WORD topMargin;
};

struct PaperDescription {
  char name[64];
  WORD paperId;  // a user paper's base paper id
  WORD flags;
  WORD width;
  WORD height;
  PaperVariantMargins variants[4];
};

// A custom form: the paper it prints on and the overlays and watermarks of its two sides.
struct CustomFormAttachment {
  char name[64];  // empty: none
  WORD flag;
};

struct CustomFormBody {
  char name[64];
  WORD paperId;
  WORD paperType;
  CustomFormAttachment frontOverlay;
  CustomFormAttachment backOverlay;
  CustomFormAttachment frontWatermark;
  CustomFormAttachment backWatermark;
};

// An entry of a paper list's sizes, in 0.1 mm; the list ends with {0, 0}.
struct PaperSizeEntry {
  INT width;
  INT height;
};

#pragma pack(pop)

static_assert(sizeof(PaperVariantMargins) == 8);
static_assert(sizeof(PaperDescription) == 104);
static_assert(offsetof(PaperDescription, paperId) == 64);
static_assert(offsetof(PaperDescription, variants) == 72);
static_assert(sizeof(CustomFormAttachment) == 66);
static_assert(sizeof(CustomFormBody) == 332);
static_assert(offsetof(CustomFormBody, paperId) == 64);
static_assert(offsetof(CustomFormBody, frontOverlay) == 68);
static_assert(offsetof(CustomFormBody, backOverlay) == 134);
static_assert(offsetof(CustomFormBody, frontWatermark) == 200);
static_assert(offsetof(CustomFormBody, backWatermark) == 266);
static_assert(sizeof(PaperSizeEntry) == 8);
