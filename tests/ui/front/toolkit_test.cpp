// The printer toolkit bridge of the loaded interface library with the toolkit stand-in
// ZBQRN4TE beside it: the request of each type as the toolkit journals it, the macro and
// font lists, the feedback commands as a table against the stored tables, lists the
// toolkit cannot have meant, and a toolkit that is missing or has no entry.
#include "support/font_fixtures.h"
#include "support/ui_library.h"

#include <common/fonts/font_files.h>
#include <common/toolkit.h>
#include <standin/memory.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/files.h>
#include <win/memory.h>
#include <win/registry.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zbtest {
namespace {

// Names both the spooler's printer and, through FontFile, the font files: "zemOffice.PFM",
// "zemOffice.PCM" and "zemOffice.PCL" in the driver folder.
constexpr char kPrinter[] = "Office";
constexpr char kJournal[] = "C:\\WINDOWS\\TEMP\\zbqrn4te.txt";

// A list element as the test writes it: {tag, data}; a list ends with {0, ""} added.
struct El {
  WORD tag;
  std::string data;
};
// Gives the two bytes as they lie in memory; the decoders below read the low byte first, so both
// sides agree on a little-endian machine.
std::string W(WORD v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
// The NUL added here belongs to the element's data. ListBytes adds one more zero byte after the
// data of every element, which does not count as the text's end: the "unterminated text" case
// below is refused although that byte follows it.
std::string T(const std::string& s) { return s + std::string(1, '\0'); }

// An element is its tag, a step, the data and one zero byte; the step counts all of it, so it is
// the data's size plus 5. "Office" with its NUL is 7 bytes and gets step 12. With `end` false the
// list stays open, so that a test can append faulty elements or a second list.
std::string ListBytes(const std::vector<El>& elements, bool end = true) {
  std::string bytes;
  for (const El& e : elements) bytes += W(e.tag) + W(WORD(e.data.size() + 5)) + e.data + std::string(1, '\0');
  if (end) bytes += W(0) + W(5) + std::string(1, '\0');
  return bytes;
}

// The records of a stored table: per record its fields {key, data}.
using Fields = std::map<WORD, std::string>;
// A record starts with a WORD length that counts itself, then holds fields laid out like list
// elements, up to a field with key 0. The smallest record is therefore 2 + 5 = 7 bytes. Decoding
// stops at the first length that is smaller or runs past the end, and returns the records read
// before it. A key that occurs twice keeps its last data.
std::vector<Fields> Records(const std::string& bytes) {
  std::vector<Fields> records;
  for (size_t at = 0; at + 2 <= bytes.size();) {
    WORD length = WORD(BYTE(bytes[at]) | BYTE(bytes[at + 1]) << 8);
    if (length < 7 || at + length > bytes.size()) break;
    Fields f;
    for (size_t p = at + 2; p + 4 <= at + length;) {
      WORD key = WORD(BYTE(bytes[p]) | BYTE(bytes[p + 1]) << 8), step = WORD(BYTE(bytes[p + 2]) | BYTE(bytes[p + 3]) << 8);
      if (key == 0 || step < 5) break;
      f[key] = bytes.substr(p + 4, step - 5);
      p += step;
    }
    records.push_back(f);
    at += length;
  }
  return records;
}
// "-" tells a missing field from one that holds an empty text; the text is cut at its first NUL.
std::string TextField(const Fields& f, WORD key) {
  auto it = f.find(key);
  return it == f.end() ? "-" : std::string(it->second.c_str());
}
// A missing field, one shorter than two bytes and a stored 0 all give 0, so an expected 0 does not
// prove that the field is there.
WORD WordField(const Fields& f, WORD key) {
  auto it = f.find(key);
  return it == f.end() || it->second.size() < 2 ? 0 : WORD(BYTE(it->second[0]) | BYTE(it->second[1]) << 8);
}

class ToolkitTest : public InterfaceLibraryTest {
 protected:
  void SetUp() override {
    InterfaceLibraryTest::SetUp();
    AddUiPrinter(kPrinter, "Zembrik XL 4500");
    toolkitPath_ = InstallDriverFile("ZBQRN4TE.DLL");
    util_ = Export<PFN_CallToolKitUtil>("CallToolKitUtil");
    common_ = Export<PFN_CallToolKitCommon>("CallToolKitCommon");
    feedback_ = Export<PFN_ZBToolKitFeedBack>("ZBToolKitFeedBack");
    ASSERT_TRUE(util_ && common_ && feedback_);
    CreateDirectoryA("C:\\FONTS", nullptr);
    // Taken last, so that blocks allocated while the library was loaded and the printer added are
    // part of the baseline TearDown compares with.
    globals_ = standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks;
  }
  void TearDown() override {
    // Every request, feedback and answered list went back.
    EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks, globals_);
    InterfaceLibraryTest::TearDown();
  }

  void Script(const std::string& text) { WriteMachineFile(std::string(standin::kDriverFolder) + "\\ZBQRN4TE.TXT", text); }
  // Reading empties the journal, so each call returns only what was written since the one before.
  // A test that checks several things in one journal has to keep the returned string.
  std::string Journal() {
    std::string text = ReadMachineFile(kJournal);
    WriteMachineFile(kJournal, "");
    return text;
  }
  // The journalled request's elements as "tag step value" lines.
  std::vector<std::string> RequestLines(const std::string& journal) {
    // Only the indented lines directly under a "ZBToolKit|" line are taken. The journal indents
    // the lists answered to feedback in the same way, and `inside` keeps those out. When the
    // journal holds several requests, their lines follow one another in the result.
    std::vector<std::string> lines;
    std::istringstream in(journal);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("ZBToolKit|", 0) == 0) {
        inside = true;
        continue;
      }
      if (!inside || line.rfind("  ", 0) != 0) {
        inside = false;
        continue;
      }
      lines.push_back(line.substr(2));
    }
    return lines;
  }
  std::vector<WORD> Tags(const std::vector<std::string>& lines) {
    std::vector<WORD> tags;
    // stoul stops at the first character that is no digit: "11 step 7 1" gives 11.
    for (const std::string& l : lines) tags.push_back(WORD(std::stoul(l)));
    return tags;
  }

  // Feedback through the export, in a global block; the answer.
  DWORD Feed(const std::string& bytes) {
    // The export refuses a list that does not start in a global block, so the bytes are copied
    // into one of exactly their size; a step past the end is then also a step past the block. The
    // block stays the caller's and is freed here after the call.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    auto* list = static_cast<BYTE*>(GlobalLock(block));
    memcpy(list, bytes.data(), bytes.size());
    DWORD answer = feedback_(0, list);
    GlobalUnlock(block);
    GlobalFree(block);
    return answer;
  }
  // Puts the elements that address the command first and the test's groups after them. A macro
  // type of 0 or a null result leaves that element out altogether.
  DWORD Feed(WORD command, std::vector<El> groups, WORD macroType = 0, WORD* result = nullptr) {
    std::vector<El> list = {{kTagFormat, W(command)}, {kTagPrinter, T(kPrinter)}};
    if (macroType) list.push_back({kTagMacroType, W(macroType)});
    if (result) {
      // The element carries the address as four bytes, so the word has to lie in the low 4 GB of
      // the address space.
      DWORD address = DWORD(reinterpret_cast<uintptr_t>(result));
      list.push_back({kTagResultWord, std::string(reinterpret_cast<const char*>(&address), 4)});
    }
    list.insert(list.end(), groups.begin(), groups.end());
    return Feed(ListBytes(list));
  }
  // An answered list, decoded as "tag:value" and freed.
  std::vector<std::string> TakeList(DWORD answer) {
    // The answer is the address of a locked global block that now belongs to the caller, or 0,
    // which gives an empty vector. Each answered list has to be taken exactly once: left alone it
    // fails the block count in TearDown. The end element is returned too, as "0:", so a list of
    // two elements gives three entries.
    std::vector<std::string> out;
    auto* list = reinterpret_cast<BYTE*>(uintptr_t(answer));
    if (!list) return out;
    for (size_t at = 0;;) {
      WORD tag = WORD(list[at] | list[at + 1] << 8), step = WORD(list[at + 2] | list[at + 3] << 8);
      std::string data(reinterpret_cast<const char*>(list + at + 4), step - 5);
      // A macro id is shown as a number, by way of a one-field map so that WordField can decode
      // it; all other data is shown as text up to its first NUL.
      out.push_back(std::to_string(tag) + ":" + (data.size() == 2 && tag == kTagMacroId ? std::to_string(WordField({{0, data}}, 0)) : std::string(data.c_str())));
      if (tag == 0) break;
      at += step;
    }
    // Only the locked pointer was answered, so the handle needed for unlocking and freeing is
    // looked up from it.
    HGLOBAL block = GlobalHandle(list);
    GlobalUnlock(block);
    GlobalFree(block);
    return out;
  }

  // A missing value and an empty one both give no records, so the tests do not tell a removed
  // table from an emptied one.
  std::vector<Fields> Macros() {
    auto value = standin::spooler::GetData(kPrinter, "Macro");
    return value ? Records(std::string(value->data.begin(), value->data.end())) : std::vector<Fields>{};
  }
  // Replaces the whole table; each inner vector becomes one record, in the order given.
  void StoreMacros(const std::vector<std::vector<std::pair<WORD, std::string>>>& records) {
    std::string bytes;
    for (const auto& r : records) bytes += TableRecord(r);
    standin::spooler::SetData(kPrinter, "Macro", REG_BINARY, bytes.data(), bytes.size());
  }
  std::string FontFile(const char* extension) {
    return std::string(standin::kDriverFolder) + "\\zem" + kPrinter + extension;
  }
  std::vector<Fields> SoftFonts() { return Records(ReadMachineFile(FontFile(".PFM"))); }
  std::vector<Fields> Cartridges() { return Records(ReadMachineFile(FontFile(".PCM"))); }
  std::string Install(const std::string& name, const std::string& bytes) {
    std::string path = "C:\\FONTS\\" + name;
    WriteMachineFile(path, bytes);
    return path;
  }

  std::string toolkitPath_;
  PFN_CallToolKitUtil util_ = nullptr;
  PFN_CallToolKitCommon common_ = nullptr;
  PFN_ZBToolKitFeedBack feedback_ = nullptr;
  int64_t globals_ = 0;
};

