// Resource compiler: turns a module's readable resource text into a C++ source that
// places the resource blob in the module's ".rsrc" section (format in
// standin/resources.h).
//
// Text format (one statement a line, '#' starts a comment):
//   resource <type> <id> [label]      starts a record resource; ends with "end"
//     <kind> <field name> = <values>  kind: u8 i8 u16 i16 u32 i32, optionally with a
//                                     count ("u16[5]"), or char[N] / wchar[N] with a
//                                     quoted string, zero-padded to N; or bytes (hex)
//   strings                            starts a string table; ends with "end"
//     <id> "text"                      string resource <id> (escapes \n \t \" \\ \xNN)
//   include <file>                     reads another resource text (relative path)
//   glyphs, widths, kerning, font        font metrics records (font_records.h); each font
//                                      becomes a resource of type 258 with its id
//   dialog <id> ... end                a dialog template (dialog_blocks.h), stored as the
//                                      extended template of resource type 5
//   bitmap <id> "file.bmp"             a bitmap resource (type 2) from a .bmp file
//   icon <id> "file.ico"               an icon group (type 14) and its images (type 3)
//                                      from a .ico file; files are found beside the text
//   picture bitmap|icon <id> ... end   a bitmap or icon drawn as rows of characters
//                                      (picture_blocks.h)
//   version ... end                    the version resource (type 16, id 1;
//                                      version_blocks.h)
// Numbers may be decimal, negative, or 0x hexadecimal. Every field name is checked to be
// unique inside its resource so that the text stays readable as a record.
//
//   rescomp [--set NAME=VALUE]... <output.cpp> <input.res>...
//                                         the module's resource blob as a C++ source
//   rescomp --dfm <output> <input.res>... the fonts of the text as a double-byte metrics file
#include <common/fonts/font_metrics.h>
#include <standin/resources.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_blocks.h"
#include "font_records.h"
#include "image_files.h"
#include "picture_blocks.h"
#include "version_blocks.h"
#include "text.h"

namespace {

std::string g_file;
int g_line = 0;

}  // namespace

[[noreturn]] void rescomp::Fail(const std::string& message) {
  fprintf(stderr, "%s:%d: %s\n", g_file.c_str(), g_line, message.c_str());
  exit(1);
}

namespace {

using namespace rescomp;

struct Resource {
  uint32_t type = 0;
  uint32_t id = 0;
  std::vector<uint8_t> data;
};

std::map<std::pair<uint32_t, uint32_t>, Resource> g_resources;
FontCompiler g_fonts;
std::map<uint32_t, std::vector<uint8_t>> g_fontRecords;
DialogCompiler g_dialogs;
constexpr uint32_t kVersionResourceType = 16;
constexpr uint32_t kVersionResourceId = 1;
ImageFiles g_images;
PictureCompiler g_pictures;
VersionCompiler g_versions;

void CheckRange(int64_t v, int width, bool isSigned) {
  int64_t lo = isSigned ? -(int64_t(1) << (8 * width - 1)) : 0;
  int64_t hi = isSigned ? (int64_t(1) << (8 * width - 1)) - 1 : (int64_t(1) << (8 * width)) - 1;
  // Unsigned fields also take the signed spelling of their bit pattern (u16 -1 = 0xFFFF).
  if (!isSigned) lo = -(int64_t(1) << (8 * width - 1));
  if (v < lo || v > hi) Fail("value out of range");
}

void Field(Resource& r, const std::string& line, std::set<std::string>& names) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) Fail("expected '<kind> <name> = <value>'");
  std::vector<std::string> head = Words(line.substr(0, eq));
  if (head.size() != 2) Fail("expected '<kind> <name> = <value>'");
  std::string kind = head[0], name = head[1], rest = Trim(line.substr(eq + 1));
  if (!names.insert(name).second) Fail("field '" + name + "' defined twice");
  size_t count = 1;
  bool counted = false;
  size_t bracket = kind.find('[');
  if (bracket != std::string::npos) {
    if (kind.back() != ']') Fail("bad field kind");
    count = size_t(Number(kind.substr(bracket + 1, kind.size() - bracket - 2)));
    kind = kind.substr(0, bracket);
    counted = true;
  }
  if (kind == "char" || kind == "wchar") {
    if (!counted) Fail("text fields need a width");
    std::string text = Quoted(rest);
    if (kind == "char") {
      if (text.size() > count) Fail("text longer than its field");
      for (size_t i = 0; i < count; ++i) r.data.push_back(i < text.size() ? uint8_t(text[i]) : 0);
    } else {
      std::vector<uint16_t> w = Utf16(text);
      if (w.size() > count) Fail("text longer than its field");
      for (size_t i = 0; i < count; ++i) Put(r.data, i < w.size() ? w[i] : 0, 2);
    }
    return;
  }
  if (kind == "bytes") {
    for (const std::string& b : Words(rest)) {
      int64_t v = strtol(b.c_str(), nullptr, 16);
      if (b.size() > 2 || v < 0 || v > 255) Fail("bytes are two hex digits each");
      r.data.push_back(uint8_t(v));
    }
    return;
  }
  int width;
  bool isSigned = kind[0] == 'i';
  if (kind == "u8" || kind == "i8") width = 1;
  else if (kind == "u16" || kind == "i16") width = 2;
  else if (kind == "u32" || kind == "i32") width = 4;
  else Fail("unknown field kind '" + kind + "'");
  std::vector<std::string> values = Words(rest);
  if (values.size() != count) Fail("field '" + name + "' wants " + std::to_string(count) + " values");
  for (const std::string& v : values) {
    int64_t n = Number(v);
    CheckRange(n, width, isSigned);
    Put(r.data, n, width);
  }
}

