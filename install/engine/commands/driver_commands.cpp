// The driver and printer commands (see driver_commands.h).
#include "install/engine/commands/driver_commands.h"

#include <win/kernel.h>
#include <win/spooler.h>
#include <win/spooler_install.h>

#include <cstdio>
#include <cstring>

#include "install/engine/engine.h"
#include "install/lib/debug_log.h"
#include "install/lib/files/file_op.h"
#include "install/lib/files/system_path.h"
#include "install/lib/os_info.h"
#include "install/lib/runtime.h"
#include "install/lib/text/tokenizer.h"

namespace {

// Applies the script's instructions to installed drivers and printers, mostly by changing fields
// of the spooler records in the engine's tables and handing the records back through
// AddPrinterDriver or SetPrinter. A driver is registered again when the script names a dependent
// file it lacks or when its monitor changes, and both ways lead through
// DriverComponent::UpdatePrinterDriver. Strings put into a record belong to the command that put
// them there, so that command must live as long as the record is used. A change made by an earlier
// command stays in the record and goes out with a later write.
CStdStr TextOf(const char* text) { return text ? CStdStr(text) : CStdStr(); }

// A null `b` matches nothing, so record fields that may be null can be passed directly.
bool SameNoCase(const CStdStr& a, const char* b) { return b && a.CompareNoCase(b) == 0; }

// The version folder below the printer-driver folder.
CStdStr VersionFolder() { return SystemPath(12).GetDirectory(); }

// SetPrinter of a record of the engine's table. The settings record is left out: the
// printer keeps its own, and the table's copy is not the caller's to hand back.
BOOL WritePrinterRecord(HANDLE printer, const PRINTER_INFO_2A& record) {
  // The pointers are cleared in a shallow copy, so the table's record keeps its own for the
  // commands that use it later.
  PRINTER_INFO_2A copy = record;
  copy.pDevMode = nullptr;
  copy.pSecurityDescriptor = nullptr;
  return SetPrinterA(printer, 2, reinterpret_cast<LPBYTE>(&copy), 0);
}

// Full access is asked for because the callers change the printer or its data. The result is null
// on failure; otherwise the caller must close it with ClosePrinter.
HANDLE OpenWithFullAccess(const CStdStr& name) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  CStdStr copy = name;
  return OpenPrinterA(copy.data(), &printer, &defaults) ? printer : nullptr;
}

}  // namespace

// "0x1F" gives 31 and "12" gives 12. "0x" has only two characters and takes the decimal way. Text
// that passes the test but does not start with a hexadecimal number gives 0.
uint32_t ParseNumber(const CStdStr& text) {
  if (text.size() >= 3 && (text[1] == 'x' || text[1] == 'X')) {
    unsigned value = 0;
    return sscanf(text.c_str(), "%x", &value) == 1 ? uint32_t(value) : 0;
  }
  return uint32_t(LeadingNumber(text));
}

// ---- UpdateDepFilesInfo ----

UpdateDepFilesInfo::UpdateDepFilesInfo(ZemdrvinEngine* engine, DRIVER_INFO_3A* driver, int32_t level)
    : GenericInfo(engine, "UpdateDependentFiles"), driver_(driver), level_(level) {}

bool UpdateDepFilesInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }

// Puts the version folder before a bare name, whatever the section, so that script names can be
// compared with the full paths the spooler reports.
bool UpdateDepFilesInfo::toDriverPath(const CStdStr&, CStdStr& name) {
  name = VersionFolder() + "\\" + name;
  return true;
}