TEST_F(ToolkitTest, EachRequestTypeCarriesItsElementsInOrder) {
  Script("");
  struct Case {
    // flag1 comes back as element 12 and flag2 as element 13, while element 11 is 1 in every case
    // that has it: type 2 with flags 1 and 0 gives 1, 1, 0. Types 3 and 6 are given both flags and
    // carry none of the three.
    WORD type, flag1, flag2;
    std::vector<WORD> tags;
    std::vector<std::string> options;  // the lines of 11, 12, 13
  };
  const std::vector<Case> cases = {
      {1, 1, 1, {1, 2, 3, 4, 5, 6, 18, 11, 12, 13, 7, 23, 0}, {"11 step 7 1", "12 step 7 1", "13 step 7 1"}},
      {2, 1, 0, {1, 2, 3, 4, 5, 6, 18, 11, 12, 13, 23, 0}, {"11 step 7 1", "12 step 7 1", "13 step 7 0"}},
      {3, 1, 1, {1, 2, 3, 4, 5, 6, 18, 23, 0}, {}},
      {4, 0, 0, {1, 2, 3, 4, 5, 6, 18, 11, 12, 13, 23, 0}, {"11 step 7 1", "12 step 7 0", "13 step 7 0"}},
      {6, 1, 1, {1, 2, 3, 4, 5, 6, 18, 23, 0}, {}},
  };
  // The value expected in element 1 for each request type; types 1 and 2 share the value 3.
  const std::map<WORD, WORD> formats = {{1, 3}, {2, 3}, {3, 4}, {4, 1}, {6, 13}};
  for (const Case& c : cases) {
    // The extra text is passed for every type, though only type 1 may carry it, as element 7. The
    // last argument is the macro type and comes back in element 2.
    EXPECT_EQ(util_(nullptr, kPrinter, c.type, "extra words", c.flag1, c.flag2, 6), 1u);
    std::vector<std::string> lines = RequestLines(Journal());
    EXPECT_EQ(Tags(lines), c.tags) << "type " << c.type;
    // EXPECT_EQ lets the test go on, so a request that is too short, already reported by the tag
    // check, must not be indexed below.
    if (lines.size() < 7) continue;
    EXPECT_EQ(lines[0], "1 step 7 " + std::to_string(formats.at(c.type)));
    EXPECT_EQ(lines[1], "2 step 7 6");
    EXPECT_EQ(lines[2], "3 step 7 1");
    EXPECT_EQ(lines[3], "4 step 12 \"Office\"");  // 7 bytes of name and NUL + 5
    EXPECT_EQ(lines[4], "5 step 18 \"ZBQRN4DA.DLL\"");
    EXPECT_EQ(lines[5], "6 step 11 \"LPT1:\"");
    EXPECT_EQ(lines[6], "18 step 9 (result word)");
    EXPECT_EQ(lines.back(), "0 step 5");
    std::vector<std::string> options;
    for (const std::string& l : lines)
      if (l.rfind("11 ", 0) == 0 || l.rfind("12 ", 0) == 0 || l.rfind("13 ", 0) == 0) options.push_back(l);
    EXPECT_EQ(options, c.options) << "type " << c.type;
    bool extra = false;
    for (const std::string& l : lines) extra |= l == "7 step 17 \"extra words\"";
    EXPECT_EQ(extra, c.type == 1);
  }
  // Another type makes no request; a printer that cannot be opened goes with "LPT1".
  EXPECT_EQ(util_(nullptr, kPrinter, 5, nullptr, 1, 1, 5), 1u);
  // The loop emptied the journal after each of its requests, so any text here would come from type
  // 5. The answer is 1 all the same: it does not tell whether a request was made.
  EXPECT_EQ(Journal(), "");
  EXPECT_EQ(util_(nullptr, "Nobody", 2, nullptr, 1, 1, 5), 1u);
  std::vector<std::string> lines = RequestLines(Journal());
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[5], "6 step 10 \"LPT1\"");
}

