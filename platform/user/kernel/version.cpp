// Version information of files, read from the version resource of a module file without
// loading it (standin/resources.h finds the resources in the file).
//
// The buffer GetFileVersionInfo fills holds the version block, a mark, and a second area
// of the block's size in which VerQueryValueA puts the ANSI form of a string value at
// the same offset the wide value has in the block. A string's ANSI form never needs
// more bytes than its wide form, so the answers stay inside the caller's buffer and
// live as long as it does.
#include <standin/files.h>
#include <standin/resources.h>
#include <standin/system.h>
#include <win/files.h>
#include <win/version.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace standin;

namespace {

constexpr char kMark[4] = {'Z', 'V', 'A', '1'};

BOOL Fail(DWORD error) {
  SetLastErrorValue(error);
  return FALSE;
}

size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

WORD Word(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }

// The version block of a file, or none with the last error set.
bool VersionBlock(LPCSTR fileName, const BYTE** data, uint32_t* size, std::shared_ptr<const ResourceImage>& image) {
  std::u16string wide;
  if (!fileName) return Fail(ERROR_INVALID_PARAMETER);
  if (!DecodeAnsiName(fileName, wide)) return Fail(ERROR_INVALID_NAME);
  DWORD error = 0;
  std::string host = MapFileName(wide, &error);
  if (host.empty()) return Fail(error);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return Fail(FileErrorFromErrno(errno, host));
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  image = ResourceImage::ForFile(host);
  if (!image) return Fail(ERROR_ACCESS_DENIED);
  *data = image->Find(RT_VERSION, VS_VERSION_INFO, size);
  // A block shorter than its own header, or claiming more than it has, is no version.
  if (!*data || *size < 6 || Word(*data) > *size || Word(*data) < 6) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return true;
}

// One node of a version block, bounded by its parent.
struct Node {
  size_t offset = 0, end = 0;  // the node's bytes in the block
  std::u16string key;
  size_t value = 0, valueSize = 0;
  bool text = false;
  size_t children = 0;
};

bool ReadNode(const BYTE* block, size_t offset, size_t limit, Node& node) {
  if (offset + 6 > limit) return false;
  size_t length = Word(block + offset);
  if (length < 6 || length > limit - offset) return false;
  node.offset = offset;
  node.end = offset + length;
  node.text = Word(block + offset + 4) == 1;
  size_t at = offset + 6;
  node.key.clear();
  for (;;) {
    if (at + 2 > node.end) return false;
    char16_t c = char16_t(Word(block + at));
    at += 2;
    if (!c) break;
    node.key.push_back(c);
  }
  node.value = Align4(at);
  size_t valueLength = Word(block + offset + 2);
  node.valueSize = node.text ? valueLength * 2 : valueLength;
  if (node.value > node.end || node.valueSize > node.end - node.value) {
    if (valueLength) return false;
    node.value = node.end;
  }
  node.children = Align4(node.value + node.valueSize);
  return true;
}

bool SameKey(const std::u16string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = char16_t(static_cast<unsigned char>(b[i]));
    if (x >= u'A' && x <= u'Z') x = char16_t(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = char16_t(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

bool FindChild(const BYTE* block, const Node& parent, const std::string& key, Node& found) {
  for (size_t at = parent.children; at < parent.end; at = Align4(found.end)) {
    if (!ReadNode(block, at, parent.end, found)) return false;
    if (SameKey(found.key, key)) return true;
  }
  return false;
}

}  // namespace

extern "C" {

DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
  if (handle) *handle = 0;
  const BYTE* data = nullptr;
  uint32_t size = 0;
  std::shared_ptr<const ResourceImage> image;
  if (!VersionBlock(fileName, &data, &size, image)) return 0;
  size_t block = Align4(Word(data));
  SetLastErrorValue(ERROR_SUCCESS);
  return DWORD(block + sizeof kMark + block);
}

BOOL WINAPI GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD size, LPVOID out) {
  if (!out) return Fail(ERROR_INVALID_PARAMETER);
  const BYTE* data = nullptr;
  uint32_t dataSize = 0;
  std::shared_ptr<const ResourceImage> image;
  if (!VersionBlock(fileName, &data, &dataSize, image)) return FALSE;
  size_t length = Word(data);
  size_t block = Align4(length);
  if (size < block + sizeof kMark + block) return Fail(ERROR_INSUFFICIENT_BUFFER);
  BYTE* buffer = static_cast<BYTE*>(out);
  memset(buffer, 0, block + sizeof kMark + block);
  memcpy(buffer, data, length);
  memcpy(buffer + block, kMark, sizeof kMark);
  SetLastErrorValue(ERROR_SUCCESS);
  return TRUE;
}

BOOL WINAPI VerQueryValueA(LPCVOID blockData, LPCSTR subBlock, LPVOID* value, UINT* length) {
  if (!blockData || !subBlock || !value) return Fail(ERROR_INVALID_PARAMETER);
  const BYTE* block = static_cast<const BYTE*>(blockData);
  Node node;
  if (!ReadNode(block, 0, Word(block), node)) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
  std::string path = subBlock;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      Node child;
      if (!FindChild(block, node, path.substr(start, end - start), child)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
      node = child;
    }
    start = end + 1;
  }
  if (node.offset == 0) {  // "\": the fixed record
    if (node.valueSize < sizeof(VS_FIXEDFILEINFO)) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    *value = const_cast<BYTE*>(block + node.value);
    if (length) *length = UINT(node.valueSize);
    return TRUE;
  }
  if (!node.text) {
    *value = const_cast<BYTE*>(block + node.value);
    if (length) *length = UINT(node.valueSize);
    return TRUE;
  }
  // A string: its ANSI form goes into the second area, at the value's own offset.
  size_t area = Align4(Word(block));
  if (memcmp(block + area, kMark, sizeof kMark) != 0 || node.valueSize == 0) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
  std::u16string wide;
  for (size_t at = node.value; at + 2 <= node.value + node.valueSize; at += 2) {
    char16_t c = char16_t(Word(block + at));
    if (!c) break;
    wide.push_back(c);
  }
  std::string ansi;
  if (!EncodeCodePage(ActiveCodePage(), wide, ansi) || ansi.size() + 1 > node.valueSize)
    return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
  BYTE* target = const_cast<BYTE*>(block) + area + sizeof kMark + node.value;
  memcpy(target, ansi.c_str(), ansi.size() + 1);
  *value = target;
  if (length) *length = UINT(ansi.size() + 1);
  return TRUE;
}

}  // extern "C"
