// compare_runs A B [--same TEXT_A TEXT_B]...: exit 0 when folders A and B
// hold the same files with the same content (see run_comparison.h), 1 with
// the first difference on standard error, 2 on bad usage.
#include <cstring>
#include <filesystem>
#include <iostream>

#include "run_comparison.h"

int main(int argc, char** argv) {
  svtest::RunComparison how;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--same") == 0 && i + 2 < argc) {
      how.sameTexts.emplace_back(argv[i + 1], argv[i + 2]);
      i += 2;
    } else {
      folders.push_back(argv[i]);
    }
  }
  if (folders.size() != 2) {
    std::cerr << "usage: compare_runs A B [--same TEXT_A TEXT_B]...\n";
    return 2;
  }
  for (const auto& folder : folders)
    if (!std::filesystem::is_directory(folder)) {
      std::cerr << "compare_runs: " << folder << ": not a folder\n";
      return 2;
    }
  if (auto difference = svtest::FirstDifference(folders[0], folders[1], how)) {
    std::cerr << *difference << "\n";
    return 1;
  }
  return 0;
}