// Resolves the CopyFiles value in two passes: first it collects the raw names, then it trims them,
// adds the folder and drops the driver's own files. Without a CopyFiles value the list stays as it
// was.
void UpdateDepFilesInfo::getInfFiles(const CStdStr& installSection, CStdStringList& list) {
  CStdStr value;
  if (!engine_->getValue(installSection, "CopyFiles", value)) return;
  std::vector<CStdStr> entries, names;
  Tokenizer(value.c_str(), ',', Tokenizer::kSkipLeadingSpace).Split(entries);
  for (const CStdStr& entry : entries) {
    // "@name" stands for one file; any other entry names a section whose lines each name a file.
    // With "@a.dll, Extra" the result is a.dll plus the files listed in section Extra.
    if (!entry.empty() && entry[0] == '@') {
      CStdStr name = entry.Mid(1);
      name.TrimLeft();
      names.push_back(name);
      continue;
    }
    const SectionFile::Section* section = engine_->findSection(entry);
    if (!section) continue;
    for (const CStdStr& line : section->lines) {
      // The file name is what stands before the equals sign, so "b.dll=1" gives b.dll. A line that
      // starts with the sign is kept whole.
      size_t equals = line.find('=');
      names.push_back(equals != CStdStr::npos && equals > 0 ? line.Left(int(equals)) : line);
    }
  }
  OSInfo os;
  // Taken by value because the loop rewrites the name. Trimming comes before the folder is added,
  // so a blank left before an equals sign does not end up in the path.
  for (CStdStr name : names) {
    name.TrimRight();
    if (name.empty()) continue;
    // This has to come before the comparison with the record's own files, which are looked up by
    // full path.
    if (os.IsNT()) toDriverPath(installSection, name);
    if (os.IsWin2000OrLater()) {
      // The driver's own files are no dependent files.
      bool own = SameNoCase(name, driver_->pDataFile) || SameNoCase(name, driver_->pConfigFile) ||
                 (driver_->pHelpFile && *driver_->pHelpFile && SameNoCase(name, driver_->pHelpFile)) ||
                 SameNoCase(name, driver_->pDriverPath);
      if (own) continue;
    }
    list.Insert(name);
  }
}

void UpdateDepFilesInfo::getDriverFiles(CStdStringList& list) {
  // The block is a row of strings closed by an empty one. In "a.dll\0b.dll\0\0" the pointer steps
  // from offset 0 to 6 to 12, where the empty string ends the loop. A null block counts as empty.
  for (const char* p = driver_->pDependentFiles; p && *p; p += strlen(p) + 1) list.Insert(p);
}

// Builds the same double-terminated block from the list. Folders are stripped, and collectFiles
// adds the version folder again when the files are staged.
void UpdateDepFilesInfo::setDependentFiles(const CStdStringList& list) {
  std::string block;
  for (const CStdStr& entry : list) {
    CStdStr name = PathObject(entry).GetFileName();
    if (name.empty()) continue;
    block += name;
    block += '\0';
  }
  // An empty result leaves the record's present list in place.
  if (block.empty()) return;
  block += '\0';
  // The pointer is taken after the move, since a short string may be stored inside the object
  // itself. It stays valid while this command lives and its string is not changed.
  dependentFiles_ = std::move(block);
  driver_->pDependentFiles = dependentFiles_.data();
}

// Compares the script's files with the spooler's and registers the driver again if one is missing
// there. A driver without an install section is left alone and counts as success, while an empty
// list on either side stops the update and counts as failure.
bool UpdateDepFilesInfo::Process() {
  if (!driver_ || !driver_->pName || !*driver_->pName) return true;
  CStdStr name = driver_->pName;
  CStdStr installSection = engine_->findInstallSection(name);
  if (installSection.empty()) return true;
  CStdStringList scriptFiles(CStdStringList::kUnique), driverFiles(CStdStringList::kUnique);
  getInfFiles(installSection, scriptFiles);
  if (scriptFiles.empty()) {
    GetDebugLog() << "UpdateDepFilesInfo::Process: no inf dependent files found:" << std::endl;
    GetDebugLog() << "\tDriver name: " << name << std::endl;
    GetDebugLog() << "\tINF section: " << installSection << std::endl;
    return false;
  }
  getDriverFiles(driverFiles);
  if (driverFiles.empty()) {
    GetDebugLog() << "UpdateDepFilesInfo::Process: no driver dependent files found:" << std::endl;
    GetDebugLog() << "\tDriver name: " << name << std::endl;
    return false;
  }
  // The first missing file decides. The record then gets the whole script list, not just the
  // missing name, and the method returns, so the driver is registered at most once here.
  for (const CStdStr& entry : scriptFiles) {
    if (entry.empty() || driverFiles.Find(entry)) continue;
    GetDebugLog() << "\tThis file will cause an update: " << entry << std::endl;
    GetDebugLog() << "UpdateDepFilesInfo::Process: driver " << name << " needs an update" << std::endl;
    setDependentFiles(scriptFiles);
    return DriverComponent::UpdatePrinterDriver(driver_, level_);
  }
  return true;
}

