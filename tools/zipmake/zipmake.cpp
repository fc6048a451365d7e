// zipmake: writes a zip archive at build time from host files, each stored under the
// member name given ("Install/x86/Engine.dll=path/to/file"), deflated.
//   zipmake <archive> <member>=<file>...
#include <minizip/zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Creates the archive, then reads each named file whole into memory and stores it as one deflated
// member, in argument order. The first failure stops the loop; the archive is then closed and
// deleted, so a failed run leaves no partial file. The exit status is 2 for bad arguments and 1
// for file or zip errors.
int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: zipmake <archive> <member>=<file>...\n");
    return 2;
  }
  zipFile zip = zipOpen(argv[1], APPEND_STATUS_CREATE);
  if (!zip) {
    fprintf(stderr, "zipmake: cannot create %s\n", argv[1]);
    return 1;
  }
  int status = 0;
  for (int i = 2; i < argc && status == 0; ++i) {
    std::string argument = argv[i];
    size_t eq = argument.find('=');
    // The first '=' ends the member name, so a file path may contain more of them.
    if (eq == std::string::npos || eq == 0) {
      fprintf(stderr, "zipmake: bad member %s\n", argv[i]);
      status = 2;
      break;
    }
    std::string member = argument.substr(0, eq), file = argument.substr(eq + 1);
    std::ifstream in(file, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      fprintf(stderr, "zipmake: cannot read %s\n", file.c_str());
      status = 1;
      break;
    }
    zip_fileinfo info = {};
    // The month field counts from 0, so 11 is December.
    info.tmz_date = {0, 0, 12, 18, 11, 2026};  // a fixed time: the archive is reproducible
    if (zipOpenNewFileInZip(zip, member.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK ||
        zipWriteInFileInZip(zip, data.data(), unsigned(data.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK) {
      fprintf(stderr, "zipmake: cannot write %s\n", member.c_str());
      status = 1;
    }
  }
  // Closing also runs after a failure, and its own error does not replace an earlier status.
  if (zipClose(zip, nullptr) != ZIP_OK && status == 0) status = 1;
  if (status != 0) remove(argv[1]);
  return status;
}
