// The file and program commands (see file_commands.h).
#include "install/engine/commands/file_commands.h"

#include <win/document_properties.h>
#include <win/files.h>
#include <win/kernel.h>
#include <win/lz.h>
#include <win/spooler.h>
#include <win/spooler_install.h>

#include <vector>

#include "install/engine/engine.h"
#include "install/lib/debug_log.h"
#include "install/lib/files/file_op.h"
#include "install/lib/os_info.h"
#include "install/lib/process/launcher.h"
#include "install/lib/runtime.h"
#include "install/lib/zip/zip_extract.h"

namespace {

// Carries out the script lines that unpack archives, run programs, install files and delete files.
// Each handler checks its field count, expands macros in the paths and fills in defaults for
// missing trailing fields. Installing takes the most steps: the source is expanded beside the
// destination and moved over it, and if that fails the old file is moved aside or the copy is left
// to FileOp. Programs are treated more loosely, as their launch error and exit code are logged
// while the line still succeeds.
const char* const kPseudoPrograms[] = {"DRIVER_DOC_PROP", "DRIVER_ADV_DOC_PROP", "DRIVER_PTR_PROP"};

bool IsPseudoProgram(const CStdStr& program) {
  for (const char* name : kPseudoPrograms)
    if (program == name) return true;
  return false;
}

struct LzFailure {
  LONG code;
  const char* text;
};
constexpr LzFailure kLzFailures[] = {
    {LZERROR_BADINHANDLE, " bad input handle"},
    {LZERROR_BADOUTHANDLE, " bad output handle"},
    {LZERROR_READ, " source file format invalid"},
    {LZERROR_GLOBALLOC, " too many open compressed files"},
    {LZERROR_GLOBLOCK, " LZ file handle cannot be locked down"},
};

// A code outside the table is reported by its number, so -100 gives " unknown code -100".
CStdStr LzFailureText(LONG code) {
  for (const LzFailure& failure : kLzFailures)
    if (failure.code == code) return failure.text;
  CStdStr text;
  text.Format(" unknown code %ld", long(code));
  return text;
}

// A move of the in-use fallback; a failure is logged, as it may leave a file under the
// temporary name.
bool LoggedMove(const CStdStr& from, const char* to, DWORD flags) {
  // A null `to` together with MOVEFILE_DELAY_UNTIL_REBOOT asks Windows to delete the file at the
  // next restart, hence "(deletion)" in the log.
  if (MoveFileExA(from.c_str(), to, flags)) return true;
  GetDebugLog() << "InstFileInfo::HandleCommand: could not move " << from << " to " << (to ? to : "(deletion)")
                << " (error code " << GetLastError() << ")" << std::endl;
  return false;
}

}  // namespace

// ---- UnzipFileInfo ----

UnzipFileInfo::UnzipFileInfo(ZemdrvinEngine* engine) : GenericInfo(engine, "ZemUnZipZipFile") {}

bool UnzipFileInfo::HandleCommand(const std::vector<CStdStr>& fields) {
  if (fields.empty()) {
    GetDebugLog() << "UnZipInfo::HandleCommand: not enough arguments!" << std::endl;
    return false;
  }
  PathObject archive;
  archive.SetFullPath(engine_->DecodeMacros(fields[0], kExpandAll));
  PathObject destination;
  CStdStr folder = fields.size() > 1 ? engine_->DecodeMacros(fields[1], kExpandAll) : CStdStr();
  // The archive's own folder is used when the second field is missing and also when its macros
  // expand to nothing.
  destination.SetDirectory(folder.empty() ? archive.GetDirectory() : folder);
  return ZipExtractAll(archive, destination);
}

// ---- RunExeInfo ----

RunExeInfo::RunExeInfo(ZemdrvinEngine* engine, int32_t type)
    : GenericInfo(engine, type == 0 ? "ZemUnZipEXEFile" : "ZemRunApps"), type_(type) {}

// Letter case does not matter. The caller asks only when the line has a kind field; without one
// the flags are 0, not those of WIN32.
uint32_t RunExeInfo::creationFlagsFromKind(const CStdStr& kind) {
  if (rt::MbsICmp(kind.c_str(), "DOS") == 0 || rt::MbsICmp(kind.c_str(), "WIN16") == 0) return 0x800;
  return 0x28;  // WIN32 and any other kind
}