// ---- DriverComponent and MonitorAction ----

std::vector<PathObject> DriverComponent::collectFiles(const DRIVER_INFO_3A* driver, int32_t level) {
  // Dependent files without a folder are taken from the version folder. At level 6 the driver's
  // help, configuration, data and driver files are added; at level 3 only the dependent files are
  // returned.
  std::vector<PathObject> files;
  for (const char* p = driver->pDependentFiles; p && *p; p += strlen(p) + 1) {
    PathObject file(p);
    if (!file.HasDirectory()) file.SetDirectory(VersionFolder());
    files.push_back(file);
  }
  if (level == 6) {
    for (const char* file : {driver->pHelpFile, driver->pConfigFile, driver->pDataFile, driver->pDriverPath})
      if (file && *file) files.emplace_back(CStdStr(file));
  }
  return files;
}

// Stages the files on NT-family systems and then hands the record to the spooler. `level` must be
// the level the record was read at, because at level 6 the spooler reads fields beyond those of
// DRIVER_INFO_3A.
bool DriverComponent::UpdatePrinterDriver(DRIVER_INFO_3A* driver, int32_t level) {
  CStdStr name = TextOf(driver->pName);
  // A driver for another system version is not an error for the caller; there is simply nothing to
  // update.
  if (!IsDriverForThisOS(driver->cVersion)) {
    GetDebugLog() << "UpdatePrinterDriver: not updating alt driver " << name << " (version " << driver->cVersion
                  << "): wrong OS" << std::endl;
    return true;
  }
  if (OSInfo().IsNT()) {
    CStdStr staging = SystemPath(11).GetDirectory();
    for (const PathObject& source : collectFiles(driver, level)) {
      PathObject target;
      target.SetDirectory(staging);
      target.SetFileName(source.GetFileName());
      // A file already present in the staging folder is neither compared nor replaced.
      if (FileExists(target)) continue;
      // A missing source ends the update before the spooler is called, so the registration stays
      // as it was. Files staged earlier in the loop remain there.
      if (!FileExists(source)) {
        GetDebugLog() << "DriverComponent::UpdatePrinterDriver: dependent file not found: " << source.GetFullPath()
                      << std::endl;
        return false;
      }
      if (!FileOp::Copy(source, target, kCopyIfVersionDiffers | kCopyIfTimeDiffers)) {
        GetDebugLog() << "DriverComponent::UpdatePrinterDriver: unable to copy file " << source.GetFullPath() << " to "
                      << target.GetFullPath() << std::endl;
        return false;
      }
    }
  }
  if (!AddPrinterDriverA(nullptr, DWORD(level), reinterpret_cast<LPBYTE>(driver))) {
    GetDebugLog() << "DriverComponent::UpdatePrinterDriver: AddPrinterDriver failed with code " << GetLastError()
                  << std::endl;
    GetDebugLog() << "\tDriver name: " << name << std::endl;
    return false;
  }
  return true;
}

bool MonitorAction::monitorExists(const CStdStr& name) {
  DWORD needed = 0, returned = 0;
  EnumMonitorsA(nullptr, 1, nullptr, 0, &needed, &returned);
  // The sizing call normally fails and reports the size it needs. A size of 0 leaves nothing to
  // search, whether through an error or because there are no monitors.
  if (needed == 0) {
    GetDebugLog() << "MonitorAction::MonitorExists: First call to EnumMonitors failed with code " << GetLastError()
                  << std::endl;
    return false;
  }
  std::vector<uint64_t> table((needed + 7) / 8, 0);
  if (!EnumMonitorsA(nullptr, 1, reinterpret_cast<LPBYTE>(table.data()), needed, &needed, &returned)) {
    GetDebugLog() << "MonitorAction::monitorExists: Call to EnumMonitors() failed. Error code: " << GetLastError()
                  << std::endl;
    return false;
  }
  const auto* monitors = reinterpret_cast<const MONITOR_INFO_1A*>(table.data());
  for (DWORD i = 0; i < returned; ++i)
    if (monitors[i].pName && name == monitors[i].pName) return true;
  return false;
}

