// The engine's questions about the sheet and the machine: the tree's files, the sheet's
// kind, the printer, the code page and the edition. Each answer is the node's value,
// whatever the operation.
#include <ui/front/engine/handlers.h>
#include <ui/front/engine/node_access.h>
#include <ui/front/engine/ui_engine.h>
#include <ui/front/library_module.h>
#include <win/kernel.h>

#include <string>

namespace ui_engine {
namespace {

constexpr char16_t kScriptFile[] = u"ZBQRN4UI.JS";
constexpr char kEditionCode[] = "ZB";

// The data file with the part from its last '.' replaced by `extension`; a name without
// a '.' takes the extension on its end. Empty when the path cannot be read.
std::u16string TreeFile(SheetState* sheet, const char16_t* extension) {
  WCHAR path[MAX_PATH] = {};
  if (!GetDriverDataFile(sheet, path, MAX_PATH)) return {};
  std::u16string file(path);
  size_t dot = file.rfind(u'.');
  if (dot != std::u16string::npos && file.find(u'\\', dot) == std::u16string::npos) file.resize(dot);
  return file + extension;
}

// 1 << (n - 1) for the digit just before the data file's last '.'; 1 when there is no
// digit of 1 to 9 there (a name without a '.' has no place for one).
LONG ModelBit(SheetState* sheet) {
  WCHAR path[MAX_PATH] = {};
  if (!GetDriverDataFile(sheet, path, MAX_PATH)) return 1;
  std::u16string file(path);
  size_t dot = file.rfind(u'.');
  if (dot == std::u16string::npos || dot == 0) return 1;
  char16_t c = file[dot - 1];
  if (c < u'1' || c > u'9') return 1;
  return LONG(1) << (c - u'1');
}

LONG CodePageBit() {
  switch (GetACP()) {
    case 932: return 0x40;
    case 936: return 0x200;
    case 949: return 0x80;
    case 950: return 0x100;
    case 1250: return 0x2;
    case 1251: return 0x4;
    case 1253: return 0x8;
    case 1254: return 0x10;
    case 1257: return 0x20;
    default: return 0x1;
  }
}

DWORD ScriptPath(const Call& call) {
  WCHAR path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(call.sheet->interfaceModule ? call.sheet->interfaceModule : LibraryModule(), path,
                               MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return kUiNotDone;
  std::u16string folder(path, n);
  size_t cut = folder.rfind(u'\\');
  if (cut == std::u16string::npos) return kUiNotDone;
  folder.resize(cut + 1);
  return WriteString(call.value, (folder + kScriptFile).c_str());
}

LONG EditionBit(const char* code) {
  static constexpr struct {
    char code[3];
    LONG bit;
  } kEditions[] = {{"ZB", 1}, {"VQ", 2}, {"JY", 4}, {"XW", 8}};
  for (const auto& e : kEditions)
    if (std::string(e.code) == code) return e.bit;
  return 0;
}

}  // namespace

Answer InformationCode(const Call& call) {
  switch (call.code) {
    case 0:
      return WriteString(call.value, TreeFile(call.sheet, u".XML").c_str());
    case 1:
      return WriteString(call.value, u"Printer1");
    case 2:
      return WriteString(call.value, call.sheet->isPrinterSheet ? u"PrintProps" : u"DocProps");
    case 3:
      return ScriptPath(call);
    case 4:
      return WriteString(call.value, TreeFile(call.sheet, u".RES").c_str());
    case 5:
      return WriteLong(call.value, LONG(reinterpret_cast<uintptr_t>(call.sheet->printer)));
    case 20:
      return WriteLong(call.value, 2);
    case 30:
      return WriteLong(call.value, ModelBit(call.sheet));
    case 40:
      return WriteLong(call.value, CodePageBit());
    case 50: {
      LONG bit = EditionBit(kEditionCode);
      return bit ? WriteLong(call.value, bit) : kUiNotDone;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace ui_engine
