// What Ripplefold reports about itself: version and out flags as the PiPL
// carries them, the host it refuses, its name and the about text's shape.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "effect_identity.h"
#include "param_ids.h"

namespace {

using namespace ripplefold;

TEST(EffectIdentity, VersionAndFlagsMatchThePipl) {
  EXPECT_EQ(kEffectVersion, 560640u);
  EXPECT_EQ(kEffectVersion, 0x00088E00u);
  EXPECT_EQ(kGlobalOutFlags, 0x04008001);
  EXPECT_EQ(kNumParams, 24);
}

TEST(EffectIdentity, RefusesPremierePro) {
  EXPECT_EQ(kPremiereApplId, 0x50724D72); // 'PrMr'
  EXPECT_EQ(PF_Interrupt_CANCEL, 517);
}

TEST(EffectIdentity, AboutTextFitsTheReturnMessage) {
  EXPECT_STREQ(kEffectName, "3Dediv");
  EXPECT_STREQ(kAboutFormat, "%s, v%d.%d.%d\r%s");
  EXPECT_EQ(std::strpbrk(kAboutDescription, "\r\n"), nullptr) << "the description is one line";

  PF_OutData out = {};
  const int written = std::snprintf(out.return_msg, sizeof out.return_msg, kAboutFormat, kEffectName, kMajorVersion,
                                    kMinorVersion, kBugVersion, kAboutDescription);
  ASSERT_LT(written, static_cast<int>(sizeof out.return_msg));
  EXPECT_EQ(std::string(out.return_msg), std::string("3Dediv, v1.1.1\r") + kAboutDescription);
}

} // namespace