TEST_F(ToolkitTest, MacroListsFollowTheMacroType) {
  Script("");
  // Field 1 is the id, 2 the name and 4 the macro type. A record without field 4 counts as type 5,
  // so "Untyped" is listed beside "Five". "NoId" has type 6 but no id and is left out of the type
  // 6 list.
  StoreMacros({{{1, Word(1)}, {2, Text("Untyped")}},
               {{1, Word(2)}, {2, Text("Five")}, {4, Word(5)}},
               {{1, Word(3)}, {2, Text("Six")}, {4, Word(6)}},
               {{1, Word(4)}, {2, Text("Wide")}, {4, Word(40)}},  // in no mask
               {{2, Text("NoId")}, {4, Word(6)}}});
  auto macroLines = [&](WORD macroType) {
    util_(nullptr, kPrinter, 3, nullptr, 1, 1, macroType);
    std::vector<std::string> lines, all = RequestLines(Journal());
    for (const std::string& l : all)
      if (l.rfind("8 ", 0) == 0 || l.rfind("9 ", 0) == 0) lines.push_back(l);
    return lines;
  };
  EXPECT_EQ(macroLines(6), (std::vector<std::string>{"8 step 7 3", "9 step 9 \"Six\""}));
  EXPECT_EQ(macroLines(5), (std::vector<std::string>{"8 step 7 1", "9 step 13 \"Untyped\"", "8 step 7 2",
                                                     "9 step 10 \"Five\""}));
  // The same list answers command 15.
  EXPECT_EQ(TakeList(Feed(kToolkitListMacros, {}, 6)), (std::vector<std::string>{"8:3", "9:Six", "0:"}));
}

