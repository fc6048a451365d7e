// Helpers of the collection converters: the printer's papers as a working list that an
// import extends as it adds papers (so later entries see them), the lists the record
// tables hand out taken into vectors (and their blocks freed), and the text fields.
#pragma once

#include <ui/settings/dcd/engine/dcd_items.h>

#include <string>
#include <vector>

struct DcdPaper {
  WORD id;
  std::string name;
};

class DcdPaperList {
 public:
  // Every paper of the printer (the complete paper list, read into its fixed arrays of
  // 66 entries), or only its spooler forms (98 entries).
  static DcdPaperList AllPapers(const DcdContext* context);
  static DcdPaperList SpoolerForms(const DcdContext* context);

  // The first paper of that name, compared without regard to case; null when none.
  const DcdPaper* Named(const char* name) const;
  bool UsesId(WORD id) const;
  // The lowest id from `first` to `last` that no listed paper uses; 0 when none is free.
  WORD FreeId(WORD first, WORD last) const;
  void Add(WORD id, const char* name) { papers_.push_back({id, name}); }

 private:
  std::vector<DcdPaper> papers_;
};

// Takes a handed-out list: u16 ids up to the count, and frees the block.
std::vector<WORD> TakeDcdIds(WORD* list, WORD count);
// Takes packed names (each ended by a NUL, the list by an empty name) and frees the block.
std::vector<std::string> TakeDcdNames(char* list);
// Frees a list block handed out locked.
void FreeDcdList(void* list);

// A text field of `N` bytes as a string, never past the field.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
// Copies `text` into a field, cut to N - 1 characters and zero-filled.
template <size_t N>
void SetFieldText(char (&field)[N], const char* text) {
  memset(field, 0, N);
  if (text) memcpy(field, text, strnlen(text, N - 1));
}
bool DcdTextEquals(const std::string& a, const std::string& b);
