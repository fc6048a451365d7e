// The fonts of a new machine: the Liberation and DejaVu files of the host's font
// packages, linked into the machine's Fonts folder, registered under their own names and
// Liberation Sans, Serif and Mono also as the three standard faces; and the aliases of
// the FontSubstitutes key. The table below is the one place that names them.
#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/system.h>

#include <unistd.h>

#include <string>

namespace standin {
namespace {

struct FontFile {
  const char* hostFolder;
  const char* file;
  const char* faces[2];  // registered names of the file (without " (TrueType)")
  bool raster = false;   // registered as a raster face, whose fonts are glyph bits only
};

#define LIBERATION "/usr/share/fonts/truetype/liberation2/"
#define DEJAVU "/usr/share/fonts/truetype/dejavu/"

const FontFile kFontFiles[] = {
    {LIBERATION, "LiberationSans-Regular.ttf", {"Arial", "Liberation Sans"}},
    {LIBERATION, "LiberationSans-Bold.ttf", {"Arial Bold", "Liberation Sans Bold"}},
    {LIBERATION, "LiberationSans-Italic.ttf", {"Arial Italic", "Liberation Sans Italic"}},
    {LIBERATION, "LiberationSans-BoldItalic.ttf", {"Arial Bold Italic", "Liberation Sans Bold Italic"}},
    {LIBERATION, "LiberationSerif-Regular.ttf", {"Times New Roman", "Liberation Serif"}},
    {LIBERATION, "LiberationSerif-Bold.ttf", {"Times New Roman Bold", "Liberation Serif Bold"}},
    {LIBERATION, "LiberationSerif-Italic.ttf", {"Times New Roman Italic", "Liberation Serif Italic"}},
    {LIBERATION, "LiberationSerif-BoldItalic.ttf", {"Times New Roman Bold Italic", "Liberation Serif Bold Italic"}},
    {LIBERATION, "LiberationMono-Regular.ttf", {"Courier New", "Liberation Mono"}},
    {LIBERATION, "LiberationMono-Bold.ttf", {"Courier New Bold", "Liberation Mono Bold"}},
    {LIBERATION, "LiberationMono-Italic.ttf", {"Courier New Italic", "Liberation Mono Italic"}},
    {LIBERATION, "LiberationMono-BoldItalic.ttf", {"Courier New Bold Italic", "Liberation Mono Bold Italic"}},
    {DEJAVU, "DejaVuSans.ttf", {"DejaVu Sans", nullptr}},
    {DEJAVU, "DejaVuSans-Bold.ttf", {"DejaVu Sans Bold", nullptr}},
    {DEJAVU, "DejaVuSansMono.ttf", {"DejaVu Sans Mono", nullptr}},
    {DEJAVU, "DejaVuSansMono-Bold.ttf", {"DejaVu Sans Mono Bold", nullptr}},
    {DEJAVU, "DejaVuSerif.ttf", {"DejaVu Serif", nullptr}},
    {DEJAVU, "DejaVuSerif-Bold.ttf", {"DejaVu Serif Bold", nullptr}},
    // The raster face: its glyphs are rendered from this file, which it does not expose.
    {DEJAVU, "DejaVuSansMono.ttf", {"Raster Mono", nullptr}, true},
};

// Names that applications and drivers ask for, and the face each stands for.
const char* const kSubstitutes[][2] = {
    {"Helvetica", "Arial"},         {"Helv", "Arial"},           {"MS Sans Serif", "Arial"},
    {"Swiss", "Arial"},             {"Univers", "Arial"},        {"Times", "Times New Roman"},
    {"Tms Rmn", "Times New Roman"}, {"Times Roman", "Times New Roman"}, {"MS Serif", "Times New Roman"},
    {"Dutch", "Times New Roman"},   {"CG Times", "Times New Roman"}, {"Courier", "Courier New"},
};

}  // namespace

void SeedFonts(bool registerFaces) {
  std::string folder = MapPath(std::string_view(kFontsFolder));
  for (const FontFile& f : kFontFiles) {
    std::string source = std::string(f.hostFolder) + f.file;
    if (access(source.c_str(), R_OK) != 0) continue;
    std::string link = folder + "/" + f.file;
    if (access(link.c_str(), F_OK) != 0) (void)symlink(source.c_str(), link.c_str());
    if (!registerFaces) continue;
    for (const char* face : f.faces)
      if (face) registry::SetString(kFontsKey, std::string(face) + (f.raster ? " (Raster)" : " (TrueType)"), f.file);
  }
  if (!registerFaces) return;
  for (const auto& pair : kSubstitutes) registry::SetString(kFontSubstitutesKey, pair[0], pair[1]);
}

}  // namespace standin
