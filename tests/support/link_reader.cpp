/*
 * Reads a Windows shell link from memory into a LinkRecord. ReadLink checks the fixed header, then
 * moves one offset through the parts in file order: item list, location record, texts and extra
 * blocks, where the header's flags tell which of the first three are present. Cursor keeps the
 * reads in range, and the first misfit ends the call with a short reason and no record.
 */
#include "link_reader.h"

#include <cstring>

namespace zbtest {
namespace {

class Cursor {
 public:
  explicit Cursor(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  // Written as a subtraction so that a large offset plus size cannot wrap around and pass.
  bool Has(size_t at, size_t size) const { return at <= bytes_.size() && size <= bytes_.size() - at; }
  // Gives 0 outside the buffer, so callers use Has where a zero would look valid. The copy takes
  // the host's byte order, which must be little-endian like the file's.
  uint32_t U32(size_t at) const {
    uint32_t v = 0;
    if (Has(at, 4)) memcpy(&v, bytes_.data() + at, 4);
    return v;
  }
  uint16_t U16(size_t at) const {
    uint16_t v = 0;
    if (Has(at, 2)) memcpy(&v, bytes_.data() + at, 2);
    return v;
  }
  uint64_t U64(size_t at) const { return uint64_t(U32(at)) | (uint64_t(U32(at + 4)) << 32); }
  // A NUL-terminated single-byte text inside [at, end).
  std::optional<std::string> Text(size_t at, size_t end) const {
    // A text without a NUL before `end` gives nullopt, unlike an empty text.
    std::string text;
    for (size_t i = at; i < end && i < bytes_.size(); ++i) {
      if (bytes_[i] == 0) return text;
      text += char(bytes_[i]);
    }
    return std::nullopt;
  }
  const std::vector<uint8_t>& bytes_;
};

std::string Utf8(const std::u16string& wide) {
  std::string out;
  for (size_t i = 0; i < wide.size(); ++i) {
    uint32_t c = wide[i];
    // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as
    // F0 9F 98 80.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

constexpr uint8_t kLinkClassId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

}  // namespace

std::optional<LinkRecord> ReadLink(const std::vector<uint8_t>& bytes, std::string* error) {
  auto fail = [&](const char* what) -> std::optional<LinkRecord> {
    if (error) *error = what;
    return std::nullopt;
  };
  Cursor in(bytes);
  // Once 0x4C bytes are known to exist, the fixed fields and the class id can be read without
  // further range checks.
  if (!in.Has(0, 0x4C) || in.U32(0) != 0x4C) return fail("header size");
  if (memcmp(bytes.data() + 4, kLinkClassId, 16) != 0) return fail("class id");
  LinkRecord link;
  link.flags = in.U32(20);
  link.fileAttributes = in.U32(24);
  link.creationTime = in.U64(28);
  link.accessTime = in.U64(36);
  link.writeTime = in.U64(44);
  link.fileSize = in.U32(52);
  link.iconIndex = int32_t(in.U32(56));
  link.showCommand = in.U32(60);
  link.hotKey = in.U16(64);
  if (in.U16(66) || in.U32(68) || in.U32(72)) return fail("reserved fields");
  size_t at = 0x4C;

  if (link.flags & 0x01) {  // item list: skipped by its size
    if (!in.Has(at, 2)) return fail("item list size");
    // Not checked against the end here; an offset past it fails at the next Has.
    at += 2 + in.U16(at);
  }
  if (link.flags & 0x02) {
    size_t start = at;
    uint32_t size = in.U32(at), headerSize = in.U32(at + 4), infoFlags = in.U32(at + 8);
    if (!in.Has(at, size) || headerSize < 0x1C || headerSize > size) return fail("location record size");
    size_t end = start + size;
    uint32_t suffixOffset = in.U32(at + 24);
    auto suffix = in.Text(start + suffixOffset, end);
    if (!suffix) return fail("path suffix");
    std::string path;
    // The local form wins when both bits are set.
    if (infoFlags & 0x1) {
      size_t volume = start + in.U32(at + 12);
      uint32_t volumeSize = in.U32(volume);
      if (volumeSize < 0x10 || !in.Has(volume, volumeSize) || volume + volumeSize > end) return fail("volume id");
      link.driveType = in.U32(volume + 4);
      if (!in.Text(volume + in.U32(volume + 12), volume + volumeSize)) return fail("volume label");
      auto base = in.Text(start + in.U32(at + 16), end);
      if (!base) return fail("local base path");
      path = *base;
    } else if (infoFlags & 0x2) {
      size_t network = start + in.U32(at + 20);
      uint32_t networkSize = in.U32(network);
      if (networkSize < 0x14 || !in.Has(network, networkSize) || network + networkSize > end)
        return fail("network link");
      auto share = in.Text(network + in.U32(network + 8), network + networkSize);
      if (!share) return fail("share name");
      path = *share;
      // The backslash is left out for an empty suffix, so the share stands alone. A local base
      // path is joined to its suffix as it is.
      if (!suffix->empty()) path += "\\";
    } else {
      return fail("location flags");
    }
    link.targetPath = path + *suffix;
    // Jumps by the record's own size, whatever parts inside it were not read.
    at = end;
  }
  // The texts are read in this order from the moving offset, so the rows must not be rearranged.
  const struct {
    uint32_t flag;
    std::optional<std::string>* field;
  } texts[] = {{0x04, &link.description},
               {0x08, &link.relativePath},
               {0x10, &link.workingDirectory},
               {0x20, &link.arguments},
               {0x40, &link.iconLocation}};
  bool unicode = (link.flags & 0x80) != 0;
  for (const auto& t : texts) {
    if (!(link.flags & t.flag)) continue;
    if (!in.Has(at, 2)) return fail("text length");
    size_t count = in.U16(at);
    at += 2;
    // The length counts characters: 5 take 10 bytes in Unicode and 5 otherwise.
    size_t bytesNeeded = count * (unicode ? 2 : 1);
    if (!in.Has(at, bytesNeeded)) return fail("text");
    if (unicode) {
      std::u16string wide(count, u'\0');
      memcpy(wide.data(), bytes.data() + at, bytesNeeded);
      *t.field = Utf8(wide);
    } else {
      *t.field = std::string(bytes.begin() + long(at), bytes.begin() + long(at + count));
    }
    at += bytesNeeded;
  }
  // Extra data blocks up to the terminal block, which ends the file.
  for (;;) {
    if (!in.Has(at, 4)) return fail("extra data");
    uint32_t size = in.U32(at);
    // A size below 4 marks the terminal block; other sizes include their own 4 bytes, so the
    // offset moves on.
    if (size < 4) break;
    if (!in.Has(at, size)) return fail("extra data block");
    at += size;
  }
  // `at` still points to the terminal block, whose 4 bytes must be the last.
  if (at + 4 != bytes.size()) return fail("bytes behind the terminal block");
  return link;
}

std::optional<LinkRecord> ReadLink(const std::string& bytes, std::string* error) {
  return ReadLink(std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
}

}  // namespace zbtest
