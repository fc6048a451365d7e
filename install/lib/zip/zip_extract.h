// Zip extraction: every member of an archive into a destination folder, with the folders
// the member names need and the date and time the archive records for each file. minizip
// reads the archive (through the platform's file calls) and inflates the data; this is
// the loop around it.
//
// An archive comes from an install script and may be hostile, so nothing is written
// outside the destination: a member whose name is absolute, holds a drive or a ":",
// climbs with a component of dots (and blanks) only, holds a control character or is
// 260 characters or longer is refused, as are a member marked as a link and a target
// that is a link or lies below the destination through one. A member is written to a
// temporary file beside its target and put in place only when all of it was written, its
// size is the recorded one and its check value matches; otherwise no file is left and a
// file of that name stays as it was. Every refusal and failure is logged, and the other
// members go on.
#pragma once

#include <minizip/unzip.h>

#include <cstdint>

#include "install/lib/files/path_object.h"
#include "install/lib/text/std_str.h"

// Members are copied in chunks of this size.
inline constexpr size_t kZipReadBufferSize = 16384;

// The most one member, and all members of one archive together, may write.
inline constexpr uint64_t kZipMaxMemberBytes = 256ull << 20;
inline constexpr uint64_t kZipMaxArchiveBytes = 1ull << 30;
struct ZipLimits {
  uint64_t memberBytes = kZipMaxMemberBytes;
  uint64_t archiveBytes = kZipMaxArchiveBytes;
};

// ZipListContents of the archive's full path into the destination's directory part.
bool ZipExtractAll(const PathObject& archive, const PathObject& destination);
// Extracts every member into `destination` (the current folder when it is empty). False
// only when the path is empty or the archive cannot be opened (logged).
bool ZipListContents(const CStdStr& archive, const CStdStr& destination, const ZipLimits& limits = {});
// Writes the current member of an open archive to `target` with the given time (month 0
// to 11; a time that does not convert is logged and the file keeps the time of its
// writing), copying through `buffer` (kZipReadBufferSize bytes) and writing at most
// `maxBytes`. A target that names a folder writes nothing and answers true. False when
// the member could not be opened, read, written or checked.
bool zip_extract_file(unzFile archive, int second, int minute, int hour, int day, int month, int year,
                      const CStdStr& target, char* buffer, uint64_t maxBytes = kZipMaxMemberBytes);
