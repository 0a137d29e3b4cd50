// The handle table catches misuse instead of crashing or losing track.
#include <gtest/gtest.h>

#include "host/handles.h"

namespace {

// Tests the handle table through a Recorder that owns one table and collects every warning its
// callback sends, so misuse is checked as text rather than as a crash. The tests allocate, lock,
// resize and dispose handles, then look for a fragment of the expected warning with Mentions. The
// second argument of New is the value ReleaseOwned later matches when it sweeps handles.
struct Recorder {
  std::vector<std::string> warnings;
  svhost::HandleTable table{[this](const std::string& w) { warnings.push_back(w); }};
};

bool Mentions(const std::vector<std::string>& list, const std::string& text) {
  for (const auto& w : list)
    if (w.find(text) != std::string::npos) return true;
  return false;
}

} // namespace

TEST(Handles, NewBlocksAreZeroedAndSized) {
  Recorder r;
  PF_Handle h = r.table.New(40, 1);
  auto* bytes = static_cast<unsigned char*>(r.table.Lock(h));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(bytes[i], 0);
  EXPECT_EQ(r.table.Size(h), 40u);
  r.table.Unlock(h);
  // Resize takes the handle by address, so h may be replaced; Size then reads the new block.
  ASSERT_EQ(r.table.Resize(&h, 80), PF_Err_NONE);
  EXPECT_EQ(r.table.Size(h), 80u);
  r.table.Dispose(h);
  EXPECT_TRUE(r.warnings.empty());
}

TEST(Handles, MisuseIsReported) {
  struct Case {
    const char* name;
    void (*misuse)(svhost::HandleTable&);
    const char* warning;
  } cases[] = {
      {"lock after dispose",
       [](svhost::HandleTable& t) {
         PF_Handle h = t.New(8, 1);
         t.Dispose(h);
         // A disposed handle locks to null rather than to freed memory.
         EXPECT_EQ(t.Lock(h), nullptr);
       },
       "lock of handle"},
      {"dispose twice",
       [](svhost::HandleTable& t) {
         PF_Handle h = t.New(8, 1);
         t.Dispose(h);
         t.Dispose(h);
       },
       "dispose of handle"},
      {"unlock without lock", [](svhost::HandleTable& t) { t.Unlock(t.New(8, 1)); }, "which is not locked"},
      {"dispose while locked",
       [](svhost::HandleTable& t) {
         PF_Handle h = t.New(8, 1);
         t.Lock(h);
         t.Dispose(h);
       },
       "disposed while locked"},
      {"left locked at the end of a command",
       [](svhost::HandleTable& t) {
         t.Lock(t.New(8, 1));
         // A lock still held is only reported here, with the command's name in the warning.
         t.CheckUnlocked("RENDER");
       },
       "still locked at the end of RENDER"},
      {"never disposed",
       [](svhost::HandleTable& t) {
         t.New(8, 7);
         // Sweeps the handles made with 7; one never disposed is reported as leaked at the named
         // point.
         t.ReleaseOwned(7, "set-down");
       },
       "never disposed: leaked at set-down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    c.misuse(r.table);
    // A fragment match, so the warning may carry more text than the case lists.
    EXPECT_TRUE(Mentions(r.warnings, c.warning));
  }
}

TEST(Handles, ReleaseOwnedKeepsOthersAndTheKeptOne) {
  Recorder r;
  PF_Handle mine = r.table.New(8, 1), kept = r.table.New(8, 1), other = r.table.New(8, 2);
  // Handles made with 1 are swept except kept; other was made with 2 and is untouched.
  r.table.ReleaseOwned(1, "flatten", kept);
  EXPECT_FALSE(r.table.IsLive(mine));
  EXPECT_TRUE(r.table.IsLive(kept));
  EXPECT_TRUE(r.table.IsLive(other));
  // Only mine is released, and that yields exactly one warning.
  EXPECT_EQ(r.warnings.size(), 1u);
}
