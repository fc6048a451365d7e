// The PCL5 text view of a decoded job: the cursor, print direction, symbol set, font and
// text parsing method in force for each printed character.
#include <standin/system.h>

#include <map>

#include "support/job_decoder.h"

namespace zbtest {
namespace {

// The code pages of the Windows symbol sets.
const std::map<std::string, UINT> kSymbolSetCodePages = {{"19U", 1252}, {"9E", 1250}, {"9R", 1251},
                                                         {"5T", 1254},  {"19L", 1257}, {"9G", 1253}};

// A leading sign makes the value relative, and a negative current position counts as 0: from 300,
// "+25" gives 325 and "25" gives 25; from -1, "+25" gives 25.
long Move(long current, const std::string& value) {
  long n = strtol(value.c_str(), nullptr, 10);
  if (!value.empty() && (value[0] == '+' || value[0] == '-')) return (current < 0 ? 0 : current) + n;
  return n;
}

}  // namespace

std::string PclFont::Describe() const {
  if (softFont >= 0) return "id " + std::to_string(softFont);
  std::string out = typeface.empty() ? "" : typeface + "T";
  if (!height.empty()) out += " " + height + "V";
  if (!pitch.empty()) out += " " + pitch + "H";
  return out;
}

// Keeps one running state that commands change and text copies, so each printed byte or byte pair
// carries what was in force before it. Printing does not advance x: the position is that of the
// last move, and sinceMove counts the characters printed since.
std::vector<PrintedChar> PrintedText(const DecodedJob& job) {
  std::vector<PrintedChar> out;
  PrintedChar state;
  state.symbolSet = "8U";  // the printer's default
  for (size_t i = 0; i < job.items.size(); ++i) {
    const JobItem& item = job.items[i];
    if (item.kind == JobItem::Kind::kPcl) {
      const PclCommand& c = item.pcl;
      if (c.family == 'E' && !c.group) {
        state = PrintedChar{};
        state.symbolSet = "8U";
      } else if (c.family == '*' && c.group == 'p' && c.terminator == 'X') {
        state.x = Move(state.x, c.value), state.sinceMove = 0;
      } else if (c.family == '*' && c.group == 'p' && c.terminator == 'Y') {
        state.y = Move(state.y, c.value), state.sinceMove = 0;
      } else if (c.family == '&' && c.group == 'a' && c.terminator == 'P') {
        state.direction = int(c.Number());
      } else if (c.family == '&' && c.group == 't' && c.terminator == 'P') {
        state.parsing = int(c.Number());
      } else if (c.family == '(' && c.group == 's' && c.terminator != 'W') {  // W: a character download
        PclFont& f = state.font;
        // Choosing a font by its attributes ends the selection by id.
        f.softFont = -1;
        switch (c.terminator) {
          case 'P': f.spacing = c.value; break;
          // Height and pitch replace each other, so Describe shows only the one given last.
          case 'V': f.height = c.value, f.pitch.clear(); break;
          case 'H': f.pitch = c.value, f.height.clear(); break;
          case 'S': f.style = c.value; break;
          case 'B': f.weight = c.value; break;
          case 'T': f.typeface = c.value; break;
        }
      } else if (c.family == '(' && !c.group && c.terminator == 'X') {
        state.font = PclFont{};
        state.font.softFont = c.Number();
      } else if (c.family == '(' && !c.group) {
        state.symbolSet = c.value + c.terminator;
      }
      continue;
    }
    if (item.kind != JobItem::Kind::kText) continue;
    const std::string& t = item.text;
    for (size_t k = 0; k < t.size(); ++k) {
      PrintedChar ch = state;
      ch.item = i;
      BYTE b = BYTE(t[k]);
      // Method 21 takes the bytes in pairs, 38 only pairs that begin with 0x80 or above: under 38
      // the bytes 41 B0 A1 become the codes 41 and B0 A1. A lead byte at the end of the text stays
      // alone.
      bool twoByte = (state.parsing == 38 && b >= 0x80) || state.parsing == 21;
      ch.code.push_back(b);
      if (twoByte && k + 1 < t.size()) ch.code.push_back(BYTE(t[++k]));
      auto cp = kSymbolSetCodePages.find(state.symbolSet);
      std::u16string decoded;
      // Only single-byte codes under a listed symbol set are decoded; for others `character` keeps
      // its initial value, and PrintedString writes a question mark where that is 0.
      if (ch.code.size() == 1 && cp != kSymbolSetCodePages.end() &&
          standin::DecodeCodePage(cp->second, std::string_view(reinterpret_cast<const char*>(&b), 1), decoded) &&
          decoded.size() == 1)
        ch.character = decoded[0];
      out.push_back(ch);
      ++state.sinceMove;
    }
  }
  return out;
}

std::u16string PrintedString(const std::vector<PrintedChar>& chars) {
  std::u16string s;
  for (const PrintedChar& c : chars) s += c.character ? c.character : u'?';
  return s;
}

}  // namespace zbtest
