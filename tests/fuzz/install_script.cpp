// Install scripts through the post-install program's loaders and command parsers: the
// input is the script a run of ZBQRN4PI is given. The engine parses its command line,
// loads the script, finds the manufacturer's models, the printer's install section, the
// network level, the uninstall information and the strings, expands the macros of every
// line, and each install command reads its lines from the install section, splits and
// tests them; the commands' actions are not run (their fields are only counted), so an
// input changes nothing on the machine.
#include "fuzz_support.h"

#include <standin/system.h>

#include "install/engine/commands/file_commands.h"
#include "install/engine/commands/generic_info.h"
#include "install/engine/commands/registry_commands.h"
#include "install/engine/commands/shortcut_uninstall_commands.h"
#include "install/engine/engine.h"
#include "install/lib/debug_log.h"

namespace {

constexpr const char* kPrinter = "Office";
constexpr const char* kDriver = "Zembrik XL 4500";
const std::string kScript = "C:\\WINDOWS\\TEMP\\fuzz.inf";

size_t fieldsSeen = 0;

// An install command whose parsing runs whole and whose action only counts its fields.
template <class Command>
struct Parsed : Command {
  using Command::Command;
  bool HandleCommand(const std::vector<CStdStr>& fields) override {
    for (const CStdStr& field : fields) fieldsSeen += field.size() + 1;
    return true;
  }
};

}  // namespace

namespace zbfuzz {

void SetUp() {
  AddPrinter(kPrinter, kDriver);
  GetDebugLog().SetLogFile("");
}

std::vector<std::string> Seeds() {
  std::string script = ReadMachineFile(std::string(standin::kDriverFolder) + "\\ZBQRN4DA.ALL");
  if (script.empty()) {
    InstallDriverFile("ZBQRN4DA.ALL");
    script = ReadMachineFile(std::string(standin::kDriverFolder) + "\\ZBQRN4DA.ALL");
  }
  return {script};
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zbfuzz;
  WriteMachineFile(kScript, {reinterpret_cast<const char*>(data), size});
  ZemdrvinEngine engine;
  if (!engine.parseCommandLine("-I " + kScript + " -N " + kPrinter + " -P LPT1:")) return 0;
  if (!engine.getManufacturers() || !engine.getPrinterInfo()) return 0;
  CStdStr section = engine.findInstallSection(engine.getDriverName());
  if (section.empty()) return 0;
  CStdStr value;
  engine.getValue(section, "ZB_DRV_NETSUPPORT", value);
  engine.readUninstallInfo();
  engine.getStrings();
  size_t expanded = 0;  // every line expands
  for (const auto& s : engine.getScript()->Sections())
    for (const CStdStr& line : s->lines) expanded += engine.DecodeMacros(line, kExpandAll).size();

  fieldsSeen = 0;
  std::vector<std::unique_ptr<GenericInfo>> commands;
  commands.push_back(std::make_unique<Parsed<UnzipFileInfo>>(&engine));
  commands.push_back(std::make_unique<Parsed<RunExeInfo>>(&engine, 0));
  commands.push_back(std::make_unique<Parsed<RunExeInfo>>(&engine, 1));
  commands.push_back(std::make_unique<Parsed<InstFileInfo>>(&engine));
  commands.push_back(std::make_unique<Parsed<DeleteFileInfo>>(&engine));
  commands.push_back(std::make_unique<Parsed<AddRegInfo>>(&engine, engine.getDriverName()));
  commands.push_back(std::make_unique<Parsed<DeleteRegInfo>>(&engine, engine.getDriverName()));
  commands.push_back(std::make_unique<Parsed<UpdateIniInfo>>(&engine));
  commands.push_back(std::make_unique<Parsed<StartMenuInfo>>(&engine));
  commands.push_back(std::make_unique<Parsed<UninstallInfo>>(&engine));
  for (auto& command : commands) command->ReadINF(section);
  return 0;
}
