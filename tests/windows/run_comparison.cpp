/*
 * Finds the first difference between two output folders. FirstDifference lists the regular files
 * of both trees, reports a file that only one has, then compares the shared files in sorted order
 * through CompareFile. A single Comparer, built from the RunComparison, holds the same-text pairs
 * sorted longest first. It walks parsed JSON recursively, skips ignored keys, and compares strings
 * after each run's own texts are swapped for a shared placeholder. Files ending in .json that
 * parse are compared as one value, .jsonl files line by line, and all others byte by byte.
 */
#include "run_comparison.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

namespace svtest {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string ReadBytes(const fs::path& path) {
  // Binary mode keeps the bytes as written, with no newline translation.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every regular file below `root`, by its path relative to it, sorted.
std::vector<std::string> FilesBelow(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), root).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // An empty `from` would be found at every position, so the text is returned unchanged.
  if (from.empty()) return text;
  // The search resumes after the inserted text, so a placeholder that contains `from` is not
  // matched again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class Comparer {
 public:
  explicit Comparer(const RunComparison& how) : how_(how) {
    // Longest first, so that a path is replaced before its file name.
    for (size_t i = 0; i < how.sameTexts.size(); ++i) order_.push_back(i);
    // Indices are sorted rather than the pairs, so each placeholder keeps its pair's position in
    // sameTexts as its number.
    std::sort(order_.begin(), order_.end(),
              [&](size_t x, size_t y) { return how.sameTexts[x].first.size() > how.sameTexts[y].first.size(); });
  }

  // The text with each run's own names replaced by a name common to both.
  std::string Common(const std::string& text, bool first_run) const {
    std::string out = text;
    for (size_t i : order_) {
      const auto& pair = how_.sameTexts[i];
      // Pair i's text becomes "{same i}" in both runs: for example, "/a/p.so" in A and "/b/p.dll"
      // in B both read "{same 0}".
      out = ReplaceAll(out, first_run ? pair.first : pair.second, "{same " + std::to_string(i) + "}");
    }
    return out;
  }

  std::optional<std::string> Values(const json& a, const json& b, const std::string& where) const {
    auto differ = [&](const std::string& what) -> std::optional<std::string> {
      return (where.empty() ? std::string("(top)") : where) + ": " + what;
    };
    // nlohmann keeps signed, unsigned and floating numbers as distinct types, so 1 and 1.0 are
    // reported here.
    if (a.type() != b.type()) return differ("A " + a.dump() + ", B " + b.dump());
    if (a.is_object()) {
      for (auto it = a.begin(); it != a.end(); ++it) {
        // Ignored keys are skipped in both passes, so a key such as "ms" may be in either object
        // or both.
        if (Ignored(it.key())) continue;
        if (!b.contains(it.key())) return differ("key \"" + it.key() + "\" only in A");
        if (auto d = Values(it.value(), b.at(it.key()), where + "/" + it.key())) return d;
      }
      // Keys present in both objects were compared in the first loop; this pass only finds keys
      // that A lacks.
      for (auto it = b.begin(); it != b.end(); ++it)
        if (!Ignored(it.key()) && !a.contains(it.key())) return differ("key \"" + it.key() + "\" only in B");
      return std::nullopt;
    }
    if (a.is_array()) {
      // The common prefix is compared first, so a length difference is reported only when that
      // prefix agrees.
      for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (auto d = Values(a[i], b[i], where + "/" + std::to_string(i))) return d;
      if (a.size() != b.size())
        return differ("A has " + std::to_string(a.size()) + " elements, B " + std::to_string(b.size()));
      return std::nullopt;
    }
    if (a.is_string()) {
      if (Common(a.get<std::string>(), true) == Common(b.get<std::string>(), false)) return std::nullopt;
      return differ("A " + a.dump() + ", B " + b.dump());
    }
    if (a != b)
      return differ("A " + a.dump(-1, ' ', false, json::error_handler_t::replace) + ", B " +
                    b.dump(-1, ' ', false, json::error_handler_t::replace));
    return std::nullopt;
  }

