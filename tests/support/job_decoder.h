// A decoder of printer jobs for the tests: it reads back what the driver wrote (the
// Universal Exit Language, PJL lines, PCL5 escape sequences with their parameters and
// data, HP-GL/2 commands, and the PCL XL stream in its little-endian binding with
// attributes, operators and embedded data) so that tests assert on commands instead of
// comparing opaque bytes. Malformed input is reported in `errors`, never guessed at.
#pragma once

#include <win/base.h>

#include <optional>
#include <string>
#include <vector>

namespace zbtest {

// One PCL command: a two-character escape (ESC E: family 'E', no terminator), or one
// parameter of a parameterized escape (ESC & l 2 6 A: family '&', group 'l', value "26",
// terminator 'A'). A combined escape (ESC & l 1 o 2 A) gives one command per parameter;
// terminators are upper-case. Commands that carry data (W, and & p X) hold it in `data`.
struct PclCommand {
  char family = 0;
  char group = 0;
  std::string value;
  char terminator = 0;
  std::vector<BYTE> data;

  // "&l26A", "*p-5X", "%-12345X", "E".
  std::string Text() const;
  long Number() const;
};

struct HpglCommand {
  std::string mnemonic;  // upper-case: "IN", "CO", "PW", ...
  std::string parameters;
};

// A PCL XL value: the data-type tag, the numbers of a scalar, xy pair, box or numeric
// array, and the bytes of a ubyte array.
struct XlValue {
  BYTE type = 0;
  std::vector<double> numbers;
  std::vector<BYTE> bytes;

  long Int(size_t index = 0) const;
  std::string Text() const;
};

struct XlAttribute {
  WORD id = 0;
  XlValue value;
};

// An operator with the attributes before it and the embedded data after it.
struct XlOperation {
  BYTE op = 0;
  std::vector<XlAttribute> attributes;
  std::vector<BYTE> data;

  const XlAttribute* Find(WORD id) const;
};

struct JobItem {
  enum class Kind { kUel, kPjl, kPcl, kText, kHpgl, kXlHeader, kXl };
  Kind kind = Kind::kText;
  size_t offset = 0;
  std::string text;  // PJL line without its line end, text bytes, or the XL stream header
  PclCommand pcl;
  HpglCommand hpgl;
  XlOperation xl;

  std::string Describe() const;
};

struct DecodedJob {
  std::vector<JobItem> items;
  std::vector<std::string> errors;

  std::vector<std::string> PjlLines() const;
  std::vector<PclCommand> PclCommands() const;
  // Text() of every PCL command, in order.
  std::vector<std::string> PclTexts() const;
  std::vector<HpglCommand> HpglCommands() const;
  std::vector<XlOperation> XlOperations() const;
  size_t Count(JobItem::Kind kind) const;
  // The value of the last "@PJL SET <name> = <value>" line, if any.
  std::optional<std::string> PjlValue(const std::string& name) const;
  // One item per line, for failure messages.
  std::string Describe() const;
};

DecodedJob DecodeJob(const std::vector<BYTE>& bytes);

}  // namespace zbtest
