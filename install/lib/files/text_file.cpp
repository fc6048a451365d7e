// TextFile (see text_file.h).
#include "install/lib/files/text_file.h"

#include <win/base.h>

#include <memory>

#include "install/lib/debug_log.h"
#include "install/lib/files/file_op.h"
#include "install/lib/files/path_object.h"
#include "install/lib/runtime.h"
#include "install/lib/text/text_convert.h"

// Turns ANSI or UTF-16LE bytes into lines and back. Open settles the encoding and deals with the
// byte-order mark, so ReadString and WriteString start right at the text; both then choose their
// path by encoding_ and work on stream_. Open must come first, since without a stream ReadString
// reports the end and WriteString writes nothing. Close may be called at any time and also runs on
// destruction.
TextFile::TextFile() = default;
TextFile::~TextFile() { Close(); }

int32_t TextFile::detectEncoding(const CStdStr& name) {
  auto file = rt::File::Open(name.c_str(), "rb");
  if (!file) return kEncodingUnknown;
  unsigned char mark[2];
  size_t got = file->Read(mark, 2);
  file->Close();
  // A file shorter than two bytes, even an empty one, counts as ANSI.
  return (got == 2 && mark[0] == 0xFF && mark[1] == 0xFE) ? kEncodingUtf16 : kEncodingAnsi;
}

bool TextFile::Open(const CStdStr& name, int32_t mode, int32_t encoding) {
  if (name.empty()) return false;
  Close();
  // Must come before the open below: "wb" truncates the file, and the mark would be gone.
  encoding_ = encoding == kEncodingUnknown ? detectEncoding(name) : encoding;
  // A new file opened with "ab" would get no mark, so it is turned into a write.
  if (mode == kModeAppend && !FileExists(PathObject(name))) mode = kModeWrite;
  if (encoding_ == kEncodingUnknown) return false;
  const char* streamMode = mode == kModeRead ? "rb" : mode == kModeWrite ? "wb" : mode == kModeAppend ? "ab" : nullptr;
  if (!streamMode) {
    GetDebugLog() << "TextFile::Open: file " << name << ": attempted to open with an unknown mode: " << mode
                  << std::endl;
    return false;
  }
  stream_ = rt::File::Open(name.c_str(), streamMode);
  if (!stream_) {
    GetDebugLog() << "TextFile::Open: open of " << name << " failed." << std::endl;
    return false;
  }
  if (encoding_ == kEncodingUtf16) {
    if (mode == kModeRead) {
      unsigned char mark[2];
      // Steps over the mark so that it does not turn up in the first line.
      stream_->Read(mark, 2);
    } else if (mode == kModeWrite) {
      const unsigned char mark[2] = {0xFF, 0xFE};
      stream_->Write(mark, 2);
    }
  }
  return true;
}

bool TextFile::ReadString(CStdStr& line) {
  line.clear();
  bool atEnd = false;
  if (!stream_) {
    atEnd = true;
  } else if (encoding_ == kEncodingUtf16) {
    std::u16string units;
    for (;;) {
      int low = stream_->GetChar();
      if (low < 0) {
        atEnd = true;
        break;
      }
      int high = stream_->GetChar();
      if (high < 0) {  // an odd last byte is no whole unit
        atEnd = true;
        break;
      }
      // Low byte first. Whole units are compared because 0A 00 is a line end, while 0A 01 is
      // U+010A and stays in the line.
      char16_t unit = char16_t(low | (high << 8));
      if (unit == u'\n') break;
      units.push_back(unit);
    }
    line = WideToStr(units.c_str());
  } else if (encoding_ == kEncodingAnsi) {
    for (;;) {
      int c = stream_->GetChar();
      if (c < 0) {
        atEnd = true;
        break;
      }
      if (c == '\n') break;
      line.push_back(char(c));
    }
  } else {
    GetDebugLog() << "TextFile::ReadString: unsupported encoding type!" << std::endl;
    atEnd = true;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // An empty line inside the file still gives true. A last line without a line end is returned
  // first, and the call after it gives false.
  return !line.empty() || !atEnd;
}

bool TextFile::WriteString(const CStdStr& text) {
  CStdStr out(text);
  out.Replace("\n", "\r\n");
  size_t written = 0;
  if (encoding_ == kEncodingUtf16) {
    std::unique_ptr<WCHAR[]> wide(AllocWideString(out));
    if (wide && stream_) {
      size_t units = 0;
      while (wide[units]) ++units;
      // Bytes back to units; the terminating zero is not written.
      written = stream_->Write(wide.get(), units * sizeof(WCHAR)) / sizeof(WCHAR);
    }
  } else if (encoding_ == kEncodingAnsi) {
    if (stream_) written = stream_->Write(out.data(), out.size());
  } else {
    GetDebugLog() << "TextFile::WriteString: unsupported encoding type!" << std::endl;
    return false;
  }
  return written > 0;
}

int TextFile::Close() {
  if (!stream_) return 0;
  int result = stream_->Close();
  stream_.reset();
  return result;
}