 private:
  bool Ignored(const std::string& key) const {
    return std::find(how_.ignoredKeys.begin(), how_.ignoredKeys.end(), key) != how_.ignoredKeys.end();
  }

  // A reference: the RunComparison must outlive the Comparer, as it does in FirstDifference.
  const RunComparison& how_;
  std::vector<size_t> order_;
};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::optional<std::string> CompareJsonLines(const std::string& a, const std::string& b, const Comparer& comparer) {
  std::istringstream in_a(a), in_b(b);
  std::string line_a, line_b;
  // Steps through both texts together, numbering lines from 1.
  for (size_t line = 1;; ++line) {
    const bool more_a = bool(std::getline(in_a, line_a));
    const bool more_b = bool(std::getline(in_b, line_b));
    if (!more_a && !more_b) return std::nullopt;
    if (more_a != more_b) return "line " + std::to_string(line) + ": only in " + (more_a ? "A" : "B");
    // With exceptions off, a line that does not parse yields a discarded value instead of
    // throwing.
    const json va = json::parse(line_a, nullptr, false), vb = json::parse(line_b, nullptr, false);
    // A line that is not JSON on either side, such as a blank one, is compared as text after name
    // replacement.
    if (va.is_discarded() || vb.is_discarded()) {
      if (comparer.Common(line_a, true) != comparer.Common(line_b, false))
        return "line " + std::to_string(line) + ": A " + line_a + ", B " + line_b;
      continue;
    }
    if (auto d = comparer.Values(va, vb, "line " + std::to_string(line))) return d;
  }
}

std::optional<std::string> CompareBytes(const std::string& a, const std::string& b) {
  const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (mismatch.first == a.end() && mismatch.second == b.end()) return std::nullopt;
  // The four-iterator mismatch stops at the shorter end: "abc" against "abcd" gives "byte 3 of 3
  // (A) and 4 (B) differs".
  const size_t at = size_t(mismatch.first - a.begin());
  return "byte " + std::to_string(at) + " of " + std::to_string(a.size()) + " (A) and " + std::to_string(b.size()) +
         " (B) differs";
}

std::optional<std::string> CompareFile(const fs::path& a, const fs::path& b, const Comparer& comparer) {
  const std::string bytes_a = ReadBytes(a), bytes_b = ReadBytes(b);
  const std::string name = a.filename().string();
  if (EndsWith(name, ".json")) {
    const json va = json::parse(bytes_a, nullptr, false), vb = json::parse(bytes_b, nullptr, false);
    // A .json file that fails to parse on either side falls through to the byte comparison.
    if (!va.is_discarded() && !vb.is_discarded()) return comparer.Values(va, vb, "");
  }
  if (EndsWith(name, ".jsonl")) return CompareJsonLines(bytes_a, bytes_b, comparer);
  return CompareBytes(bytes_a, bytes_b);
}

} // namespace

std::optional<std::string> FirstDifference(const std::string& a, const std::string& b, const RunComparison& how) {
  const Comparer comparer(how);
  const std::vector<std::string> files_a = FilesBelow(a), files_b = FilesBelow(b);
  std::vector<std::string> only;
  // Both lists are sorted, as set_symmetric_difference and binary_search require.
  std::set_symmetric_difference(files_a.begin(), files_a.end(), files_b.begin(), files_b.end(),
                                std::back_inserter(only));
  if (!only.empty()) {
    // Only the alphabetically first lone file is reported; the search tells which folder has it.
    const bool in_a = std::binary_search(files_a.begin(), files_a.end(), only.front());
    return only.front() + ": only in " + (in_a ? "A (" + a + ")" : "B (" + b + ")");
  }
  // At this point files_a and files_b hold the same names.
  for (const std::string& name : files_a)
    if (auto d = CompareFile(fs::path(a) / name, fs::path(b) / name, comparer)) return name + ": " + *d;
  return std::nullopt;
}

} // namespace svtest