void ReadFile(const std::string& path);

void AddResource(Resource r) {
  auto key = std::make_pair(r.type, r.id);
  if (g_resources.count(key)) Fail("resource " + std::to_string(r.type) + " " + std::to_string(r.id) + " defined twice");
  g_resources[key] = std::move(r);
}

void ReadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    fprintf(stderr, "rescomp: cannot read %s\n", path.c_str());
    exit(1);
  }
  std::string savedFile = g_file;
  int savedLine = g_line;
  g_file = path;
  g_line = 0;
  std::string raw;
  enum { kTop, kRecord, kStrings } state = kTop;
  Resource current;
  std::set<std::string> names;
  while (std::getline(in, raw)) {
    ++g_line;
    std::string line = Trim(StripComment(raw));
    if (line.empty()) continue;
    std::vector<std::string> w = Words(line);
    if (g_fonts.IsOpen()) {
      if (line != "end") {
        g_fonts.Line(line);
        continue;
      }
      uint32_t id = 0;
      std::vector<uint8_t> record;
      if (g_fonts.Close(&id, &record)) {
        AddResource(Resource{kFontMetricsResourceType, id, record});
        g_fontRecords[id] = std::move(record);
      }
    } else if (g_dialogs.IsOpen()) {
      if (line != "end") {
        g_dialogs.Line(line);
        continue;
      }
      uint32_t id = 0;
      std::vector<uint8_t> data;
      g_dialogs.Close(&id, &data);
      AddResource(Resource{kDialogResourceType, id, std::move(data)});
    } else if (g_pictures.IsOpen()) {
      if (line != "end") {
        g_pictures.Line(line);
        continue;
      }
      for (ImageResource& r : g_pictures.Close(g_images.NextImage()))
        AddResource(Resource{r.type, r.id, std::move(r.data)});
    } else if (g_versions.IsOpen()) {
      if (line != "end") {
        g_versions.Line(line);
        continue;
      }
      AddResource(Resource{kVersionResourceType, kVersionResourceId, g_versions.Close()});
    } else if (state == kTop) {
      if (g_fonts.Opens(w, line) || g_dialogs.Opens(w) || g_pictures.Opens(w) || g_versions.Opens(w)) continue;
      if (w[0] == "bitmap" || w[0] == "icon") {
        if (w.size() < 3) Fail("expected '" + w[0] + " <id> \"file\"'");
        std::string dir = path.substr(0, path.find_last_of('/') + 1);
        std::string file = dir + Quoted(line.substr(line.find('"')));
        uint32_t id = uint32_t(Number(w[1]));
        for (ImageResource& r : w[0] == "bitmap" ? g_images.Bitmap(id, file) : g_images.Icon(id, file))
          AddResource(Resource{r.type, r.id, std::move(r.data)});
      } else if (w[0] == "resource") {
        if (w.size() < 3) Fail("expected 'resource <type> <id>'");
        current = Resource{uint32_t(Number(w[1])), uint32_t(Number(w[2])), {}};
        names.clear();
        state = kRecord;
      } else if (w[0] == "strings" && w.size() == 1) {
        state = kStrings;
      } else if (w[0] == "include" && w.size() == 2) {
        std::string dir = path.substr(0, path.find_last_of('/') + 1);
        ReadFile(dir + w[1]);
      } else {
        Fail("expected 'resource', 'strings', 'include', a font block, 'dialog', 'picture', 'bitmap' or 'icon'");
      }
    } else if (line == "end") {
      if (state == kRecord) AddResource(std::move(current));
      state = kTop;
    } else if (state == kRecord) {
      Field(current, line, names);
    } else {
      size_t space = line.find_first_of(" \t");
      if (space == std::string::npos) Fail("expected '<id> \"text\"'");
      Resource s{standin::kStringResourceType, uint32_t(Number(line.substr(0, space))), {}};
      for (uint16_t unit : Utf16(Quoted(line.substr(space)))) Put(s.data, unit, 2);
      AddResource(std::move(s));
    }
  }
  if (state != kTop || g_fonts.IsOpen() || g_dialogs.IsOpen() || g_pictures.IsOpen() || g_versions.IsOpen())
    Fail("missing 'end'");
  g_file = savedFile;
  g_line = savedLine;
}