// ---- PrtDrvDataInfo ----

PrtDrvDataInfo::PrtDrvDataInfo(ZemdrvinEngine* engine, PRINTER_INFO_2A* printer)
    : GenericInfo(engine, "ZemPrtDrvData", TextOf(printer->pDriverName)), printerName_(TextOf(printer->pPrinterName)) {}

DWORD PrtDrvDataInfo::typeFromName(const CStdStr& name) {
  if (rt::MbsICmp(name.c_str(), "NUMBER") == 0) return REG_DWORD;
  if (rt::MbsICmp(name.c_str(), "BINARY") == 0) return REG_BINARY;
  return REG_SZ;
}

// The fields are type, value name, data and optional flags; the name and data may hold macros.
// Each line opens and closes the printer on its own.
bool PrtDrvDataInfo::HandleCommand(const std::vector<CStdStr>& fields) {
  if (fields.size() < 3) {
    GetDebugLog() << "PrtDrvDataInfo::HandleCommand: not enough arguments!" << std::endl;
    return false;
  }
  DWORD type = typeFromName(fields[0]);
  CStdStr valueName = engine_->DecodeMacros(fields[1], kExpandAll);
  CStdStr data = engine_->DecodeMacros(fields[2], kExpandAll);
  int32_t flags = fields.size() > 3 ? LeadingNumber(fields[3]) : 0;
  // Shared by the failure paths that follow, so that they log the same particulars.
  auto details = [&] {
    GetDebugLog() << "\tPrinter: " << printerName_ << std::endl;
    GetDebugLog() << "\tValue name: " << valueName << std::endl;
    GetDebugLog() << "\tData: " << data << std::endl;
  };
  if (printerName_.empty()) {
    GetDebugLog() << "PrtDrvDataInfo::HandleCommand: No printer name!" << std::endl;
    return false;
  }
  HANDLE printer = OpenWithFullAccess(printerName_);
  if (!printer) {
    GetDebugLog() << "PrtDrvDataInfo::HandleCommand: OpenPrinter failed with code " << GetLastError() << std::endl;
    details();
    return false;
  }
  // Flag 2 keeps an existing value of the same type. A value of another type is still overwritten.
  if (flags & 2) {
    // The buffer serves only to ask whether the value exists. ERROR_MORE_DATA proves that as well,
    // so a value longer than 260 bytes is also recognized.
    BYTE present[260];
    DWORD presentType = 0, needed = 0;
    DWORD rc = GetPrinterDataA(printer, valueName.data(), &presentType, present, sizeof present, &needed);
    if ((rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) && presentType == type) {
      ClosePrinter(printer);
      return true;
    }
  }
  std::vector<BYTE> bytes;
  if (type == REG_SZ) {
    // The terminating zero is part of the stored size: "abc" is written as 4 bytes.
    bytes.assign(data.begin(), data.end());
    bytes.push_back(0);
  } else {
    // Numbers and binary values are both written as four bytes in machine order, so on x86 "0x10"
    // becomes 10 00 00 00. Text that is no number is written as 0.
    uint32_t number = ParseNumber(data);
    bytes.resize(4);
    memcpy(bytes.data(), &number, 4);
  }
  DWORD rc = SetPrinterDataA(printer, valueName.data(), type, bytes.data(), DWORD(bytes.size()));
  // Closed before the result is checked, so that the failure path does not leave the handle open.
  ClosePrinter(printer);
  if (rc != ERROR_SUCCESS) {
    GetDebugLog() << "PrtDrvDataInfo::HandleCommand: SetPrinterData returned " << rc << std::endl;
    details();
    return false;
  }
  return true;
}

// ---- MonitorInfo ----

MonitorInfo::MonitorInfo(ZemdrvinEngine* engine, DRIVER_INFO_3A* driver, int32_t level, PRINTER_INFO_2A* printer)
    : GenericInfo(engine, "ZemAssociateMonitor"), driver_(driver), level_(level), printer_(printer) {}

