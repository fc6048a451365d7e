// The job decoder: a small state machine over the languages of a job. PJL holds until an
// ENTER LANGUAGE line (or a byte that is not PJL, which a printer takes as its default
// language, PCL); the UEL returns to PJL from any language; ESC % # B enters HP-GL/2 and
// ESC % # A, ESC E or any escape leaves it.
#include "job_decoder.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace zbtest {
namespace {

constexpr BYTE kEsc = 0x1B;
constexpr char kUel[] = "\x1B%-12345X";
// Leaves out the literal's NUL, so 9 bytes are compared and skipped.
constexpr size_t kUelSize = sizeof kUel - 1;

std::string Printable(const std::string& text) {
  std::string out;
  // The unsigned type keeps bytes from 0x80 up positive, so they print as two hex digits; ESC
  // becomes \x1B.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// kXlHeader lasts for a single line, the stream header between the ENTER LANGUAGE line and the
// binary tokens of kXl.
enum class Mode { kPjl, kPcl, kHpgl, kXlHeader, kXl };

// Walks the job once with pos_ as the only cursor. On each turn a handler must move pos_ forward
// or change mode_, or Run would not end. Damaged input is noted as an error and decoding goes on,
// so one bad byte does not hide the rest of the job.
class Decoder {
 public:
  explicit Decoder(const std::vector<BYTE>& bytes) : b_(bytes) {}

  DecodedJob Run() {
    while (pos_ < b_.size()) {
      // This test comes before the handlers because Escape would read the same bytes as an
      // ordinary command with family %, value -12345 and terminator X. Data that a handler takes
      // in one piece is not searched for it.
      if (At(kUel)) {
        Add(JobItem::Kind::kUel).text = "UEL";
        pos_ += kUelSize;
        mode_ = Mode::kPjl;
        // Keeps attributes of an interrupted stream from attaching to the first operator of a
        // later one.
        pendingAttributes_.clear();
        continue;
      }
      switch (mode_) {
        case Mode::kPjl: Pjl(); break;
        case Mode::kPcl: Pcl(); break;
        case Mode::kHpgl: Hpgl(); break;
        case Mode::kXlHeader: XlHeader(); break;
        case Mode::kXl: Xl(); break;
      }
    }
    if (!pendingAttributes_.empty()) Error("PCL XL attributes without an operator at the end");
    // The result is moved out of the member, so a Decoder is good for one Run.
    return std::move(job_);
  }

 private:
  bool At(const char* text) const {
    size_t n = strlen(text);
    // The length test must come first, as it keeps memcmp inside the buffer near the end of the
    // job.
    return pos_ + n <= b_.size() && memcmp(&b_[pos_], text, n) == 0;
  }

  // The reference points into the items vector and holds only until the next Add, so callers fill
  // in the item at once.
  JobItem& Add(JobItem::Kind kind, size_t offset) {
    job_.items.push_back(JobItem{});
    job_.items.back().kind = kind;
    job_.items.back().offset = offset;
    return job_.items.back();
  }
  JobItem& Add(JobItem::Kind kind) { return Add(kind, pos_); }

  // The message carries the current pos_, so callers that move pos_ before reporting choose the
  // offset shown.
  void Error(const std::string& what) { job_.errors.push_back("offset " + std::to_string(pos_) + ": " + what); }

  // --- PJL -------------------------------------------------------------------------
  void Pjl() {
    // Only the mode changes here; the byte stays unread and Pcl takes it on the next turn.
    if (!At("@PJL")) {
      mode_ = Mode::kPcl;  // the printer's default language
      return;
    }
    size_t start = pos_;
    size_t end = start;
    while (end < b_.size() && b_[end] != '\n') ++end;
    if (end == b_.size()) Error("PJL line without a line end");
    std::string line(b_.begin() + long(start), b_.begin() + long(end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Add(JobItem::Kind::kPjl, start).text = line;
    pos_ = end < b_.size() ? end + 1 : end;
    // The upper-case copy serves only to recognise the command in any case; the item keeps the
    // line as written.
    std::string upper;
    for (char c : line) upper += char(toupper(static_cast<unsigned char>(c)));
    const std::string enter = "@PJL ENTER LANGUAGE";
    if (upper.compare(0, enter.size(), enter) == 0) {
      size_t eq = upper.find('=');
      std::string language = eq == std::string::npos ? "" : upper.substr(eq + 1);
      while (!language.empty() && isspace(static_cast<unsigned char>(language.front()))) language.erase(0, 1);
      while (!language.empty() && isspace(static_cast<unsigned char>(language.back()))) language.pop_back();
      // "@PJL ENTER LANGUAGE = PCLXL" leaves PCLXL after trimming. A line without an equals sign
      // gives an empty name, which is reported, and the mode stays PJL.
      if (language == "PCLXL")
        mode_ = Mode::kXlHeader;
      else if (language == "PCL")
        mode_ = Mode::kPcl;
      else
        Error("unknown language " + language);
    }
  }

  // --- PCL5 ------------------------------------------------------------------------
  void Pcl() {
    if (b_[pos_] == kEsc) {
      Escape();
      return;
    }
    // Everything up to the next ESC is one text item, control characters such as line ends
    // included.
    size_t start = pos_;
    while (pos_ < b_.size() && b_[pos_] != kEsc) ++pos_;
    std::string text(b_.begin() + long(start), b_.begin() + long(pos_));
    if (!job_.items.empty() && job_.items.back().kind == JobItem::Kind::kText &&
        job_.items.back().offset + job_.items.back().text.size() == start)
      job_.items.back().text += text;
    else
      Add(JobItem::Kind::kText, start).text = text;
  }

  static bool IsValueChar(BYTE c) { return isdigit(c) || c == '+' || c == '-' || c == '.'; }

  void Escape() {
    size_t start = pos_;
    if (pos_ + 1 >= b_.size()) {
      Error("escape at the end of the job");
      ++pos_;
      return;
    }
    BYTE c = b_[pos_ + 1];
    // ESC E, for example, is stored with family E and no terminator, which is how PclCommand::Text
    // tells this form apart.
    if (c >= 0x30 && c <= 0x7E) {  // two-character escape
      PclCommand cmd;
      cmd.family = char(c);
      Add(JobItem::Kind::kPcl, start).pcl = cmd;
      pos_ += 2;
      mode_ = Mode::kPcl;
      return;
    }
    // Both bytes are skipped and the mode stays as it was.
    if (c < 0x21 || c > 0x2F) {
      Error("invalid escape character");
      pos_ += 2;
      return;
    }
    size_t p = pos_ + 2;
    char group = 0;
    // The group character is optional: ESC & l 1 O has group l, while ESC % 0 B has none and keeps
    // zero.
    if (p < b_.size() && b_[p] >= 0x60 && b_[p] <= 0x7E) group = char(b_[p++]);
    Mode next = Mode::kPcl;
    // One escape can combine several commands that share family and group: ESC & l 1 o 2 A yields
    // &l1O and &l2A. Each becomes its own item, all with the offset of the ESC.
    for (;;) {
      size_t valueStart = p;
      while (p < b_.size() && IsValueChar(b_[p])) ++p;
      if (p >= b_.size()) {
        pos_ = p;
        Error("unterminated escape sequence");
        return;
      }
      BYTE parameter = b_[p++];
      if (parameter < 0x40 || parameter > 0x7E) {
        pos_ = p;
        Error("invalid parameter character in an escape sequence");
        return;
      }
      PclCommand cmd;
      cmd.family = char(c);
      cmd.group = group;
      cmd.value.assign(b_.begin() + long(valueStart), b_.begin() + long(valueStart + (p - 1 - valueStart)));
      // A lower-case terminator only says that more follows, so folding it lets both spellings
      // compare equal.
      cmd.terminator = char(toupper(parameter));
      // These commands are followed by as many raw bytes as their value says: ESC * b 3 W takes 3.
      // They must be skipped as a block, since they may contain ESC or letters that would
      // otherwise be parsed as commands.
      bool carriesData = cmd.terminator == 'W' || (c == '&' && group == 'p' && cmd.terminator == 'X');
      if (carriesData) {
        long n = cmd.Number();
        // A bad length drops the command itself, and decoding resumes right behind its terminator.
        if (n < 0 || p + size_t(n) > b_.size()) {
          pos_ = p;
          Error("escape data runs past the end of the job");
          return;
        }
        cmd.data.assign(b_.begin() + long(p), b_.begin() + long(p) + n);
        p += size_t(n);
      }
      // Every other complete sequence leaves next at PCL, and this is how ESC % 0 A ends HP-GL/2.
      if (c == '%' && cmd.terminator == 'B') next = Mode::kHpgl;
      Add(JobItem::Kind::kPcl, start).pcl = cmd;
      if (parameter >= 0x40 && parameter <= 0x5E) break;  // upper case ends the sequence
    }
    pos_ = p;
    // Reached only by a complete sequence; the error returns above keep the old mode.
    mode_ = next;
  }

  // --- HP-GL/2 ---------------------------------------------------------------------
  void Hpgl() {
    BYTE c = b_[pos_];
    if (c == kEsc) {
      Escape();  // any escape leaves HP-GL/2 except ESC % # B, which re-enters it
      return;
    }
    if (isspace(c) || c == ';' || c == ',') {
      ++pos_;
      return;
    }
    // Skipping a single byte lets the decoder find its place again at the next pair of letters.
    if (!isalpha(c) || pos_ + 1 >= b_.size() || !isalpha(b_[pos_ + 1])) {
      Error("invalid HP-GL/2 mnemonic");
      ++pos_;
      return;
    }
    size_t start = pos_;
    HpglCommand cmd;
    cmd.mnemonic = {char(toupper(c)), char(toupper(b_[pos_ + 1]))};
    pos_ += 2;
    size_t p = pos_;
    // The mnemonic decides where the parameters end. CO may quote text holding semicolons, LB runs
    // to the label terminator, and PE has encoded data in which letters are ordinary, so only a
    // semicolon or ESC stops it. The others also stop at a letter, because the semicolon between
    // commands may be left out.
    if (cmd.mnemonic == "CO") {
      while (p < b_.size() && b_[p] == ' ') ++p;
      if (p < b_.size() && b_[p] == '"') {
        size_t close = p + 1;
        while (close < b_.size() && b_[close] != '"') ++close;
        if (close == b_.size()) Error("unterminated HP-GL/2 comment");
        p = close < b_.size() ? close + 1 : close;
      }
    } else if (cmd.mnemonic == "LB") {
      while (p < b_.size() && b_[p] != labelTerminator_) ++p;
      if (p == b_.size()) Error("unterminated HP-GL/2 label");
      else ++p;
    } else if (cmd.mnemonic == "DT") {
      // DT*; makes the asterisk end the labels that follow.
      if (p < b_.size() && b_[p] != ';') labelTerminator_ = b_[p];
      while (p < b_.size() && b_[p] != ';' && b_[p] != kEsc) ++p;
    } else if (cmd.mnemonic == "PE") {
      while (p < b_.size() && b_[p] != ';' && b_[p] != kEsc) ++p;
    } else {
      while (p < b_.size() && b_[p] != ';' && b_[p] != kEsc && !isalpha(b_[p])) ++p;
    }
    // A closing semicolon is consumed but not stored, so PU10,20; gives the parameters 10,20. A
    // label does keep its terminator.
    cmd.parameters.assign(b_.begin() + long(pos_), b_.begin() + long(p));
    if (p < b_.size() && b_[p] == ';') ++p;
    pos_ = p;
    Add(JobItem::Kind::kHpgl, start).hpgl = cmd;
  }

  // --- PCL XL ----------------------------------------------------------------------
  void XlHeader() {
    size_t start = pos_;
    size_t end = start;
    while (end < b_.size() && b_[end] != '\n') ++end;
    std::string header(b_.begin() + long(start), b_.begin() + long(end));
    while (!header.empty() && (header.back() == '\0' || header.back() == '\r')) header.pop_back();
    Add(JobItem::Kind::kXlHeader, start).text = header;
    // Element reads numbers low byte first, as this binding character announces. Another binding
    // is reported, but the stream is still decoded in the same order.
    if (header.empty() || header[0] != ')') Error("PCL XL stream header without the little-endian binding");
    if (end == b_.size()) Error("PCL XL stream header without a line end");
    pos_ = end < b_.size() ? end + 1 : end;
    mode_ = Mode::kXl;
  }

  // Gives all n bytes or none. On failure pos_ jumps to the end, which also stops Run, because no
  // token boundary can be found after a short read.
  bool Read(size_t n, std::vector<BYTE>& out) {
    if (pos_ + n > b_.size()) {
      Error("PCL XL token runs past the end of the job");
      pos_ = b_.size();
      return false;
    }
    out.assign(b_.begin() + long(pos_), b_.begin() + long(pos_ + n));
    pos_ += n;
    return true;
  }

  static size_t ElementSize(BYTE element) {
    // Indexed by element type: ubyte, uint16, uint32, sint16, sint32, real32. Types 6 and 7 give
    // size 0, which Value rejects.
    static const size_t kSizes[] = {1, 2, 4, 2, 4, 4};
    return element < 6 ? kSizes[element] : 0;
  }

  static double Element(BYTE element, const BYTE* p) {
    uint32_t u = 0;
    // Puts the bytes together from the lowest up: FE FF becomes 0xFFFE, which the sint16 case then
    // turns into -2.
    for (size_t i = 0; i < ElementSize(element); ++i) u |= uint32_t(p[i]) << (8 * i);
    switch (element) {
      case 0:
      case 1:
      case 2: return double(u);
      case 3: return double(int16_t(uint16_t(u)));
      case 4: return double(int32_t(u));
      default: {
        float f;
        memcpy(&f, &u, 4);
        return double(f);
      }
    }
  }

  // A value whose type tag is at pos_.
  bool Value(XlValue& value) {
    BYTE tag = b_[pos_++];
    value.type = tag;
    // The low three bits name the element type and the rest the shape: 0xD1 is a pair of uint16
    // values, 4 bytes in all.
    BYTE element = tag & 0x07;
    size_t size = ElementSize(element);
    BYTE shape = tag & 0xF8;
    if (!size || (shape != 0xC0 && shape != 0xC8 && shape != 0xD0 && shape != 0xE0)) {
      // Steps back so that the error names the tag's own offset, then passes the tag again so that
      // decoding advances.
      --pos_;
      Error("unknown PCL XL data type");
      ++pos_;
      return false;
    }
    size_t count = shape == 0xC0 ? 1 : shape == 0xD0 ? 2 : shape == 0xE0 ? 4 : 0;
    // An array's length is itself a tagged value: C8 C1 03 00 starts an array of 3 ubytes. Only
    // the two scalar tags are accepted, so the recursion goes one level deep.
    if (shape == 0xC8) {
      if (pos_ >= b_.size() || (b_[pos_] != 0xC0 && b_[pos_] != 0xC1)) {
        Error("PCL XL array without a ubyte or uint16 length");
        return false;
      }
      XlValue length;
      if (!Value(length)) return false;
      count = size_t(length.numbers[0]);
    }
    std::vector<BYTE> raw;
    if (!Read(count * size, raw)) return false;
    for (size_t i = 0; i < count; ++i) value.numbers.push_back(Element(element, raw.data() + i * size));
    // Raw bytes are kept for ubyte arrays alone, the form that carries text; other values leave
    // them empty.
    if (shape == 0xC8 && element == 0) value.bytes = raw;
    return true;
  }

  void Xl() {
    BYTE c = b_[pos_];
    if (c == 0x00 || (c >= 0x09 && c <= 0x0D) || c == 0x20) {
      ++pos_;
      return;
    }
    // A complete UEL has already been taken by Run, so an ESC that arrives here belongs to
    // something else.
    if (c == kEsc) {
      Error("escape inside the PCL XL stream");
      ++pos_;
      return;
    }
    // Attributes precede their operator: C0 02 F8 34 is the ubyte 2 for attribute 0x34. They are
    // collected until an operator byte claims them.
    if (c >= 0xC0 && c <= 0xEF) {
      XlValue value;
      if (!Value(value)) return;
      if (pos_ >= b_.size() || (b_[pos_] != 0xF8 && b_[pos_] != 0xF9)) {
        Error("PCL XL value without an attribute tag");
        return;
      }
      XlAttribute attribute;
      attribute.value = value;
      std::vector<BYTE> id;
      bool wide = b_[pos_++] == 0xF9;
      if (!Read(wide ? 2 : 1, id)) return;
      attribute.id = wide ? WORD(id[0] | id[1] << 8) : id[0];
      pendingAttributes_.push_back(attribute);
      return;
    }
    if (c == 0xF8 || c == 0xF9) {
      Error("PCL XL attribute tag without a value");
      pos_ += 2;
      return;
    }
    if (c == 0xFA || c == 0xFB) {
      ++pos_;
      std::vector<BYTE> length;
      if (!Read(c == 0xFA ? 4 : 1, length)) return;
      // Tag FA has a four-byte length and FB a single byte. The cast on the top byte keeps the
      // result unsigned; a signed one could turn negative and widen into a huge size.
      size_t n = c == 0xFA ? size_t(length[0] | length[1] << 8 | length[2] << 16 | uint32_t(length[3]) << 24) : length[0];
      std::vector<BYTE> data;
      if (!Read(n, data)) return;
      // Embedded data follows its operator, so it is added to the last item, and several blocks
      // build up there. The bytes are consumed even when no operator can take them, which keeps
      // the stream in step.
      if (job_.items.empty() || job_.items.back().kind != JobItem::Kind::kXl)
        Error("PCL XL embedded data without an operator");
      else
        job_.items.back().xl.data.insert(job_.items.back().xl.data.end(), data.begin(), data.end());
      return;
    }
    if (c >= 0x40 && c <= 0xBF) {
      JobItem& item = Add(JobItem::Kind::kXl);
      item.xl.op = c;
      item.xl.attributes = std::move(pendingAttributes_);
      // A moved-from vector is not promised to be empty, so it is cleared before the next
      // operator's attributes arrive.
      pendingAttributes_.clear();
      ++pos_;
      return;
    }
    Error("unknown PCL XL tag");
    ++pos_;
  }

  // Borrowed, not copied: the caller's bytes must outlive the Decoder.
  const std::vector<BYTE>& b_;
  size_t pos_ = 0;
  Mode mode_ = Mode::kPjl;
  // Labels end with ETX until a DT changes it; the change lasts across mode switches for the rest
  // of the job.
  BYTE labelTerminator_ = 0x03;
  std::vector<XlAttribute> pendingAttributes_;
  DecodedJob job_;
};

}  // namespace

// Gives E for ESC E and &l1O for ESC & l 1 O. Attached data is left out.
std::string PclCommand::Text() const {
  std::string text(1, family);
  if (!terminator) return text;
  if (group) text += group;
  return text + value + terminator;
}

// An empty value counts as 0, so ESC * b W carries no data, and a fraction is cut off: 2.5 gives
// 2.
long PclCommand::Number() const { return strtol(value.c_str(), nullptr, 10); }

// An index past the end gives 0, the same as a stored zero; check numbers.size() where the
// difference matters.
long XlValue::Int(size_t index) const { return index < numbers.size() ? long(numbers[index]) : 0; }

std::string XlValue::Text() const { return std::string(bytes.begin(), bytes.end()); }

// Returns the first match. The pointer refers to this operation's own list, so the operation must
// stay alive while it is used.
const XlAttribute* XlOperation::Find(WORD id) const {
  for (const XlAttribute& a : attributes)
    if (a.id == id) return &a;
  return nullptr;
}

std::string JobItem::Describe() const {
  std::ostringstream out;
  out << offset << ": ";
  switch (kind) {
    case Kind::kUel: out << "UEL"; break;
    case Kind::kPjl: out << "PJL " << Printable(text); break;
    case Kind::kText: out << "text \"" << Printable(text) << "\""; break;
    case Kind::kXlHeader: out << "XL header " << Printable(text); break;
    case Kind::kHpgl: out << "HP-GL/2 " << hpgl.mnemonic << Printable(hpgl.parameters); break;
    case Kind::kPcl:
      out << "PCL ESC " << Printable(pcl.Text());
      if (!pcl.data.empty()) out << " + " << pcl.data.size() << " bytes";
      break;
    case Kind::kXl: {
      char op[8];
      snprintf(op, sizeof op, "0x%02X", xl.op);
      out << "XL " << op;
      for (const XlAttribute& a : xl.attributes) {
        // The hex setting sticks to the stream, so it is undone at once to print values and sizes
        // in decimal.
        out << " [0x" << std::hex << a.id << std::dec << " =";
        if (!a.value.bytes.empty())
          out << " \"" << Printable(a.value.Text()) << "\"";
        else
          for (double v : a.value.numbers) out << ' ' << v;
        out << ']';
      }
      if (!xl.data.empty()) out << " + " << xl.data.size() << " bytes";
      break;
    }
  }
  return out.str();
}

std::vector<std::string> DecodedJob::PjlLines() const {
  std::vector<std::string> out;
  for (const JobItem& item : items)
    if (item.kind == JobItem::Kind::kPjl) out.push_back(item.text);
  return out;
}

std::vector<PclCommand> DecodedJob::PclCommands() const {
  std::vector<PclCommand> out;
  for (const JobItem& item : items)
    if (item.kind == JobItem::Kind::kPcl) out.push_back(item.pcl);
  return out;
}

std::vector<std::string> DecodedJob::PclTexts() const {
  std::vector<std::string> out;
  // Binding the loop to the returned list keeps that temporary alive until the loop ends.
  for (const PclCommand& c : PclCommands()) out.push_back(c.Text());
  return out;
}

std::vector<HpglCommand> DecodedJob::HpglCommands() const {
  std::vector<HpglCommand> out;
  for (const JobItem& item : items)
    if (item.kind == JobItem::Kind::kHpgl) out.push_back(item.hpgl);
  return out;
}

std::vector<XlOperation> DecodedJob::XlOperations() const {
  std::vector<XlOperation> out;
  for (const JobItem& item : items)
    if (item.kind == JobItem::Kind::kXl) out.push_back(item.xl);
  return out;
}

size_t DecodedJob::Count(JobItem::Kind kind) const {
  size_t n = 0;
  for (const JobItem& item : items) n += item.kind == kind;
  return n;
}

std::optional<std::string> DecodedJob::PjlValue(const std::string& name) const {
  // Later lines overwrite earlier ones, so the last setting in the job wins; no match leaves it
  // empty.
  std::optional<std::string> value;
  // The match is exact in case and spacing: for COPIES, "@PJL SET COPIES = 2" gives 2, but the
  // same line without the blanks is not found.
  const std::string prefix = "@PJL SET " + name + " = ";
  for (const std::string& line : PjlLines())
    if (line.compare(0, prefix.size(), prefix) == 0) value = line.substr(prefix.size());
  return value;
}

std::string DecodedJob::Describe() const {
  std::string out;
  for (const JobItem& item : items) out += item.Describe() + "\n";
  // Errors come after all items rather than between them; their offsets show where they belong.
  for (const std::string& e : errors) out += "error: " + e + "\n";
  return out;
}

DecodedJob DecodeJob(const std::vector<BYTE>& bytes) {
  DecodedJob job = Decoder(bytes).Run();
  // Works on the finished item list, so it has to follow Run.
  DecodeRasters(job);
  return job;
}

}  // namespace zbtest