// Writes `text` to `path` only when it differs from what is there, so that an unchanged
// resource text does not relink.
int WriteIfChanged(const char* path, const std::string& text) {
  std::ifstream old(path, std::ios::binary);
  std::stringstream oldText;
  oldText << old.rdbuf();
  if (oldText.str() == text) return 0;
  std::ofstream f(path, std::ios::binary);
  f << text;
  return f ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int at = 1;
  while (at + 1 < argc && strcmp(argv[at], "--set") == 0) {
    g_versions.Set(argv[at + 1]);
    at += 2;
  }
  bool dfm = at < argc && strcmp(argv[at], "--dfm") == 0;
  int output = dfm ? at + 1 : at;
  if (argc < output + 2) {
    fprintf(stderr, "usage: rescomp [--set NAME=VALUE]... [--dfm] <output> <input.res>...\n");
    return 2;
  }
  for (int i = output + 1; i < argc; ++i) ReadFile(argv[i]);
  if (dfm) {
    std::vector<uint8_t> file = BuildDbcsMetricsFile(g_fontRecords);
    return WriteIfChanged(argv[output], std::string(file.begin(), file.end()));
  }

  std::vector<uint8_t> blob;
  standin::ResourceBlobHeader header{{'Z', 'R', 'S', '1'}, uint32_t(g_resources.size())};
  blob.resize(sizeof header + g_resources.size() * sizeof(standin::ResourceBlobEntry));
  memcpy(blob.data(), &header, sizeof header);
  size_t index = 0;
  for (auto& [key, r] : g_resources) {
    while (blob.size() % 4) blob.push_back(0);
    standin::ResourceBlobEntry e{r.type, r.id, uint32_t(blob.size()), uint32_t(r.data.size())};
    memcpy(blob.data() + sizeof header + index++ * sizeof e, &e, sizeof e);
    blob.insert(blob.end(), r.data.begin(), r.data.end());
  }

  std::ostringstream out;
  out << "// Generated by rescomp from the module's resource text; do not edit.\n"
      << "__attribute__((section(\".rsrc\"), used, aligned(4)))\n"
      << "static const unsigned char kModuleResources[" << (blob.empty() ? 1 : blob.size()) << "] = {";
  for (size_t i = 0; i < blob.size(); ++i) out << (i % 16 ? " " : "\n  ") << unsigned(blob[i]) << ",";
  out << "\n};\n";
  return WriteIfChanged(argv[output], out.str());
}
