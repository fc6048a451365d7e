// The installed font files as the driver-configuration data sees them, over the
// printer's soft-font and cartridge metrics files. A path from a DCD names a file of any
// machine the DCD came from: the file is installed only when it can be read now and
// reads as a metrics file of its kind, since its copy goes into the printer's metrics
// file that both driver libraries parse, and an add first removes the record of the
// same path, which holds the only copy of the file installed before.
#include <ui/settings/dcd/collections/dcd_font_seam.h>

#include <common/fonts/font_files.h>
#include <common/fonts/font_metrics.h>
#include <ui/settings/dcd/collections/dcd_collection_lists.h>
#include <ui/settings/fonts/font_files.h>
#include <win/files.h>
#include <win/handles.h>

#include <cstring>

namespace {

bool Inside(DWORD offset, DWORD length, DWORD size) { return offset <= size && length <= size - offset; }

WORD Word(const BYTE* at) {
  WORD v;
  memcpy(&v, at, sizeof v);
  return v;
}

// One font metrics record, packed or aligned, whose header and extension lie within it.
bool IsMetricsRecord(const BYTE* record, DWORD size) {
  if (size >= 2 && Word(record) == kPackedFontVersion) {
    PfmHeader p;
    if (size < sizeof p) return false;
    memcpy(&p, record, sizeof p);
    if (p.dfLastChar < p.dfFirstChar) return false;
    DWORD widths = (p.dfPitchAndFamily & 1) ? 2 * (DWORD(p.dfLastChar) - p.dfFirstChar + 2) : 0;
    return Inside(sizeof(PfmHeader) + widths, sizeof(PfmExtension), size);
  }
  if (size < sizeof(AlignedFontMetrics) + 2 || Word(record) != kAlignedFontVersion) return false;
  AlignedFontMetrics a;
  memcpy(&a, record, sizeof a);
  if (a.header.charCount == 0) return false;
  return Inside(AlignedExtensionOffset(a.header), sizeof(FontMetricsExtension), size);
}

// A cartridge metrics file: its header, and font records one after another that lie
// within the file.
bool IsCartridgeFile(const BYTE* file, DWORD size) {
  CartridgeFileHeader header;
  if (size < sizeof header) return false;
  memcpy(&header, file, sizeof header);
  if (header.magic != kCartridgeMagic || !Inside(header.firstFont, 4, size)) return false;
  bool any = false;
  for (DWORD at = header.firstFont; Inside(at, 4, size);) {
    WORD length = Word(file + at + 2);
    if (length == 0 || !Inside(at, length, size) || !IsMetricsRecord(file + at, length)) return false;
    any = true;
    at += length;
  }
  return any;
}

// The whole file, when it can be read and is small enough to be installed.
bool ReadWhole(const char* path, std::vector<BYTE>* bytes) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(file, nullptr);
  bool ok = size != INVALID_FILE_SIZE && size > 0 && size <= kInstalledMetricsMaximum;
  if (ok) {
    bytes->resize(size);
    DWORD read = 0;
    ok = ReadFile(file, bytes->data(), size, &read, nullptr) && read == size;
  }
  CloseHandle(file);
  return ok;
}

}  // namespace

std::vector<DcdFontFile> ListDcdFontFiles(const char* printerName, HANDLE printer) {
  WORD* sources = nullptr;
  WORD* kinds = nullptr;
  char* paths = nullptr;
  char* seconds = nullptr;
  InstalledFontLists lists{sizeof(InstalledFontLists), 0, &sources, &paths, &seconds, &kinds};
  WORD count = ListInstalledFontFiles(printerName, printer, &lists);
  std::vector<WORD> sourceList = TakeDcdIds(sources, count);
  std::vector<WORD> kindList = TakeDcdIds(kinds, count);
  // Names are packed and end with an empty one, so an empty second name would end the
  // walk: the paths, never empty, give the count, and the second names are taken by
  // position from the raw list.
  std::vector<std::string> pathList = TakeDcdNames(paths);
  pathList.resize(count);
  std::vector<std::string> secondList;
  for (const char* at = seconds; at && secondList.size() < count; at += strlen(at) + 1) secondList.push_back(at);
  FreeDcdList(seconds);
  secondList.resize(count);
  std::vector<DcdFontFile> files;
  for (WORD i = 0; i < count && i < sourceList.size() && i < kindList.size(); ++i)
    files.push_back({sourceList[i], pathList[i], secondList[i], kindList[i]});
  return files;
}

WORD AddDcdFontFile(const char* printerName, HANDLE printer, WORD source, const char* path, const char* secondName,
                    WORD fontKind) {
  std::vector<BYTE> bytes;
  if (!path || !*path || !ReadWhole(path, &bytes)) return 0;
  bool fits = source == kDcdCartridgeSource ? IsCartridgeFile(bytes.data(), DWORD(bytes.size()))
                                            : IsMetricsRecord(bytes.data(), DWORD(bytes.size()));
  if (!fits) return 0;
  char pathBuffer[kFontFilePathSize] = {};
  char secondBuffer[kFontFilePathSize] = {};
  SetFieldText(pathBuffer, path);
  if (secondName) SetFieldText(secondBuffer, secondName);
  InstalledFontRequest request{sizeof(InstalledFontRequest), kInstalledFontAdd, SHORT(source), 0, pathBuffer,
                               secondName ? secondBuffer : nullptr, fontKind, 0};
  return ManageInstalledFontFile(printerName, printer, &request) ? 1 : 0;
}
