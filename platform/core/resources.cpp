// Reads the ".rsrc" section of an ELF32 module file.
#include <standin/resources.h>

#include <elf.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace standin {

struct ResourceImageLoader {
  // Returns null only when the file cannot be opened. A file with no usable resource section gives
  // an image without entries, in which Find finds nothing.
  static std::shared_ptr<ResourceImage> Load(const std::string& hostPath) {
    FILE* f = fopen(hostPath.c_str(), "rb");
    if (!f) return nullptr;
    std::vector<BYTE> file;
    BYTE buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) file.insert(file.end(), buffer, buffer + n);
    fclose(f);
    auto image = std::make_shared<ResourceImage>();
    std::vector<BYTE> blob = Section(file, ".rsrc");
    if (blob.size() < sizeof(ResourceBlobHeader)) return image;
    ResourceBlobHeader header;
    memcpy(&header, blob.data(), sizeof header);
    if (memcmp(header.magic, "ZRS1", 4) != 0) return image;
    // Dividing the space left, instead of multiplying the count read from the file, keeps a huge
    // count from overflowing and passing the test.
    if (header.count > (blob.size() - sizeof header) / sizeof(ResourceBlobEntry)) return image;
    std::vector<ResourceBlobEntry> entries(header.count);
    memcpy(entries.data(), blob.data() + sizeof header, header.count * sizeof(ResourceBlobEntry));
    // Offsets count from the start of the blob, header included. Size is compared with what
    // remains after the offset, because their sum could wrap around. One bad entry leaves the
    // image empty, so Find needs no checks of its own.
    for (const auto& e : entries)
      if (e.offset > blob.size() || e.size > blob.size() - e.offset) return image;
    image->blob_ = std::move(blob);
    image->entries_ = std::move(entries);
    return image;
  }

  // Returns a copy of the named section's bytes, or nothing when the file is not a 32-bit ELF
  // file, a table lies outside it or the section is not there.
  static std::vector<BYTE> Section(const std::vector<BYTE>& file, const char* wanted) {
    if (file.size() < sizeof(Elf32_Ehdr)) return {};
    Elf32_Ehdr eh;
    memcpy(&eh, file.data(), sizeof eh);
    if (memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS32) return {};
    if (eh.e_shentsize != sizeof(Elf32_Shdr) || eh.e_shstrndx >= eh.e_shnum) return {};
    // Covers the whole section table at once, so the lambda below may read any index under
    // e_shnum.
    if (eh.e_shoff > file.size() || uint64_t(eh.e_shnum) * sizeof(Elf32_Shdr) > file.size() - eh.e_shoff) return {};
    auto section = [&](unsigned i) {
      Elf32_Shdr sh;
      // Copied out because the table's offset in the buffer need not be aligned for the structure.
      memcpy(&sh, file.data() + eh.e_shoff + i * sizeof(Elf32_Shdr), sizeof sh);
      return sh;
    };
    Elf32_Shdr names = section(eh.e_shstrndx);
    if (names.sh_offset > file.size() || names.sh_size > file.size() - names.sh_offset) return {};
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
      Elf32_Shdr sh = section(i);
      if (sh.sh_name >= names.sh_size) continue;
      const char* name = reinterpret_cast<const char*>(file.data() + names.sh_offset + sh.sh_name);
      size_t maxLen = names.sh_size - sh.sh_name;
      // A name with no terminator before the end of the name table is passed over first, as strcmp
      // would read on beyond the table.
      if (strnlen(name, maxLen) == maxLen || strcmp(name, wanted) != 0) continue;
      // A NOBITS section takes up no bytes in the file, so its offset and size describe nothing to
      // copy.
      if (sh.sh_type == SHT_NOBITS || sh.sh_offset > file.size() || sh.sh_size > file.size() - sh.sh_offset)
        return {};
      return std::vector<BYTE>(file.begin() + sh.sh_offset, file.begin() + sh.sh_offset + sh.sh_size);
    }
    return {};
  }
};

std::shared_ptr<const ResourceImage> ResourceImage::ForFile(const std::string& hostPath) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const ResourceImage>> cache;
  // A file replaced at the same path (an updated driver) must not answer from the cache.
  // The change time is part of the key: a copy keeps its source's last-write time, and a
  // file rewritten in place keeps its inode.
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return nullptr;
  std::string key = hostPath + '|' + std::to_string(st.st_size) + '|' + std::to_string(st.st_mtim.tv_sec) + '.' +
                    std::to_string(st.st_mtim.tv_nsec) + '|' + std::to_string(st.st_ctim.tv_sec) + '.' +
                    std::to_string(st.st_ctim.tv_nsec) + '|' + std::to_string(st.st_ino);
  // Held during the load as well, so threads asking for the same file at once read it a single
  // time; requests for other files wait too.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::shared_ptr<const ResourceImage> image = ResourceImageLoader::Load(hostPath);
  // A failed open is not remembered, so the next call tries again. An image without entries is.
  if (image) cache[key] = image;
  return image;
}

// Binary search for the first entry not below (type, id), which needs the entries in ascending
// order of type, then id. With (1,1), (3,5), (3,7) and a search for (3,5), hi drops to 1, lo rises
// to 1, and entry 1 matches. The returned pointer leads into the image's own blob and is valid
// only while the image lives.
const BYTE* ResourceImage::Find(uint32_t type, uint32_t id, uint32_t* size) const {
  size_t lo = 0, hi = entries_.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    const auto& e = entries_[mid];
    if (e.type < type || (e.type == type && e.id < id))
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == entries_.size() || entries_[lo].type != type || entries_[lo].id != id) return nullptr;
  if (size) *size = entries_[lo].size;
  return blob_.data() + entries_[lo].offset;
}

}  // namespace standin
