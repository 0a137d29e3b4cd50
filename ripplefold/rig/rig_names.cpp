/*
 * Formats the rig's layer names into fixed buffers and tests whether a given name is one of them
 * for a given layer ID; the test decides by exact lengths, so one ID cannot match names carrying a
 * longer ID.
 */
#include "rig_names.h"

#include <cstdio>

namespace ripplefold {

namespace {

// Formats into `out`; false (and `out` emptied) when the text would not fit.
template <typename... Args>
bool FormatName(char* out, const char* format, Args... args) {
  const int n = std::snprintf(out, kRigNameSize, format, args...);
  // snprintf reports the full length it needed, so n of kRigNameSize or more means the text was
  // cut short.
  if (n >= 0 && size_t(n) < kRigNameSize) return true;
  out[0] = '\0';
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool MasterNullName(int id, char* out) { return FormatName(out, "Main[%d]", id); }
bool BaseNullName(int id, char* out) { return FormatName(out, "[000]%dNull", id); }
bool CopyName(int k, int id, char* out) { return FormatName(out, "[%03d]%d", k, id); }
bool CopyNullName(int k, int id, char* out) { return FormatName(out, "[%03d]%dNull", k, id); }
bool IdText(int id, char* out) { return FormatName(out, "%d", id); }

bool MatchReplicaName(std::string_view id_text, std::string_view name, bool allow_nulls) {
  const size_t l = id_text.size();
  const size_t m = name.size();
  constexpr std::string_view kMain = "Main[";
  if (name.substr(0, kMain.size()) == kMain)
    return m > kMain.size() + l && name.substr(kMain.size(), l) == id_text && name[kMain.size() + l] == ']';
  if (m < 5 || name[0] != '[' || !IsDigit(name[1]) || !IsDigit(name[2]) || !IsDigit(name[3]) || name[4] != ']')
    return false;
  const bool id_follows = name.substr(5, l) == id_text;
  // Example with ID text "42": "[003]42" has length 7 = 2 + 5 and matches; "[003]42Null" has
  // length 11 = 2 + 9 and matches only with nulls allowed.
  if (m == l + 9) return allow_nulls && id_follows && name.substr(m - 4) == "Null";
  if (m == l + 5) return id_follows;
  return false;
}

} // namespace ripplefold
