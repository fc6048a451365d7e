// The fuzz targets outside the fuzz build: each input of the target's seeds and of the
// folders named on the command line (its corpus and its regression cases) is run once.
#include "fuzz_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

void RunOne(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  size_t runs = 0;
  for (const std::string& seed : zbfuzz::Seeds()) {
    RunOne(seed);
    ++runs;
  }
  for (int i = 1; i < argc; ++i) {
    if (!std::filesystem::is_directory(argv[i])) continue;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      RunOne(std::string(std::istreambuf_iterator<char>(in), {}));
      ++runs;
    }
  }
  printf("%zu inputs run\n", runs);
  return 0;
}
