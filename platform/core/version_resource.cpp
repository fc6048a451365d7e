// Resource blobs, minimal module files and version resources (standin/version_info.h).
#include <standin/resources.h>
#include <standin/system.h>
#include <standin/version_info.h>
#include <win/version.h>

#include <elf.h>

#include <algorithm>
#include <tuple>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace standin {
namespace {

// Builds resource data in memory as byte vectors and writes it out inside a small ELF file. A
// version resource is a tree built from the inside out: strings go into a table, the table into
// its parent, and the finished branches into the root, so that each length is known when its node
// is closed. The blob and the version nodes pad with zeros to multiples of four, counted from
// their own start, so a part must itself be placed at such an offset. Numbers in version nodes are
// written low byte first.
void Align4(std::vector<BYTE>& out) {
  while (out.size() % 4) out.push_back(0);
}

// 0x0409 is written as 09 04, whatever the host's own byte order.
void PutWord(std::vector<BYTE>& out, WORD v) {
  out.push_back(BYTE(v));
  out.push_back(BYTE(v >> 8));
}

void PutDword(std::vector<BYTE>& out, DWORD v) {
  PutWord(out, WORD(v));
  PutWord(out, WORD(v >> 16));
}

void PutText(std::vector<BYTE>& out, const std::u16string& text) {
  for (char16_t c : text) PutWord(out, WORD(c));
  PutWord(out, 0);
}

// One node of a version block: {length, value length, type, key, value, children}.
// A text value's length counts characters with the terminator, a binary one bytes; the
// length of a node does not count the padding after it.
std::vector<BYTE> Node(const std::u16string& key, const std::vector<BYTE>& value, bool text, WORD valueLength,
                       const std::vector<std::vector<BYTE>>& children) {
  // Room for the three leading words, which are filled in at the end once the size is known.
  std::vector<BYTE> out(6, 0);
  PutText(out, key);
  // The value has to start on a multiple of four. For the key "FileVersion" the six bytes and 24
  // bytes of text make 30, so two zeros follow and the value starts at 32.
  Align4(out);
  out.insert(out.end(), value.begin(), value.end());
  for (const auto& child : children) {
    // Padding goes in before a child and so counts in this node's length, while nothing is added
    // after the last one.
    Align4(out);
    out.insert(out.end(), child.begin(), child.end());
  }
  out[0] = BYTE(out.size());
  out[1] = BYTE(out.size() >> 8);
  out[2] = BYTE(valueLength);
  out[3] = BYTE(valueLength >> 8);
  out[4] = text ? 1 : 0;
  return out;
}

std::vector<BYTE> StringNode(const std::string& name, const std::string& value) {
  std::u16string wide = Utf8ToWide(value);
  std::vector<BYTE> bytes;
  PutText(bytes, wide);
  // The length is in characters with the terminator: "1.0" gives 4, though its value takes 8
  // bytes.
  return Node(Utf8ToWide(name), bytes, true, WORD(wide.size() + 1), {});
}

// The first four numbers of a version text, as the fixed record's two DWORDs.
void VersionNumbers(const std::string& text, DWORD& ms, DWORD& ls) {
  DWORD parts[4] = {0, 0, 0, 0};
  size_t n = 0;
  for (size_t i = 0; i < text.size() && n < 4;) {
    if (text[i] >= '0' && text[i] <= '9') {
      DWORD v = 0;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = v * 10 + DWORD(text[i++] - '0');
      // Each number is cut to 16 bits to fit its half of a DWORD, and missing ones stay 0.
      // "6.1.7601.17514" gives ms 0x00060001 and ls 0x1DB1446A.
      parts[n++] = v & 0xFFFF;
    } else {
      // Any other character just separates numbers, so "6, 1" reads like "6.1".
      ++i;
    }
  }
  ms = (parts[0] << 16) | parts[1];
  ls = (parts[2] << 16) | parts[3];
}

}  // namespace

std::vector<BYTE> BuildResourceBlob(std::vector<ResourceItem> items) {
  // Entries are ordered by type and then id. Items that share both keep no particular order among
  // themselves.
  std::sort(items.begin(), items.end(),
            [](const ResourceItem& a, const ResourceItem& b) { return std::tie(a.type, a.id) < std::tie(b.type, b.id); });
  ResourceBlobHeader header{{'Z', 'R', 'S', '1'}, uint32_t(items.size())};
  // Header and entry table get their full room first, so data offsets are final as soon as the
  // data is appended.
  std::vector<BYTE> blob(sizeof header + items.size() * sizeof(ResourceBlobEntry));
  memcpy(blob.data(), &header, sizeof header);
  for (size_t i = 0; i < items.size(); ++i) {
    Align4(blob);
    // The offset counts from the start of the blob and is taken after the padding, so it points at
    // the data itself.
    ResourceBlobEntry entry{items[i].type, items[i].id, uint32_t(blob.size()), uint32_t(items[i].data.size())};
    // The address is worked out anew each time, since the insert below may move the vector's
    // memory.
    memcpy(blob.data() + sizeof header + i * sizeof entry, &entry, sizeof entry);
    blob.insert(blob.end(), items[i].data.begin(), items[i].data.end());
  }
  return blob;
}

