// Compares what two runs of the same work wrote (svhost with the Linux
// plug-ins, svhost-wine with the Windows ones): every file of one folder must
// be in the other with the same content, apart from the plug-ins' file names
// and the time each command took. JSON and JSON-lines files are compared
// value by value, so that the first difference is named by its key path;
// every other file byte for byte.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace svtest {

struct RunComparison {
  // Texts that stand for the same thing in the two runs (a plug-in's path in
  // one and its twin's in the other): in strings they compare as equal.
  std::vector<std::pair<std::string, std::string>> sameTexts;
  // Object keys left out of the comparison wherever they stand (the "ms" a
  // traced command took).
  std::vector<std::string> ignoredKeys{"ms"};
};

// The first difference between folders `a` and `b` as "FILE: WHERE: A ... B
// ...", or nothing when they hold the same.
std::optional<std::string> FirstDifference(const std::string& a, const std::string& b, const RunComparison& how);

} // namespace svtest