TEST_F(ToolkitTest, FontsAreAddedListedByKindAndDeleted) {
  Script("");
  // All four soft fonts share the same metrics, so only their paths tell them apart: equal
  // contents must not merge two fonts into one.
  std::string soft = PackedMetrics({});
  std::string a = Install("A.PFM", soft), b = Install("B.PFM", soft), c = Install("C.PFM", soft),
              d = Install("D.PFM", soft), cart = Install("K.PCM", CartridgeFile({soft}));
  // Planted so that its removal by the command can be seen; the macro test plants the same file
  // and expects it to stay.
  WriteMachineFile(FontFile(".PCL"), "summary");
  WORD result = 0;
  EXPECT_EQ(Feed(kToolkitAddFonts,
                 // A kind element, or a repeated path, starts the next group.
                 {{kTagKind1, ""}, {kTagSoftFontPath, T(a)}, {kTagSoftFontSecond, T("A.SFP")},
                  {kTagKind3, ""}, {kTagSoftFontPath, T(b)},
                  {kTagKind3, ""}, {kTagCartridgePath, T(cart)},
                  {kTagKind4, ""}, {kTagSoftFontPath, T(c)},
                  {kTagSoftFontPath, T(d)}},  // no kind
                 0, &result),
            1u);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(MachineFileExists(FontFile(".PCL")));  // the summary goes with a font change
  std::vector<Fields> fonts = SoftFonts();
  // The records keep the order of the groups: a, b, c, d. The cartridge, given between b and c,
  // goes to its own file.
  ASSERT_EQ(fonts.size(), 4u);
  EXPECT_EQ(TextField(fonts[0], kSoftFontSecondName), "A.SFP");
  EXPECT_EQ(WordField(fonts[1], kSoftFontKind), 3);
  // The stored record holds the whole metrics file, not just its path.
  EXPECT_EQ(fonts[0].at(kSoftFontBytes), soft);
  ASSERT_EQ(Cartridges().size(), 1u);

  util_(nullptr, kPrinter, 6, nullptr, 1, 1, 5);
  std::vector<std::string> lines = RequestLines(Journal());
  std::vector<std::string> list(lines.begin() + 8, lines.end() - 1);  // after 1-6, 18, 23
  // Soft fonts come first and cartridges after them, whatever the order in which they were added.
  // Elements 11, 12 and 13 here are empty kind marks with step 5, unlike the option words of the
  // same numbers in requests of type 1, 2 and 4. A path such as C:\FONTS\A.PFM has 14 characters,
  // and with its NUL and the 5 bytes of framing makes step 20.
  EXPECT_EQ(list, (std::vector<std::string>{
                      "11 step 5", "17 step 11 \"A.SFP\"", "16 step 20 \"" + a + "\"", "12 step 5",
                      "16 step 20 \"" + b + "\"", "13 step 5", "16 step 20 \"" + c + "\"",
                      "16 step 20 \"" + d + "\"", "12 step 5", "24 step 20 \"" + cart + "\""}));
  // The ten elements above and the end element, which TakeList returns as well.
  EXPECT_EQ(TakeList(Feed(kToolkitListFonts, {})).size(), 11u);

  // Deleting: by path and second name (a wrong second name keeps the font), a cartridge.
  EXPECT_EQ(Feed(kToolkitDeleteFonts, {{kTagSoftFontPath, T(a)}, {kTagSoftFontSecond, T("other")},
                                       {kTagSoftFontPath, T(b)}, {kTagCartridgePath, T(cart)}}),
            1u);
  // a stays because of the wrong second name, c and d were not named, and only b is gone. The
  // command still answers 1, so its answer does not say that every group found its font.
  EXPECT_EQ(SoftFonts().size(), 3u);
  EXPECT_EQ(Cartridges().size(), 0u);
  EXPECT_EQ(Feed(kToolkitDeleteFonts, {{kTagMacroId, W(1)}}), 0u);  // no font group
  // Clearing needs no group, unlike deleting, which answers 0 without one.
  EXPECT_EQ(Feed(kToolkitClearFonts, {}), 1u);
  EXPECT_EQ(SoftFonts().size(), 0u);
}

