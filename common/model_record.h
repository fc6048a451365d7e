// ModelRecord: a printer model's name and its 82-byte record of 41 words, as the model
// description resources hold it and the settings record embeds it at offset 308.
#pragma once

#include <win/base.h>

#pragma pack(push, 1)

struct ModelRecord {
  char name[32];  // ANSI model name, NUL-terminated inside the field
  WORD w[41];     // w0..w40; the meaning of each word is given where it is read
};

#pragma pack(pop)

static_assert(sizeof(ModelRecord) == 114);
static_assert(offsetof(ModelRecord, w) == 32);
