// GenericInfo, the base of every install command: it finds the command's lines in the
// script (the sections that its keyword lists in an install section), splits each line
// into fields, tests whether a labelled line applies to the installation at hand and
// hands the fields to the command. The engine owns the commands, in one list for the
// whole run (see install/engine/engine.h).
#pragma once

#include <cstdint>
#include <vector>

#include "install/lib/text/std_str.h"

class ZemdrvinEngine;

class GenericInfo {
 public:
  // `driverName` empty: the command reads the printer's own install section; else the
  // install section of that driver.
  GenericInfo(ZemdrvinEngine* engine, const CStdStr& keyword, const CStdStr& driverName = CStdStr());
  virtual ~GenericInfo() = default;
  GenericInfo(const GenericInfo&) = delete;
  GenericInfo& operator=(const GenericInfo&) = delete;

  // Reads the keyword's sections from the install section and runs each line, between
  // the "Processing" and "Finished" log lines; whether the keyword was found.
  virtual bool Process();
  // Every line of every section the keyword lists in `section`; a line whose command
  // did not apply or failed is logged. Whether the keyword was found.
  virtual bool ReadINF(const CStdStr& section);
  // A labelled line: label, context mask, then the command's fields. Whether the line
  // applied and its command succeeded.
  virtual bool ParseCommand(const CStdStr& line);
  virtual bool HandleCommand(const std::vector<CStdStr>& fields) = 0;

  const CStdStr& getKeyword() const { return keyword_; }
  const CStdStr& getDriverName() const { return driverName_; }

 protected:
  // A plain line (the rule of AddRegInfo::ParseCommand, which the other plain-line
  // commands share): every comma field, quotes honoured, goes to HandleCommand, whose
  // answer is not used; true.
  bool ParsePlainLine(const CStdStr& line);

  ZemdrvinEngine* engine_;  // not owned
  CStdStr keyword_;
  CStdStr driverName_;
};

// Whether a line with this context mask runs: bit 0 for a local installation, bit 1 for a
// point-and-print connection; never for 0.
bool AppliesToContext(int32_t mask, bool pointAndPrint);
