// The bridge to the printer toolkit ZBQRN4TE: the tagged-list writer and reader, the
// request of each type, and the exports that start the toolkit and answer its feedback
// (common/toolkit.h has the list format, the tags and the commands).
#pragma once

#include <common/toolkit.h>
#include <win/base.h>

#include <string_view>
#include <vector>

// A tagged list being written in a movable global block of 172 bytes that grows, when
// the free space is less than an element's data length + 6, so that the free space is
// exactly that.
class TaggedListWriter {
 public:
  static constexpr DWORD kInitialSize = 172;
  TaggedListWriter() = default;
  ~TaggedListWriter();
  TaggedListWriter(const TaggedListWriter&) = delete;
  TaggedListWriter& operator=(const TaggedListWriter&) = delete;

  // False (and the writer failed for good) when the block or its growth cannot be had or
  // the data does not fit a step.
  bool Add(WORD tag, const void* data, DWORD length);
  bool AddWord(WORD tag, WORD value) { return Add(tag, &value, sizeof value); }
  bool AddDword(WORD tag, DWORD value) { return Add(tag, &value, sizeof value); }
  // A text with its NUL; a null text goes as an empty one.
  bool AddText(WORD tag, const char* text);
  bool AddText(WORD tag, std::string_view text);
  bool End() { return Add(kTagEnd, nullptr, 0); }

  bool failed() const { return failed_; }
  DWORD used() const { return used_; }
  HGLOBAL handle() const { return block_; }
  // The list, locked; the caller owns the block from then on (GlobalHandle finds it).
  BYTE* Take();

 private:
  HGLOBAL block_ = nullptr;
  BYTE* data_ = nullptr;
  DWORD size_ = 0;
  DWORD used_ = 0;
  bool failed_ = false;
};

// One element of a list that was read.
struct TaggedElement {
  WORD tag;
  WORD length;  // the data's
  const BYTE* data;
};

// Reads a list handed in by the toolkit, checking it whole: it must be the start of a
// live global block, every step at least 5 and within the block, the end element inside
// the block, the texts (tags 4, 9, 16, 17, 24) ended within their data and the numbers
// (1, 2 and 8 of 2 bytes, 18 of 4) of their width. False for a faulty list.
bool ReadTaggedList(const BYTE* list, std::vector<TaggedElement>* elements);

// Adds the macro list of the printer's "Macro" table for `macroType` (tags 8 and 9 per
// macro) and the font list of its metrics files (a kind element, 17, 16 per soft font;
// a kind element, 24 per cartridge). False when a table cannot be opened or an element
// cannot be added.
bool AddMacroList(TaggedListWriter& list, const char* printerName, WORD macroType);
bool AddFontList(TaggedListWriter& list, const char* printerName);

// The request of `type` (1, 2, 3, 4 or 6), locked in its global block; null for another
// type or when it cannot be built. `options` are the values of tags 11, 12 and 13.
BYTE* BuildToolkitRequest(WORD type, const char* printerName, const char* port, const char* extra, WORD macroType,
                          const WORD (&options)[3], WORD* resultWord);
// Frees a list that Take handed out.
void FreeTaggedList(BYTE* list);

extern "C" ZB_API DWORD WINAPI CallToolKitUtil(HWND owner, const char* printerName, WORD requestType,
                                               const char* extra, WORD option1, WORD option2, WORD macroType);
extern "C" ZB_API DWORD WINAPI CallToolKitCommon(HWND owner, const char* printerName, const char* port,
                                                 WORD requestType, WORD option1, WORD option2, WORD macroType,
                                                 const char* extra);
extern "C" ZB_API DWORD WINAPI ZBToolKitFeedBack(DWORD ignored, BYTE* list);
