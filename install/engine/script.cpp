// Script discovery: the model sections of the Manufacturer section, the install section
// of a driver, and the uninstall information with the install directory.
#include "engine.h"

#include "install/lib/debug_log.h"
#include "install/lib/ini/ini_file.h"
#include "install/lib/text/tokenizer.h"

namespace {

// Finds the parts of the install script that belong to the printer's driver. getManufacturers
// collects the model section names, findInstallSection looks the driver up in them, and
// readUninstallInfo follows the resulting section to the install directory. They must run in that
// order, as each uses what the one before it left behind.
constexpr const char* kManufacturerSection = "Manufacturer";
constexpr const char* kDefaultUninstallSection = "Zem_Unst_Info";

}  // namespace

bool ZemdrvinEngine::getValue(const CStdStr& section, const CStdStr& key, CStdStr& value) const {
  value.clear();
  return script_ && script_->GetValue(section, key, value);
}

const SectionFile::Section* ZemdrvinEngine::findSection(const CStdStr& name) const {
  return script_ ? script_->FindSection(name) : nullptr;
}

bool ZemdrvinEngine::getManufacturers() {
  const SectionFile::Section* manufacturer = findSection(kManufacturerSection);
  if (!manufacturer) {
    GetDebugLog() << "ZemdrvinEngine::getManufacturers: could not find manufacturer section: " << kManufacturerSection
                  << std::endl;
    return false;
  }
  for (const CStdStr& line : manufacturer->lines) {
    CStdStr name, value;
    // The line "Maker=Models" adds "Models"; a line with an empty value adds its name instead.
    if (!ParseNameValue(line, name, value)) continue;
    // Kept in file order with duplicates, so the list's sorted insertion is not used.
    modelSections_.push_back(value.empty() ? name : value);
  }
  // A section without usable lines still succeeds; findInstallSection then finds nothing and the
  // run ends there.
  return true;
}

CStdStr ZemdrvinEngine::findInstallSection(const CStdStr& driver) const {
  for (const CStdStr& model : modelSections_) {
    CStdStr value;
    // The first model section that names the driver decides, even if its first field is empty.
    if (!getValue(model, driver, value)) continue;
    CStdStr field;
    Tokenizer(value.c_str(), ',', Tokenizer::kQuotes | Tokenizer::kSkipLeadingSpace).NextToken(field);
    return field;
  }
  return {};
}

PathObject ZemdrvinEngine::parseDirSpec(const CStdStr& text) {
  Tokenizer fields(text.c_str(), ',', 0);
  CStdStr id, subfolder;
  fields.NextToken(id);
  // For "11,Sub" this is the directory of id 11, to which Sub is appended below. Text without a
  // leading number gives id 0, which LookupDir logs and answers with an empty path.
  PathObject directory = LookupDir(LeadingNumber(id));
  if (fields.HasMoreTokens() && fields.NextToken(subfolder) && !subfolder.empty()) directory.AppendDirectory(subfolder);
  return directory;
}

void ZemdrvinEngine::readUninstallInfo() {
  CStdStr uninstallSection;
  // The install section may name its own uninstall section; the default name serves only when the
  // key is absent.
  if (!getValue(installSection_, "ZemUninstall", uninstallSection)) uninstallSection = kDefaultUninstallSection;
  CStdStr installDir;
  // Without the key the install directory stays empty, and so does directory id 777, which reads
  // it.
  if (getValue(uninstallSection, "ZemInstallDir", installDir)) installDirectory_ = parseDirSpec(installDir);
}
