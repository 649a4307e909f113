// Runs a fuzz target over the files of its corpus folders (the regression
// run of `make test`, and the driver where libFuzzer is not available).
// Usage: corpus_driver FOLDER_OR_FILE...; exits 0 when every input was run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize);

namespace {

bool RunFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  size_t nRun = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg(argv[i]);
    if (fs::is_directory(arg)) {
      std::vector<fs::path> aFiles;
      for (const auto& entry : fs::directory_iterator(arg))
        if (entry.is_regular_file()) aFiles.push_back(entry.path());
      std::sort(aFiles.begin(), aFiles.end());
      for (const fs::path& p : aFiles) {
        if (!RunFile(p)) return 1;
        ++nRun;
      }
    } else {
      if (!RunFile(arg)) return 1;
      ++nRun;
    }
  }
  std::printf("%zu inputs run\n", nRun);
  // An empty corpus would pass without testing anything.
  return nRun > 0 ? 0 : 1;
}