TEST_F(ToolkitTest, OnlyAMetricsFileOfItsKindIsAdded) {
  std::string good = PackedMetrics({});
  std::string path = Install("F.PFM", good);
  ASSERT_EQ(Feed(kToolkitAddFonts, {{kTagSoftFontPath, T(path)}}), 1u);
  ASSERT_EQ(SoftFonts().size(), 1u);
  // Now the file at that path is no metrics file, or gone: the stored font stays.
  WriteMachineFile(path, std::string(300, 'x'));
  // A refused file still gives the answer 1, so only the stored table shows whether a font was
  // taken.
  EXPECT_EQ(Feed(kToolkitAddFonts, {{kTagSoftFontPath, T(path)}}), 1u);
  std::filesystem::remove(standin::MapPath(std::string_view(path)));
  EXPECT_EQ(Feed(kToolkitAddFonts, {{kTagSoftFontPath, T(path)}}), 1u);
  std::vector<Fields> fonts = SoftFonts();
  ASSERT_EQ(fonts.size(), 1u);
  // Compares the bytes and not just the count: a failed add for a known path must neither drop the
  // record nor overwrite it with what the file holds now.
  EXPECT_EQ(fonts[0].at(kSoftFontBytes), good);
  // A soft font's metrics are no cartridge file, and the reverse.
  std::string cart = Install("K.PCM", CartridgeFile({good}));
  EXPECT_EQ(Feed(kToolkitAddFonts, {{kTagCartridgePath, T(path)}, {kTagCartridgePath, T(cart)}}), 1u);
  // The second group is stored although the first was refused: one bad group does not stop those
  // after it.
  EXPECT_EQ(Cartridges().size(), 1u);
  EXPECT_EQ(Feed(kToolkitAddFonts, {{kTagSoftFontPath, T(cart)}}), 1u);
  EXPECT_EQ(SoftFonts().size(), 1u);
}

