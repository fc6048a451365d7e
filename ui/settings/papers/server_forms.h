// The spooler-form group of the paper lists: the spooler's user forms whose size the
// model can print (within its custom-paper limits), numbered 896, 897, ... in the
// spooler's enumeration order. An id is valid only while the spooler's form list stays
// as it is; every call enumerates afresh.
#pragma once

#include <common/devmode.h>
#include <ui/settings/papers/paper_tables.h>
#include <win/spooler.h>

// The model's custom-paper limits (its PaperLimits entry) in micrometres, the unit of the
// spooler's form sizes. False, with all limits 0, when the entry cannot be read.
struct ServerFormLimits {
  LONG minWidth, maxWidth, minHeight, maxHeight;
};
bool ReadServerFormLimits(const DriverDevmode* devmode, ServerFormLimits* limits);

// The qualifying forms of one enumeration, held for the life of the object.
class ServerForms {
 public:
  ServerForms(HANDLE printer, const DriverDevmode* devmode);
  ~ServerForms();
  ServerForms(const ServerForms&) = delete;
  ServerForms& operator=(const ServerForms&) = delete;

  WORD Count() const { return count_; }
  // Qualifying form `index` (0 is id 896), or null.
  const FORM_INFO_1W* At(WORD index) const;
  // The form with that paper id, or null (also for ids below 896).
  const FORM_INFO_1W* ById(WORD paperId) const;

 private:
  HGLOBAL block_ = nullptr;
  const FORM_INFO_1W** qualifying_ = nullptr;
  WORD count_ = 0;
};

// The qualifying forms as paper lists (each slot may be null; see paper_list.h): ids from
// 896, ANSI names, sizes in 0.1 mm. Result the number listed; with none, every slot
// receives null. A list that cannot grow ends the walk with what was listed.
WORD ListServerForms(HANDLE printer, const DriverDevmode* devmode, WORD** ids, PaperSizeEntry** sizes, char** names);

// 1 when the spooler form `paperId` exists: id 768, flags 0, its size in 1/1200 inch,
// and the four variant areas that keep the unprintable borders of the paper set's
// custom entry (of its first entry when the set has no custom entry). 0 for ids below
// 896 and forms that do not exist; the outputs are then left alone.
WORD GetServerFormGeometry(HANDLE printer, const DriverDevmode* devmode, WORD paperId, WORD* id, WORD* flags,
                           WORD* width, WORD* height, WORD setIndex, PaperVariantMargins variants[4]);

// 1 when the spooler form `paperId` exists: its record in the level-1 layout, the name a
// copy in a new local memory block that the receiver frees (LocalFree).
WORD GetServerForm(HANDLE printer, const DriverDevmode* devmode, WORD paperId, FORM_INFO_1W* form);

// The qualifying forms into fixed arrays: ids from 896, ANSI names in 64-byte slots (cut
// to 63 characters), at most `capacity` entries; the element after the last is cleared
// when there is room for it. Either array may be null. Result the number written.
WORD ListServerFormsInto(HANDLE printer, const DriverDevmode* devmode, WORD* ids, char (*names)[64],
                         WORD capacity);
