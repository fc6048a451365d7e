// Resources embedded in a module file. The resource compiler (tools/rescomp) turns the
// readable resource text of a module into a blob that the build places in the module's
// ".rsrc" section; this reader finds that section in the ELF file and looks resources up
// by numeric type and id, as the platform's resource functions do.
#pragma once

#include <win/base.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace standin {

// Blob layout: a header, `count` entries sorted by (type, id), then the data, each item
// aligned to 4 bytes. Offsets are from the start of the blob; all values little-endian.
struct ResourceBlobHeader {
  char magic[4];  // "ZRS1"
  uint32_t count;
};
struct ResourceBlobEntry {
  uint32_t type;
  uint32_t id;
  uint32_t offset;
  uint32_t size;
};
inline constexpr uint32_t kStringResourceType = 6;  // one entry per string id, UTF-16LE, no terminator

class ZB_API ResourceImage {
 public:
  // The resources of a module file (host path); a file without resources gives an
  // image with none. Null when the file cannot be read. Images are cached per path.
  static std::shared_ptr<const ResourceImage> ForFile(const std::string& hostPath);

  // Address and size of a resource, or null.
  const BYTE* Find(uint32_t type, uint32_t id, uint32_t* size) const;
  size_t Count() const { return entries_.size(); }

 private:
  std::vector<BYTE> blob_;
  std::vector<ResourceBlobEntry> entries_;
  friend struct ResourceImageLoader;
};

}  // namespace standin