// The fields are the monitor name and a number that asks for bidirectional support when it is 1.
// The driver is registered again only when its monitor differs, and the printer is written only
// when the attribute is still missing.
bool MonitorInfo::HandleCommand(const std::vector<CStdStr>& fields) {
  if (fields.size() < 2) {
    GetDebugLog() << "MonitorInfo::HandleCommand: not enough arguments!" << std::endl;
    return false;
  }
  if (!driver_ || !printer_) {
    GetDebugLog() << "MonitorInfo::HandleCommand: bad parameters" << std::endl;
    return false;
  }
  const CStdStr& monitor = fields[0];
  // Checked before the record is touched, since the spooler refuses a driver that names an unknown
  // monitor.
  if (!MonitorAction::monitorExists(monitor)) {
    GetDebugLog() << "MonitorInfo::HandleCommand: " << monitor << " does not exist." << std::endl;
    return false;
  }
  if (!driver_->pMonitorName || monitor != driver_->pMonitorName) {
    // The name is copied into the command because the record outlives the line's fields. Printers
    // with the same driver share the record, so a second one finds the name already there and does
    // not register the driver again.
    monitorName_ = monitor;
    driver_->pMonitorName = monitorName_.data();
    if (!DriverComponent::UpdatePrinterDriver(driver_, level_)) {
      GetDebugLog() << "MonitorInfo::HandleCommand: unable to update driver." << std::endl;
      GetDebugLog() << "\tDriver name: " << TextOf(driver_->pName) << std::endl;
      GetDebugLog() << "\tMonitor name: " << TextOf(driver_->pMonitorName) << std::endl;
      return false;
    }
  }
  // Any number other than 1 leaves the attribute as it is; it is never cleared here.
  if (LeadingNumber(fields[1]) == 1 && !(printer_->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI)) {
    CStdStr name = TextOf(printer_->pPrinterName);
    GetDebugLog() << "MonitorInfo::HandleCommand: Printer " << name << " needs an update!" << std::endl;
    HANDLE printer = OpenWithFullAccess(name);
    if (!printer) {
      GetDebugLog() << "MonitorInfo::HandleCommand: OpenPrinter of printer " << name << " failed with code "
                    << GetLastError() << std::endl;
    } else {
      // The bit is set in the shared record, so when ProcessorInfo later writes the same printer
      // it carries the attribute along. A failure to open or write the printer is logged, but the
      // line still succeeds.
      printer_->Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
      if (!WritePrinterRecord(printer, *printer_))
        GetDebugLog() << "MonitorInfo::HandleCommand: SetPrinter of printer " << name << " failed with code "
                      << GetLastError() << std::endl;
      ClosePrinter(printer);
    }
  }
  return true;
}

// ---- ProcessorInfo ----

ProcessorInfo::ProcessorInfo(ZemdrvinEngine* engine, PRINTER_INFO_2A* printer)
    : GenericInfo(engine, "PrintProcessor"), printer_(printer) {}

bool ProcessorInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }

// The keys must be read first, and the processor is added before the printer is made to name it.
// The answers of both steps are ignored: adding fails, for example, when the processor is already
// installed, and the printer can still be switched to it.
bool ProcessorInfo::Process() {
  if (!printer_) return false;
  CStdStr installSection = engine_->findInstallSection(TextOf(printer_->pDriverName));
  if (installSection.empty()) return false;
  GetDebugLog() << "ProcessorInfo Status" << std::endl;
  GetDebugLog() << "\t\tPrinter name:    " << TextOf(printer_->pPrinterName) << std::endl;
  GetDebugLog() << "\t\tDriver name:     " << TextOf(printer_->pDriverName) << std::endl;
  GetDebugLog() << "\t\tInstall section: " << installSection << std::endl;
  CStdStr dataSection;
  if (!engine_->getValue(installSection, "DataSection", dataSection)) {
    GetDebugLog() << "\t\tNo data section!" << std::endl;
    return false;
  }
  GetDebugLog() << "\t\tData section:    " << dataSection << std::endl;
  readProcessorKeys(dataSection);
  addProcessor();
  writeProcessorInfo();
  return true;
}

