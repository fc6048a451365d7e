// Zip extraction (see zip_extract.h).
#include "install/lib/zip/zip_extract.h"

#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>

#include <cstring>
#include <memory>
#include <new>

#include "install/lib/debug_log.h"
#include "install/lib/files/file_op.h"
#include "install/lib/os_info.h"
#include "install/lib/runtime.h"
#include "install/lib/zip/zip_file_io.h"

namespace {

// The name buffer of a member, with its terminator: a recorded name that does not fit
// would arrive cut, so it is refused.
constexpr size_t kNameBufferSize = 260;

// Host systems of a member's "made by" byte whose attributes are Unix modes.
constexpr uLong kHostUnix = 3, kHostDarwin = 19;
constexpr uLong kUnixTypeMask = 0170000, kUnixLink = 0120000;

// The name as a log line can show it: control characters as "?".
CStdStr Printable(const CStdStr& name) {
  CStdStr out(name);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

// A component that is "..", or another run of dots and blanks with two dots or more.
bool IsClimbingComponent(const CStdStr& component) {
  int dots = 0;
  for (char c : component) {
    if (c == '.') {
      ++dots;
    } else if (c != ' ') {
      return false;
    }
  }
  return dots >= 2;
}

// The components of a name, split at backslashes by whole characters of the active code
// page, as the system splits a path.
std::vector<CStdStr> Components(const CStdStr& name) {
  std::vector<CStdStr> parts(1);
  for (size_t i = 0; i < name.size(); ++i) {
    if (rt::IsLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) {
      parts.back() += name[i];
      parts.back() += name[++i];
    } else if (name[i] == '\\') {
      parts.emplace_back();
    } else {
      parts.back() += name[i];
    }
  }
  return parts;
}

// Why a member name (slashes already backslashes) may not be extracted; empty when it may.
CStdStr UnsafeNameReason(const CStdStr& name) {
  if (!name.empty() && name[0] == '\\') return "an absolute name";
  for (char c : name) {
    if (c == ':') return "a drive or stream name";
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "a control character";
  }
  for (const CStdStr& component : Components(name))
    if (IsClimbingComponent(component)) return "a component of dots";
  return {};
}

bool IsLinkMember(const unz_file_info64& info) {
  uLong host = (info.version >> 8) & 0xFF;
  if (host == kHostUnix || host == kHostDarwin) return ((info.external_fa >> 16) & kUnixTypeMask) == kUnixLink;
  return (info.external_fa & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The first existing link on the way from the destination to the target (the target
// itself included); empty when there is none.
CStdStr LinkOnTheWay(const CStdStr& destination, const CStdStr& name) {
  CStdStr path = destination;
  for (const CStdStr& component : Components(name)) {
    if (component.empty()) continue;
    path = path.empty() ? component : path + "\\" + component;
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return path;
  }
  return {};
}

void LogRefused(const CStdStr& name, const CStdStr& reason) {
  GetDebugLog() << "ZipListContents: refused member " << Printable(name) << ": " << reason << std::endl;
}

void LogNotExtracted(const CStdStr& target, const CStdStr& reason) {
  GetDebugLog() << "zip_extract_file: " << Printable(target) << " not extracted: " << reason << std::endl;
}

// Sets the three times of an open file; logs a failure.
void SetTimes(HANDLE file, const FILETIME& time, const CStdStr& target) {
  if (!SetFileTime(file, &time, &time, &time))
    GetDebugLog() << "zip_extract_file: unable to call SetFileTime for " << target << " (Error: " << GetLastError()
                  << ")" << std::endl;
}

// The folder a target lies in: up to and including its last backslash; empty for a bare
// name.
CStdStr FolderOf(const CStdStr& target) {
  size_t cut = CStdStr::npos;
  for (size_t i = 0; i < target.size(); ++i) {
    if (rt::IsLeadByte(static_cast<unsigned char>(target[i])) && i + 1 < target.size())
      ++i;
    else if (target[i] == '\\')
      cut = i;
  }
  return cut == CStdStr::npos ? CStdStr() : target.Left(int(cut + 1));
}

// Copies the open member into the open file; empty, or why it failed.
CStdStr CopyMember(unzFile archive, rt::File& file, char* buffer, uint64_t maxBytes, uint64_t recordedSize) {
  uint64_t written = 0;
  for (;;) {
    int got = unzReadCurrentFile(archive, buffer, unsigned(kZipReadBufferSize));
    if (got < 0) return CStdStr().Format("read error %d", got);
    if (got == 0) break;
    written += uint64_t(got);
    if (written > maxBytes) return CStdStr().Format("more than %llu bytes", static_cast<unsigned long long>(maxBytes));
    if (file.Write(buffer, size_t(got)) != size_t(got) || file.Failed())
      return CStdStr().Format("write error %u", unsigned(GetLastError()));
  }
  if (file.Flush() != 0) return CStdStr().Format("write error %u", unsigned(GetLastError()));
  if (written != recordedSize)
    return CStdStr().Format("%llu bytes where %llu are recorded", static_cast<unsigned long long>(written),
                            static_cast<unsigned long long>(recordedSize));
  return {};
}

}  // namespace

bool zip_extract_file(unzFile archive, int second, int minute, int hour, int day, int month, int year,
                      const CStdStr& target, char* buffer, uint64_t maxBytes) {
  SYSTEMTIME systemTime = {};
  systemTime.wYear = WORD(year);
  systemTime.wMonth = WORD(month + 1);
  systemTime.wDay = WORD(day);
  systemTime.wHour = WORD(hour);
  systemTime.wMinute = WORD(minute);
  systemTime.wSecond = WORD(second);
  // The archive's local time is kept as it stands, as if it were universal time.
  FILETIME time = {};
  bool haveTime = SystemTimeToFileTime(&systemTime, &time) != FALSE;
  if (!haveTime)
    GetDebugLog() << "zip_extract_file: unable to call SystemTimeToFileTime for " << target
                  << "(Error: " << GetLastError() << ")" << std::endl;

  unz_file_info64 info = {};
  if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  if (info.flag & 1) {
    LogNotExtracted(target, "encrypted");
    return false;
  }
  if (unzOpenCurrentFile(archive) != UNZ_OK) return false;

  CStdStr folder = FolderOf(target);
  if (!folder.empty()) {
    PathObject folderPath;
    folderPath.SetDirectory(folder);
    DirectoryExists(folderPath, true);
  }
  // A member that names a folder (or a target that is one) has no data to write.
  DWORD existing = target.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(target.c_str());
  if (target.empty() || target.back() == '\\' ||
      (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY))) {
    unzCloseCurrentFile(archive);
    return true;
  }

  // The member goes to a temporary file beside its target first, so that a member that
  // fails leaves no cut file and an existing file stays as it was.
  PathObject tempFolder;
  if (!folder.empty()) {
    tempFolder.SetDirectory(folder);
  } else {
    char current[MAX_PATH + 1] = "";
    GetCurrentDirectoryA(MAX_PATH, current);
    tempFolder.SetDirectory(current);
  }
  PathObject temp = get_temp_name(tempFolder);
  if (!temp.HasFileName()) {
    unzCloseCurrentFile(archive);
    LogNotExtracted(target, "no temporary file");
    return false;
  }
  CStdStr tempPath = temp.GetFullPath();
  CStdStr failure;
  std::unique_ptr<rt::File> file = rt::File::Open(tempPath.c_str(), "wb");
  if (!file) {
    failure.Format("write error %u", unsigned(GetLastError()));
  } else {
    failure = CopyMember(archive, *file, buffer, maxBytes, info.uncompressed_size);
    // Set after the last byte, so that the close writes nothing that would change them.
    if (failure.empty() && haveTime && !OSInfo().Is9x()) SetTimes(file->Handle(), time, target);
    if (file->Close() != 0 && failure.empty()) failure.Format("write error %u", unsigned(GetLastError()));
  }
  int closed = unzCloseCurrentFile(archive);
  if (failure.empty() && closed == UNZ_CRCERROR) failure = "wrong check value";
  if (failure.empty() && !MoveFileExA(tempPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
    failure.Format("cannot replace the file (Error: %u)", unsigned(GetLastError()));
  if (!failure.empty()) {
    DeleteFileA(tempPath.c_str());
    LogNotExtracted(target, failure);
    return false;
  }

  if (haveTime && OSInfo().Is9x()) {
    HANDLE placed = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (placed != INVALID_HANDLE_VALUE) {
      SetTimes(placed, time, target);
      CloseHandle(placed);
    }
  }
  return true;
}

bool ZipListContents(const CStdStr& archivePath, const CStdStr& destination, const ZipLimits& limits) {
  if (archivePath.empty()) return false;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kZipReadBufferSize]);
  if (!buffer) return false;
  zlib_filefunc64_def functions;
  FillPlatformFileFunctions(functions);
  unzFile archive = unzOpen2_64(archivePath.c_str(), &functions);
  if (!archive) {
    GetDebugLog() << "ZipListContents: could not open zip file " << archivePath << std::endl;
    return false;
  }
  uint64_t archiveLeft = limits.archiveBytes;
  for (int at = unzGoToFirstFile(archive); at == UNZ_OK; at = unzGoToNextFile(archive)) {
    unz_file_info64 info = {};
    char raw[kNameBufferSize] = "";
    if (unzGetCurrentFileInfo64(archive, &info, raw, sizeof raw, nullptr, 0, nullptr, 0) != UNZ_OK) continue;
    if (info.size_filename >= kNameBufferSize) {
      LogRefused(CStdStr(raw, strnlen(raw, sizeof raw)) + "...", "a name of 260 characters or more");
      continue;
    }
    CStdStr name(raw, info.size_filename);  // a NUL inside is a control character
    name.Replace('/', '\\');
    CStdStr reason = UnsafeNameReason(name);
    if (reason.empty() && IsLinkMember(info)) reason = "a link";
    if (reason.empty()) {
      CStdStr link = LinkOnTheWay(destination, name);
      if (!link.empty()) reason = "a link on the way: " + link;
    }
    if (reason.empty() && info.uncompressed_size > limits.memberBytes)
      reason.Format("%llu bytes, over the limit of %llu", static_cast<unsigned long long>(info.uncompressed_size),
                    static_cast<unsigned long long>(limits.memberBytes));
    if (reason.empty() && info.uncompressed_size > archiveLeft)
      reason.Format("the archive's limit of %llu bytes would be passed",
                    static_cast<unsigned long long>(limits.archiveBytes));
    if (!reason.empty()) {
      LogRefused(name, reason);
      continue;
    }
    archiveLeft -= info.uncompressed_size;
    CStdStr target = destination.empty() ? name : destination + "\\" + name;
    const tm_unz& t = info.tmu_date;
    zip_extract_file(archive, int(t.tm_sec), int(t.tm_min), int(t.tm_hour), int(t.tm_mday), int(t.tm_mon),
                     int(t.tm_year), target, buffer.get(), info.uncompressed_size);
  }
  unzClose(archive);
  return true;
}

bool ZipExtractAll(const PathObject& archive, const PathObject& destination) {
  return ZipListContents(archive.GetFullPath(), destination.GetDirectory());
}