// The fields are program, arguments, show value, wait, kind and whether to run in silent mode. A
// line with the program alone waits for it and also runs in silent mode. Macros are expanded in
// the program but not in the arguments.
bool RunExeInfo::HandleCommand(const std::vector<CStdStr>& fields) {
  if (fields.empty()) {
    GetDebugLog() << "RunAppInfo::HandleCommand: Not enough arguments!" << std::endl;
    return false;
  }
  CStdStr program = engine_->DecodeMacros(fields[0], kExpandAll);
  CStdStr arguments = fields.size() > 1 ? fields[1] : CStdStr();
  uint16_t show = fields.size() > 2 ? uint16_t(LeadingNumber(fields[2])) : 0;
  bool wait = fields.size() > 3 ? LeadingNumber(fields[3]) == 1 : true;
  uint32_t flags = fields.size() > 4 ? creationFlagsFromKind(fields[4]) : 0;
  bool runWhenSilent = fields.size() > 5 ? LeadingNumber(fields[5]) == 1 : true;

  // This test comes before the pseudo programs, so a line that is not to run in silent mode opens
  // no driver dialog either. Skipping counts as success.
  if (engine_->isSilent() && !runWhenSilent) return true;
  if (IsPseudoProgram(program)) {
    if (OSInfo().IsNT()) runDriver(program);
    return true;
  }
  // The program is quoted, so that a path with blanks cannot start a program named by
  // its first part ("C:\Program.exe" for "C:\Program Files\..."); a quote in the name
  // would end the quoting early.
  if (program.find('"') != CStdStr::npos) {
    GetDebugLog() << "RunAppInfo::HandleCommand: program name holds a quote: " << program << std::endl;
    return false;
  }
  // C:\a b\c.exe with the argument /s becomes "C:\a b\c.exe" /s.
  CStdStr commandLine = "\"" + program + "\" " + arguments;
  if (wait) {
    uint32_t exitCode = 0;
    uint32_t error = LaunchProgramWait(commandLine, show, flags, exitCode);
    GetDebugLog() << "RunProgramInfo: " << commandLine << " returned " << exitCode << " (error code " << error << ")"
                  << std::endl;
  } else {
    uint32_t error = LaunchProgramNoWait(commandLine, show, flags);
    GetDebugLog() << "RunProgramInfo: " << commandLine << " ran.  (Error code " << error << ")" << std::endl;
  }
  return true;
}

bool RunExeInfo::runDriver(const CStdStr& name) {
  CStdStr printerName = engine_->getPrintObjectName();
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_READ};
  if (!OpenPrinterA(printerName.data(), &printer, &defaults)) {
    GetDebugLog() << "RunAppInfo::runDriver: OpenPrinter of " << printerName << " failed with code " << GetLastError()
                  << std::endl;
    return false;
  }
  bool ok = false;
  DWORD needed = 0;
  // Asks for the size of the record only; the call is expected to fail and fill in `needed`.
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  // The extra unit keeps the buffer from being empty even when no size was reported.
  std::vector<uint64_t> record((needed + 7) / 8 + 1, 0);
  if (needed && GetPrinterA(printer, 2, reinterpret_cast<LPBYTE>(record.data()), needed, &needed)) {
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(record.data());
    ok = true;
    if (name == "DRIVER_DOC_PROP")
      ok = DocumentPropertiesA(nullptr, printer, info->pPrinterName, nullptr, nullptr, DM_IN_PROMPT) != 0;
  }
  ClosePrinter(printer);
  return ok;
}

// ---- InstFileInfo ----

InstFileInfo::InstFileInfo(ZemdrvinEngine* engine) : GenericInfo(engine, "ZemInstallFile") {}

// Versions decide first: a higher source version wins even if its file time is older. The times
// are compared only when the versions are equal.
bool InstFileInfo::isSourceNewer(const PathObject& source, const PathObject& destination) {
  int versions = CompareVersions(source, destination);
  return versions > 0 || (versions == 0 && FileOp::IsNewerTime(source, destination) > 0);
}

