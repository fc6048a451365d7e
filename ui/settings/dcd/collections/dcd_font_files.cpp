// Installed font files in driver-configuration data: per file its path (item 1 for a
// soft font, 2 for a cartridge), its second name and its font kind. Importing installs
// each file again from its path.
#include <ui/settings/dcd/collections/dcd_font_seam.h>
#include <ui/settings/dcd/engine/dcd_routines.h>

namespace {

constexpr DWORD kEntry = 0x10000;
// The item number of the path is the sole record of the file's source: the reader takes item 1 as
// a soft font and item 2 as a cartridge, so the two must not be swapped.
constexpr DWORD kSoftFontPath = 1, kCartridgePath = 2, kSecondName = 3, kFontKind = 4;
constexpr DWORD kPathSize = 260;

int WriteFontFile(TagStream** stream, DcdContext* context, const DcdFontFile& f) {
  DcdElementWriter e(stream, kEntry);
  if (!e.Begun()) return -1;
  DWORD pathItem = f.source == kDcdCartridgeSource ? kCartridgePath : kSoftFontPath;
  if (!e.Take(WriteDcdString(stream, context, pathItem, f.path.c_str(), DWORD(f.path.size()))) ||
      !e.Take(WriteDcdString(stream, context, kSecondName, f.secondName.c_str(), DWORD(f.secondName.size()))))
    return e.Fail();
  // A kind without a code is left out, and the reader turns the missing item back into kind 0.
  if (DWORD code = DcdOptionCode(f.fontKind))
    if (!e.Take(WriteDcdCode(stream, context, kFontKind, code))) return e.Fail();
  return e.Close();
}

}  // namespace

int WriteDcdFontFiles(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  std::vector<DcdFontFile> files = ListDcdFontFiles(context->printerName, context->printer);
  if (files.empty()) return 0;
  DcdElementWriter item(stream, tag);
  if (!item.Begun()) return -1;
  for (const DcdFontFile& f : files)
    if (!item.Take(WriteFontFile(stream, context, f))) return item.Fail();
  return item.Close();
}

int ReadDcdFontFiles(TagStream** stream, DcdContext* context, DWORD, const void*) {
  int added = 0;
  bool ok = ForEachDcdChild(stream, [&](DWORD entry) {
    if (!IsDcdEntry(entry, kEntry)) return;
    // The buffers belong to one entry, so a path or second name missing here cannot be filled by
    // the entry before.
    char softFont[kPathSize] = {}, cartridge[kPathSize] = {}, second[kPathSize] = {};
    DWORD code = 0;
    bool hasKind = false;
    ForEachDcdChild(stream, [&](DWORD tag) {
      if (tag == kSoftFontPath) ReadDcdString(stream, softFont, sizeof softFont);
      if (tag == kCartridgePath) ReadDcdString(stream, cartridge, sizeof cartridge);
      if (tag == kSecondName) ReadDcdString(stream, second, sizeof second);
      if (tag == kFontKind) hasKind = ReadDcdCode(stream, &code);
    });
    // The code counts only when its item was read successfully.
    WORD kind = hasKind ? DcdOptionFromCode(code) : 0;
    // An empty second name is passed as null, which AddDcdFontFile treats as not given.
    const char* secondName = second[0] ? second : nullptr;
    WORD added1 = 0;
    // A cartridge path wins when an entry has both paths, and its second name is then ignored.
    if (cartridge[0])
      added1 = AddDcdFontFile(context->printerName, context->printer, kDcdCartridgeSource, cartridge, nullptr, kind);
    else if (softFont[0])
      added1 = AddDcdFontFile(context->printerName, context->printer, kDcdSoftFontSource, softFont, secondName, kind);
    // A file that could not be installed adds 0 and does not stop the others.
    added += added1;
  });
  if (!ok) return -1;
  return added ? 1 : 0;
}