// Wraps the blob in a 32-bit ELF object with a single data section, .rsrc. The order in the file
// is header, blob, section names, section table.
bool WriteResourceModule(const std::string& hostPath, const std::vector<ResourceItem>& items) {
  std::vector<BYTE> blob = BuildResourceBlob(items);
  // Section names are given as offsets into this text: .rsrc starts at 1 and .shstrtab at 7.
  // Changing the text means changing both sh_name values below.
  const char names[] = "\0.rsrc\0.shstrtab\0";
  // Holds the place of the header, which is copied in last because it needs the offset of the
  // section table.
  std::vector<BYTE> file(sizeof(Elf32_Ehdr), 0);
  // The ELF header is 52 bytes long, so the blob starts on a multiple of four and keeps its inner
  // alignment.
  size_t blobOffset = file.size();
  file.insert(file.end(), blob.begin(), blob.end());
  size_t namesOffset = file.size();
  file.insert(file.end(), names, names + sizeof names);
  Align4(file);
  size_t sectionsOffset = file.size();

  // Section 0 stays all zero, as ELF requires of the first entry.
  Elf32_Shdr sections[3] = {};
  sections[1].sh_name = 1;
  sections[1].sh_type = SHT_PROGBITS;
  sections[1].sh_flags = SHF_ALLOC;
  sections[1].sh_offset = Elf32_Off(blobOffset);
  sections[1].sh_size = Elf32_Word(blob.size());
  sections[1].sh_addralign = 4;
  sections[2].sh_name = 7;
  sections[2].sh_type = SHT_STRTAB;
  sections[2].sh_offset = Elf32_Off(namesOffset);
  sections[2].sh_size = Elf32_Word(sizeof names);
  sections[2].sh_addralign = 1;
  const BYTE* raw = reinterpret_cast<const BYTE*>(sections);
  file.insert(file.end(), raw, raw + sizeof sections);

  Elf32_Ehdr header = {};
  memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS32;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_REL;
  header.e_machine = EM_386;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof(Elf32_Ehdr);
  header.e_shoff = Elf32_Off(sectionsOffset);
  header.e_shentsize = sizeof(Elf32_Shdr);
  header.e_shnum = 3;
  // Index of the section that holds the names, so it has to follow the order of the array above.
  header.e_shstrndx = 2;
  memcpy(file.data(), &header, sizeof header);

  FILE* f = fopen(hostPath.c_str(), "wb");
  if (!f) return false;
  bool written = fwrite(file.data(), 1, file.size(), f) == file.size();
  // The file is closed even after a short write, and a failure to flush it counts as a failure.
  return fclose(f) == 0 && written;
}

std::vector<BYTE> BuildVersionResource(const VersionFields& fields) {
  VS_FIXEDFILEINFO fixed = {};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  VersionNumbers(fields.fileVersion, fixed.dwFileVersionMS, fixed.dwFileVersionLS);
  // Product and file version are the same here, both taken from the file version text.
  fixed.dwProductVersionMS = fixed.dwFileVersionMS;
  fixed.dwProductVersionLS = fixed.dwFileVersionLS;
  fixed.dwFileFlagsMask = 0x3F;
  fixed.dwFileOS = 0x40004;  // NT, 32-bit
  fixed.dwFileType = 2;      // a library
  const BYTE* raw = reinterpret_cast<const BYTE*>(&fixed);
  std::vector<BYTE> fixedBytes(raw, raw + sizeof fixed);

  std::vector<std::vector<BYTE>> strings;
  // Written from the same text as the fixed numbers, so the two agree. The caller's strings follow
  // in their own order.
  strings.push_back(StringNode("FileVersion", fields.fileVersion));
  for (const auto& [name, value] : fields.strings) strings.push_back(StringNode(name, value));
  char table[9];
  // The table's key is language and code page as eight hex digits: 0x0409 and 1252 give
  // "040904e4". With the terminator that fills the nine bytes.
  snprintf(table, sizeof table, "%04x%04x", unsigned(fields.language), unsigned(fields.codePage));
  std::vector<BYTE> stringTable = Node(Utf8ToWide(table), {}, true, 0, strings);
  std::vector<BYTE> stringInfo = Node(u"StringFileInfo", {}, true, 0, {stringTable});

  std::vector<BYTE> translation;
  // The same pair in binary, with the language in the low word so that it comes first: 09 04 E4 04
  // for the values above. It has to agree with the table's key, since readers use it to find the
  // table.
  PutDword(translation, DWORD(fields.language) | (DWORD(fields.codePage) << 16));
  std::vector<BYTE> var = Node(u"Translation", translation, false, WORD(translation.size()), {});
  std::vector<BYTE> varInfo = Node(u"VarFileInfo", {}, true, 0, {var});

  return Node(u"VS_VERSION_INFO", fixedBytes, false, WORD(fixedBytes.size()), {stringInfo, varInfo});
}

}  // namespace standin