// LZCopy expands a compressed source and copies any other file unchanged, so callers need not know
// which they have. On each failure the destination is left untouched. Staging beside it also keeps
// the final move on one volume, which MoveFileEx needs here because copying across volumes is not
// allowed by the flags.
bool InstFileInfo::ourLZCopy(const PathObject& source, const PathObject& destination) {
  OFSTRUCT sourceInfo = {}, outputInfo = {};
  CStdStr sourceName = source.GetFullPath();
  INT input = LZOpenFileA(sourceName.data(), &sourceInfo, OF_READ);
  if (input < 0) return false;
  // The expansion goes to a new file beside the destination; opening the destination
  // itself for creation would empty it before a byte of the source is known good.
  PathObject staged = get_temp_name(destination);
  if (!staged.HasFileName()) {
    LZClose(input);
    return false;
  }
  CStdStr stagedName = staged.GetFullPath();
  INT output = LZOpenFileA(stagedName.data(), &outputInfo, OF_CREATE);
  if (output < 0) {
    LZClose(input);
    DeleteFileA(stagedName.c_str());
    return false;
  }
  LONG result = LZCopy(input, output);
  // Both files are closed before the result is looked at, because the staged file can be neither
  // deleted nor moved while it is open.
  LZClose(input);
  LZClose(output);
  if (result < 0) {
    GetDebugLog() << "InstFileInfo::ourLZCopy: LZCopy failed: " << LzFailureText(result) << std::endl;
    DeleteFileA(stagedName.c_str());
    return false;
  }
  // A destination in use refuses to be replaced; the caller moves it out of the way.
  if (!MoveFileExA(stagedName.c_str(), destination.GetFullPath().c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(stagedName.c_str());
    return false;
  }
  return true;
}

// The fields are destination, source, temporary name, and optionally whether to delete the source
// and how to log. The folders of the destination and of the temporary name are created when
// missing.
bool InstFileInfo::HandleCommand(const std::vector<CStdStr>& fields) {
  if (fields.size() < 3) {
    GetDebugLog() << "InstFileInfo::HandleCommand: not enough arguments!" << std::endl;
    return false;
  }
  PathObject destination, source, temporary;
  destination.SetFullPath(engine_->DecodeMacros(fields[0], kExpandAll));
  source.SetFullPath(engine_->DecodeMacros(fields[1], kExpandAll));
  temporary.SetFullPath(engine_->DecodeMacros(fields[2], kExpandAll));
  int32_t deleteSource = fields.size() > 3 ? LeadingNumber(fields[3]) : 0;
  int32_t logMode = fields.size() > 4 ? LeadingNumber(fields[4]) : 0;

  if (!FileExists(source)) {
    GetDebugLog() << "InstFileInfo::HandleCommand: file " << source.GetFullPath() << " does not exist!" << std::endl;
    return false;
  }
  if (!DirectoryExists(destination, true)) {
    GetDebugLog() << "InstFileInfo::HandleCommand: dest dir " << destination.GetDirectory()
                  << " does not exist and cannot be created" << std::endl;
    return false;
  }
  if (!DirectoryExists(temporary, true)) {
    GetDebugLog() << "InstFileInfo::HandleCommand: temp dir " << temporary.GetDirectory()
                  << " does not exist and cannot be created" << std::endl;
    return false;
  }

  CStdStr destinationName = destination.GetFullPath(), temporaryName = temporary.GetFullPath();
  // A missing destination is simply written. An existing one is replaced only by a newer source;
  // otherwise it stays, and the line still goes on to the source deletion and the logging below.
  if (!FileExists(destination)) {
    ourLZCopy(source, destination);
  } else if (isSourceNewer(source, destination) && !ourLZCopy(source, destination)) {
    if (OSInfo().IsNT()) {
      // In use, as a rule: a loaded module can still be renamed.
      if (LoggedMove(destinationName, temporaryName.c_str(), 0)) {
        // The destination name is free now. If the copy succeeds, the old file waits under the
        // temporary name to be deleted at restart; if it fails, the old file is moved back, so the
        // previous version stays installed.
        if (ourLZCopy(source, destination))
          LoggedMove(temporaryName, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        else
          LoggedMove(temporaryName, destinationName.c_str(), 0);
      }
    } else if (ourLZCopy(source, temporary)) {
      // The source is expanded under the temporary name first, and FileOp then brings the result
      // to the locked destination.
      FileOp::Copy(temporary, destination, kCopyRetestWhenLocked);
    }
  }
  // Nothing in place: the line failed, and the source may be its only copy.
  if (!FileExists(destination)) {
    GetDebugLog() << "InstFileInfo::HandleCommand: could not install " << destinationName << std::endl;
    return false;
  }

  if (deleteSource != 0) FileOp::Remove(source, 0);
  // Stays empty for any log mode other than 1 or 2, and then nothing is queued or logged. Mode 2
  // with a driver named X gives the section "Driver X".
  CStdStr section;
  if (logMode == 1) {
    section = "Uninstaller";
    engine_->queueLogOp(1, destinationName, section, true);
  } else if (logMode == 2) {
    section.Format("%s %s", "Driver", engine_->getDriverName().c_str());
    engine_->queueLogOp(1, destinationName, section, false);
  }
  if (!section.empty())
    GetDebugLog() << "InstFileInfo::HandleCommand: wrote file " << destinationName << " log section " << section
                  << std::endl;
  return true;
}

// ---- DeleteFileInfo ----

DeleteFileInfo::DeleteFileInfo(ZemdrvinEngine* engine) : GenericInfo(engine, "ZemDelFiles") {}

bool DeleteFileInfo::HandleCommand(const std::vector<CStdStr>& fields) {
  if (fields.empty()) {
    GetDebugLog() << "DeleteFileInfo::HandleCommand: not enough arguments!" << std::endl;
    return false;
  }
  PathObject path;
  path.SetFullPath(engine_->DecodeMacros(fields[0], kExpandAll));
  int32_t mode = fields.size() > 1 ? LeadingNumber(fields[1]) : 1;
  // The mode indexes the table below, so it must be 0 to 2. Any other number, such as 5, is logged
  // and treated as 1, which is also the default without a field.
  if (mode < 0 || mode > 2) {
    GetDebugLog() << "DeleteFilesInfo::HandleCommand: invalid flag: " << mode << std::endl;
    mode = 1;
  }
  // Mode 0 forbids putting the deletion off, mode 1 passes no flags, and mode 2 asks for deletion
  // at restart.
  static constexpr uint32_t kFlagsOfMode[] = {kDeleteNoDeferral, 0, kDeleteAtRestart};
  return FileOp::Remove(path, kFlagsOfMode[mode]);
}
