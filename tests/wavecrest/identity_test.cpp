// What Wavecrest reports about itself: version and out flags as the PiPL
// carries them, the host it refuses, and the about text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "effect_identity.h"

namespace {

using namespace wavecrest;

TEST(WavecrestIdentity, VersionAndFlagsMatchThePipl) {
  EXPECT_EQ(kEffectVersion, 593408u);
  EXPECT_EQ(kEffectVersion, 0x00090E00u);
  EXPECT_EQ(kGlobalOutFlags, 0x04108015);
  EXPECT_EQ(kPremiereApplId, 0x50724D72); // 'PrMr'
}

TEST(WavecrestIdentity, AboutText) {
  PF_OutData out = {};
  const int written = std::snprintf(out.return_msg, sizeof out.return_msg, kAboutFormat, kEffectName, kMajorVersion,
                                    kMinorVersion, kBugVersion, kAboutDescription);
  ASSERT_LT(written, static_cast<int>(sizeof out.return_msg));
  EXPECT_EQ(std::string(out.return_msg), "Wavecrest, v1.2.1\rTurns the sound of an audio layer into keyframes.");
}

} // namespace