TEST_F(ToolkitTest, MacroCommandsEditTheMacroTable) {
  WriteMachineFile(FontFile(".PCL"), "summary");
  WORD result = 0;
  // Groups split where a tag repeats; a group without 8 has the id 0xFFFF and stores
  // nothing.
  EXPECT_EQ(Feed(kToolkitAddMacros,
                 {{kTagMacroId, W(3)}, {kTagMacroName, T("Logo")}, {kTagKind3, ""}, {kTagMacroId, W(4)},
                  {kTagMacroName, T("Form")}, {kTagMacroName, T("Stray")}},
                 6, &result),
            1u);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(MachineFileExists(FontFile(".PCL")));  // macro commands keep the font summary
  std::vector<Fields> macros = Macros();
  // The three groups are id 3 "Logo" with its kind, id 4 "Form", and "Stray" alone, which begins
  // at the repeated name tag and has no id.
  ASSERT_EQ(macros.size(), 2u);
  EXPECT_EQ(TextField(macros[0], 2), "Logo");
  EXPECT_EQ(WordField(macros[0], 3), 3);  // the kind
  EXPECT_EQ(WordField(macros[0], 4), 6);
  EXPECT_EQ(WordField(macros[1], 1), 4);

  // Id 0 takes a new id under type 6 only; ids of 0x8000 and more store nothing.
  Feed(kToolkitAddMacros, {{kTagMacroId, W(0)}, {kTagMacroName, T("New")}}, 6);
  Feed(kToolkitAddMacros, {{kTagMacroId, W(0)}, {kTagMacroName, T("Five")}}, 5);
  Feed(kToolkitAddMacros, {{kTagMacroId, W(0x8000)}, {kTagMacroName, T("High")}}, 6);
  macros = Macros();
  // "Logo", "Form" and "New"; the adds of "Five" and "High" left no record.
  ASSERT_EQ(macros.size(), 3u);
  EXPECT_EQ(TextField(macros[2], 2), "New");
  // The new id comes from the top of the range below 0x8000, away from the low ids that command 12
  // hands out.
  EXPECT_GE(WordField(macros[2], 1), 0x7FF0);

  // 12: the id asked when free, else the lowest free; 0 for a name in use or none.
  struct Choice {
    std::vector<El> group;
    WORD macroType;
    DWORD id;
  };
  // The table holds ids 3 and 4 and the high id of "New". Id 7 is free and is given as asked; id 3
  // is taken, so the lowest free id, 1, is given, as it is when no id is asked for. "logo" matches
  // "Logo" whatever the case of its letters, but only among macros of the same type: type 6
  // answers 0, type 5 answers 7. The last group has no name and gets 0.
  for (const Choice& c : std::vector<Choice>{{{{kTagMacroId, W(7)}, {kTagMacroName, T("X")}}, 6, 7},
                                             {{{kTagMacroId, W(3)}, {kTagMacroName, T("X")}}, 6, 1},
                                             {{{kTagMacroName, T("X")}}, 6, 1},
                                             {{{kTagMacroId, W(7)}, {kTagMacroName, T("logo")}}, 6, 0},
                                             {{{kTagMacroId, W(7)}, {kTagMacroName, T("logo")}}, 5, 7},
                                             {{{kTagMacroId, W(7)}}, 6, 0}}) {
    WORD word = 0;
    EXPECT_EQ(Feed(kToolkitChooseMacroId, c.group, c.macroType, &word), c.id);
    EXPECT_EQ(word, 0);  // asking changes nothing
  }

  // 9: by id, by name of the macro type (a wrong type keeps it); 10 empties.
  EXPECT_EQ(Feed(kToolkitDeleteMacros, {{kTagMacroName, T("LOGO")}, {kTagMacroId, W(3)}}, 5), 1u);
  // "Logo" has type 6, so the command for type 5 passes it over, even though the id fits as well,
  // and still answers 1.
  EXPECT_EQ(Macros().size(), 3u);
  EXPECT_EQ(Feed(kToolkitDeleteMacros, {{kTagMacroId, W(3)}, {kTagMacroName, T("LOGO")}}, 6), 1u);
  EXPECT_EQ(Feed(kToolkitDeleteMacros, {{kTagMacroId, W(4)}}, 6), 1u);
  // "Logo" went by id and name, "Form" by its id alone; "New" is left, so that the clear command
  // below has something to remove.
  ASSERT_EQ(Macros().size(), 1u);
  EXPECT_EQ(Feed(kToolkitDeleteMacros, {}, 6), 0u);  // no group
  // Set back to 0 because the add command above left it at 1; otherwise the check after the clear
  // would prove nothing.
  result = 0;
  EXPECT_EQ(Feed(kToolkitClearMacros, {}, 6, &result), 1u);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(Macros().empty());

  // A macro type other than 4, 5, 6 and an unknown command change nothing.
  result = 0;
  EXPECT_EQ(Feed(kToolkitAddMacros, {{kTagMacroId, W(3)}, {kTagMacroName, T("Logo")}}, 3, &result), 0u);
  EXPECT_EQ(Feed(13, {{kTagMacroId, W(3)}, {kTagMacroName, T("Logo")}}, 6, &result), 0u);
  EXPECT_EQ(result, 0);
  // The table was empty before these two commands, so a record stored by either would show here.
  EXPECT_TRUE(Macros().empty());
}

