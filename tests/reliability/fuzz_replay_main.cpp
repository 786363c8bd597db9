// Runs the fuzz target without libFuzzer: every file named (or in a folder named) on the
// command line, then -runs=N inputs of random bytes from the generator seeded by -seed=S.
// For compilers without libFuzzer, and for replaying inputs in any build.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz_target.h"

namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 0;
  unsigned seed = 1;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("-runs=")) {
      runs = std::stol(arg.substr(6));
    } else if (arg.starts_with("-seed=")) {
      seed = static_cast<unsigned>(std::stoul(arg.substr(6)));
    } else if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.empty() && runs == 0) {
    std::fprintf(stderr, "usage: %s [FILE | FOLDER]... [-runs=N] [-seed=S]\n", argv[0]);
    return 2;
  }
  for (const auto& file : files) {
    if (!std::filesystem::is_regular_file(file)) {
      std::fprintf(stderr, "%s: no such file\n", file.c_str());
      return 2;
    }
    const auto bytes = readFile(file);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> length(0, 512);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> input;
  for (long run = 0; run < runs; ++run) {
    input.resize(static_cast<std::size_t>(length(generator)));
    for (auto& b : input) b = static_cast<std::uint8_t>(byte(generator));
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  reliability::printFuzzCounts();
  return 0;
}
