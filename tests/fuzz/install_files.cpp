// The files the post-install program reads besides its script: INI files (read whole,
// written back, and edited in place line by line), the uninstall log and its older
// format (loaded, walked and saved again), zip archives (extracted into a folder of
// the machine, never outside it) and compressed files (expanded by the install copy).
// The first byte chooses the file kind; the rest is the file.
#include "fuzz_support.h"

#include <standin/system.h>
#include <win/files.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "install/engine/commands/file_commands.h"
#include "install/lib/debug_log.h"
#include "install/lib/ini/ini_file.h"
#include "install/lib/ini/section_file.h"
#include "install/lib/uninstall/old_unst_log.h"
#include "install/lib/uninstall/uninstall_log.h"
#include "install/lib/zip/zip_extract.h"

namespace fs = std::filesystem;

namespace {

const std::string kTemp = "C:\\WINDOWS\\TEMP";
const std::string kFile = kTemp + "\\fuzz.ini";
const std::string kOut = "C:\\fuzzout";

enum Kind : uint8_t { kIni, kSectionFile, kQuickEdit, kUninstallLog, kOlderLog, kZip, kCompressed, kKinds };

void WalkIni(IniFile& ini) {
  CStdStr name, value;
  for (const auto& section : ini.Sections())
    for (section->ResetEnumeration(); section->GetCurrentValue(name, value); section->NextValue()) {
    }
}

// Nothing of an extraction may land outside its folder: the machine's other folders
// keep what they held.
size_t EntriesOutside() {
  size_t entries = 0;
  for (const auto& entry : fs::recursive_directory_iterator(standin::MapPath(std::string_view("C:\\"))))
    if (entry.path().string().find("fuzzout") == std::string::npos) ++entries;
  return entries;
}

void ClearOut() {
  std::error_code ignored;
  fs::remove_all(standin::MapPath(std::string_view(kOut)), ignored);
}

std::string Stored(const std::string& bytes, Kind kind) { return std::string(1, char(kind)) + bytes; }

}  // namespace

namespace zbfuzz {

void SetUp() {
  GetDebugLog().SetLogFile("");
  fs::create_directories(standin::MapPath(std::string_view(kTemp)));
}

std::vector<std::string> Seeds() {
  std::string ini = "; settings\r\n[Section]\r\nName = \"value\"\r\nBare\r\n[Other]\r\nA=1\r\nA=2\r\n";
  std::string log =
      "[Driver Zembrik_Files]\r\nC:\\WINDOWS\\system32\\ZBQRN4DA.DLL=1\r\n[Driver Zembrik_Reg]\r\n"
      "HKLM, \"SOFTWARE\\Zembrik\", Name=3\r\n[Install]\r\nDriver Zembrik=1\r\n";
  std::vector<std::string> seeds = {Stored(ini, kIni),          Stored(ini, kSectionFile), Stored(ini, kQuickEdit),
                                    Stored(log, kUninstallLog), Stored(log, kOlderLog),    Stored("plain", kCompressed)};
  // The install media the build made: an archive and a compressed file.
  for (const auto& [file, kind] : {std::pair{"ZBQRN4UN.ZIP", kZip}, std::pair{"ZBQRN4DA.HL_", kCompressed}}) {
    std::string path = BinDir() + "/" + file;
    if (!fs::exists(path)) continue;
    std::ifstream in(path, std::ios::binary);
    seeds.push_back(Stored(std::string(std::istreambuf_iterator<char>(in), {}), kind));
  }
  return seeds;
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zbfuzz;
  Input input(data, size);
  uint8_t first = input.Take<uint8_t>();
  auto kind = Kind((first & 0x7F) % kKinds);
  std::string_view file = input.Rest();
  std::string path = kind == kUninstallLog ? UninstallLogPath().GetFullPath()
                     : kind == kOlderLog   ? UninstallLogPath(OldUnstLog::kUserFileName).GetFullPath()
                                           : kFile;
  WriteMachineFile(path, file);
  switch (kind) {
    case kIni: {
      IniFile ini((first & 0x80) != 0);
      ini.Read(kFile);
      WalkIni(ini);
      ini.SetValue("Section", "Name", "new");
      ini.Write(kFile);
      IniFile again(false);
      again.Read(kFile);
      break;
    }
    case kSectionFile: {
      SectionFile script(kFile);
      CStdStr value;
      script.GetValue("Section", "Name", value);
      break;
    }
    case kQuickEdit:
      QuickWriteIniString(kFile, "Section", "Name", "new");
      QuickDeleteIniString(kFile, "Other", "A", "");
      break;
    case kUninstallLog: {
      UninstallLog log(0);
      log.Load(false, false);
      CStdStringList items(0);
      log.ListItems(1, "Driver Zembrik", items);
      log.ListChildren("Install", items);
      log.IsShared("Driver Zembrik");
      log.Save();
      break;
    }
    case kOlderLog: {
      OldUnstLog older(UninstallLogPath(OldUnstLog::kUserFileName), "P");
      UninstallLog log(UninstallLog::kLoadNothing);
      older.convert(log);
      WalkIni(log);
      RemoveMachineFile(path);
      break;
    }
    case kZip: {
      size_t before = EntriesOutside();
      ZipListContents(kFile, kOut, ZipLimits{1 << 20, 4 << 20});
      Check(EntriesOutside() == before, "an archive wrote outside its folder");
      ClearOut();
      break;
    }
    case kCompressed: {
      std::string target = kTemp + "\\expanded.bin";
      InstFileInfo::ourLZCopy(PathObject(kFile), PathObject(target));
      RemoveMachineFile(target);
      break;
    }
    default:
      break;
  }
  RemoveMachineFile(path);
  return 0;
}
