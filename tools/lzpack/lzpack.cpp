// lzpack: compresses a file at build time into the platform's LZ format, with the lost
// last letter of the file's name in the header, as setup media carry their files.
//   lzpack <input> <output> [<last letter>]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/lz_encoder.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: lzpack <input> <output> [<last letter>]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    fprintf(stderr, "lzpack: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string packed = zbtest::LzCompress(data, argc > 3 ? argv[3][0] : '\0');
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(packed.data(), std::streamsize(packed.size()));
  return out.good() ? 0 : 1;
}