TEST_F(ToolkitTest, FaultyListsAnswerZeroAndChangeNothing) {
  StoreMacros({{{1, Word(1)}, {2, Text("Keep")}}});
  // The head asks for the macro table to be cleared. A faulty list that is acted on before it has
  // been checked to its end would therefore remove "Keep", which the count below would show.
  const std::string head = ListBytes({{kTagFormat, W(kToolkitClearMacros)}, {kTagPrinter, T(kPrinter)}}, false);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The first five break the walk through the list: a step below the smallest one, 5, or past the
  // block, and an end that is missing or cut short. The others have sound steps but data of the
  // wrong form: a text without its own NUL, a number that is not two bytes long, an address that
  // is not four.
  const std::vector<Case> cases = {
      {"step 0", head + W(8) + W(0) + ListBytes({})},
      {"step 4", head + W(8) + W(4) + ListBytes({})},
      {"step past the block", head + W(9) + W(200) + "x"},
      {"no end", head},
      {"half an end", head + W(0)},
      {"unterminated text", head + ListBytes({{kTagMacroName, "Logo"}})},
      {"short number", head + ListBytes({{kTagMacroId, "\x01"}})},
      {"long number", head + ListBytes({{kTagMacroType, std::string("\x06\0\0", 3)}})},
      {"short address", head + ListBytes({{kTagResultWord, "\x01\x02"}})},
  };
  for (const Case& c : cases) EXPECT_EQ(Feed(c.bytes), 0u) << c.what;
  // A list outside a global block, and none.
  std::string stack = head + ListBytes({});
  // These bytes are a whole list; they are refused only for where they lie, since the same bytes
  // are accepted from a global block below.
  EXPECT_EQ(feedback_(0, reinterpret_cast<BYTE*>(stack.data())), 0u);
  EXPECT_EQ(feedback_(0, nullptr), 0u);
  EXPECT_EQ(Macros().size(), 1u);
  // Shows that the head itself is sound, so the zeros above come from the faults added to it.
  EXPECT_EQ(Feed(head + ListBytes({})), 1u);  // the same list, whole
  EXPECT_TRUE(Macros().empty());
}