void ProcessorInfo::readProcessorKeys(const CStdStr& dataSection) {
  static const char* const kKeys[][2] = {{"ZemPrintProcessor", "ZemDefaultDataType"},
                                         {"PrintProcessor", "DefaultDataType"}};
  for (const auto& keys : kKeys) {
    // The second pair is a fallback for the name. If the first pair gave a name, DefaultDataType
    // is not read even when no data type was found. If it gave only a data type, that type is kept
    // and joined with the name from the second pair.
    if (!processorName_.empty()) break;
    CStdStr value;
    if (engine_->getValue(dataSection, keys[0], value)) {
      value = engine_->DecodeMacros(value, kExpandAll);
      value.TrimLeft();
      value.TrimRight();
      // Quotes around the whole value are removed before it is split, so "Proc,proc.dll" in quotes
      // gives the name Proc and the file proc.dll.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      Tokenizer fields(value.c_str(), ',', Tokenizer::kQuotes);
      fields.NextToken(processorName_);
      fields.NextToken(processorFile_);
    }
    if (dataType_.empty() && engine_->getValue(dataSection, keys[1], value))
      Tokenizer(value.c_str(), ',', 0).NextToken(dataType_);
  }
}

// Both the name and the DLL are needed. AddPrintProcessor registers the DLL but does not copy it,
// so the file must already be in the print processor folder.
bool ProcessorInfo::addProcessor() {
  GetDebugLog() << "ProcessorInfo::addProcessor: About to add processor." << std::endl;
  GetDebugLog() << "\t\tProcessor: " << processorName_ << std::endl;
  GetDebugLog() << "\t\tDLL: " << processorFile_ << std::endl;
  GetDebugLog() << "\t\tData Type: " << dataType_ << std::endl;
  if (processorName_.empty() || processorFile_.empty()) return false;
  CStdStr environment = GetDriverEnvironment();
  if (!AddPrintProcessorA(nullptr, environment.data(), processorFile_.data(), processorName_.data())) {
    GetDebugLog() << "ProcessorInfo::addProcessor: system AddPrintProcessor returned " << GetLastError() << std::endl;
    return false;
  }
  GetDebugLog() << "ProcessorInfo::addProcessor: added processor successfully!" << std::endl;
  return true;
}

// False means that nothing was written, which covers a missing name and a printer that is already
// set up as well as a failure.
bool ProcessorInfo::writeProcessorInfo() {
  if (processorName_.empty()) return false;
  CStdStr name = TextOf(printer_->pPrinterName);
  if (printer_->pPrintProcessor && printer_->pDatatype && processorName_ == printer_->pPrintProcessor &&
      dataType_ == printer_->pDatatype)
    return false;
  GetDebugLog() << "PrinterInfo::writeProcessorInfo: adding processor " << processorName_ << " to printer " << name
                << std::endl;
  HANDLE printer = OpenWithFullAccess(name);
  if (!printer) {
    GetDebugLog() << "ProcessorInfo::WriteProcessorInfo: OpenPrinter failed." << std::endl;
    GetDebugLog() << "\tCode: " << GetLastError() << "\n\tPrint object: " << name << "\n\tProcessor: " << processorName_
                  << std::endl;
    return false;
  }
  // The record now points at this command's strings, which must not change or go away while the
  // record is in use. Without a data type from the script the printer keeps its own.
  printer_->pPrintProcessor = processorName_.data();
  if (!dataType_.empty()) printer_->pDatatype = dataType_.data();
  bool written = WritePrinterRecord(printer, *printer_) != FALSE;
  if (!written) {
    GetDebugLog() << "ProcessorInfo::writeProcessorInfo: SetPrinter failed." << std::endl;
    GetDebugLog() << "\tCode: " << GetLastError() << "\n\tPrint object: " << name << "\n\tProcessor: " << processorName_
                  << std::endl;
  }
  // Reached after success and failure alike, which is why the result is held in a variable instead
  // of returned at once.
  ClosePrinter(printer);
  return written;
}
