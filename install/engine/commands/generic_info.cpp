// GenericInfo (see generic_info.h).
#include "install/engine/commands/generic_info.h"

#include "install/engine/engine.h"
#include "install/lib/debug_log.h"
#include "install/lib/text/tokenizer.h"

// Turns script sections into command calls. Process picks the install section, ReadINF follows the
// keyword to the sections it lists, and each line goes through the virtual ParseCommand to
// HandleCommand. Commands with unlabelled lines can override ParseCommand and use ParsePlainLine
// instead. A line that fails is logged and the next one still runs.
GenericInfo::GenericInfo(ZemdrvinEngine* engine, const CStdStr& keyword, const CStdStr& driverName)
    : engine_(engine), keyword_(keyword), driverName_(driverName) {}

bool GenericInfo::Process() {
  GetDebugLog() << "GenericInfo::Process: Processing " << keyword_ << std::endl;
  GetDebugLog().StartTimer();
  CStdStr section = driverName_.empty() ? engine_->getInstallSection() : engine_->findInstallSection(driverName_);
  bool result = ReadINF(section);
  GetDebugLog().LogElapsedTime("GenericInfo::Process: Finished.  (Elapsed time: %f seconds.)");
  return result;
}

bool GenericInfo::ReadINF(const CStdStr& section) {
  CStdStr value;
  if (!engine_->getValue(section, keyword_, value)) return false;
  Tokenizer names(value.c_str(), ',', 0);
  CStdStr name;
  while (names.HasMoreTokens() && names.NextToken(name)) {
    const SectionFile::Section* lines = engine_->findSection(name);
    if (!lines) {
      GetDebugLog() << "GenericInfo::ReadINF: Section " << name << " not found" << std::endl;
      // A missing section is skipped, not fatal: the names after it are still read and the result
      // stays true.
      continue;
    }
    for (const CStdStr& line : lines->lines) {
      if (ParseCommand(line)) continue;
      GetDebugLog() << "GenericInfo::ReadINF: Error parsing command:" << std::endl;
      GetDebugLog() << "\t\tSection: " << section << std::endl;
      GetDebugLog() << "\t\tCommand Name: " << keyword_ << std::endl;
      GetDebugLog() << "\t\tCommand: " << line << std::endl;
    }
  }
  return true;
}

bool GenericInfo::ParseCommand(const CStdStr& line) {
  Tokenizer fields(line.c_str(), ',', Tokenizer::kQuotes);
  CStdStr label, mask;
  fields.NextToken(label);
  if (!fields.HasMoreTokens() || !fields.NextToken(mask)) {
    GetDebugLog() << "GenericInfo::ParseCommand: command " << line << " is invalid!" << std::endl;
    return false;
  }
  // Tested before HandleCommand, so a line for the other kind of installation has no effect. The
  // label and mask are already consumed here, so the command's field 0 is the line's third field.
  if (!engine_->appliesToContext(LeadingNumber(mask))) return false;
  std::vector<CStdStr> rest;
  fields.Split(rest);
  return HandleCommand(rest);
}

bool GenericInfo::ParsePlainLine(const CStdStr& line) {
  std::vector<CStdStr> fields;
  Tokenizer(line.c_str(), ',', Tokenizer::kQuotes).Split(fields);
  HandleCommand(fields);
  return true;
}

bool AppliesToContext(int32_t mask, bool pointAndPrint) {
  if (mask == 0) return false;
  // Mask 3 runs in both cases; mask 1 with pointAndPrint set gives 1 & 2 = 0 and does not run.
  return (mask & (pointAndPrint ? 2 : 1)) != 0;
}