TEST_F(ToolkitTest, TheToolkitsFeedbackSetsTheResultWord) {
  StoreMacros({{{1, Word(1)}, {2, Text("Keep")}}});
  Script("request 3\n"
         "feedback 1=12 2=6 4=$printer 8=1 9=\"Another\"\n"
         "feedback 1=15 2=5 4=$printer\n"
         "request 2\n"
         "feedback 1=10 4=$printer\n");
  // Asking changes nothing: 0.
  EXPECT_EQ(common_(nullptr, kPrinter, "LPT1:", 3, 1, 1, 6, nullptr), 0u);
  std::string journal = Journal();
  // Id 1 is asked for but belongs to "Keep", so the lowest free id, 2, is answered. "Keep" has no
  // macro type and counts as type 5, which is why the list for type 5 below contains it.
  EXPECT_NE(journal.find("feedback 12 -> 2\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("feedback 15 -> list\n  8 step 7 1\n  9 step 10 \"Keep\"\n  0 step 5\n"), std::string::npos)
      << journal;
  EXPECT_NE(journal.find("result word 0"), std::string::npos);
  // Command 10 through the toolkit: the table goes and the word is set.
  EXPECT_EQ(common_(nullptr, kPrinter, "LPT1:", 2, 1, 1, 6, nullptr), 1u);
  // common_ returns the result word as the feedback left it: 1 here, after a command that changed
  // the table, and 0 above, after two that only asked.
  EXPECT_NE(Journal().find("feedback 10 -> 1\nresult word 1"), std::string::npos);
  EXPECT_TRUE(Macros().empty());
}

TEST_F(ToolkitTest, AMissingToolkitOrEntryCallsNothing) {
  // The file also has to be gone for the copy further down, because copy_file fails when its
  // target exists.
  std::filesystem::remove(standin::MapPath(std::string_view(toolkitPath_)));
  EXPECT_EQ(common_(nullptr, kPrinter, "LPT1:", 2, 1, 1, 6, nullptr), 0u);
  EXPECT_EQ(util_(nullptr, kPrinter, 2, nullptr, 1, 1, 6), 1u);
  // A library of that name without the entry.
  std::filesystem::copy_file(BinDir() + "/ZBQRN4B1.DLL", standin::MapPath(std::string_view(toolkitPath_)));
  // This time the library can be loaded but has no entry to call; the answer is the same 0 as for
  // the missing file.
  EXPECT_EQ(common_(nullptr, kPrinter, "LPT1:", 2, 1, 1, 6, nullptr), 0u);
  EXPECT_EQ(Journal(), "");
  EXPECT_EQ(GetModuleHandleA("ZBQRN4TE.DLL"), nullptr);  // freed after each use
}

}  // namespace
}  // namespace zbtest
