/*
 * Checks how ParamWriter stores values into the host's parameter array. Each test builds a zeroed
 * array of four definitions with pointers to them and a PF_InData holding only the host's
 * application id. It then writes through a ParamWriter over that array and reads the union member
 * the value should land in. Float writes depend on the host id and a force flag. Every write marks
 * only its own definition as changed. A writer with no array must touch nothing.
 */
#include "param_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A parameter array as the host hands it to a command.
struct ParamArray {
  // The four definitions live in defs, and ptrs holds one pointer into defs for each of them.
  // Copying a ParamArray would leave the copy's ptrs pointing at the original's defs.
  static constexpr int kCount = 4;
  PF_ParamDef defs[kCount];
  PF_ParamDef* ptrs[kCount];
  PF_InData in;

  explicit ParamArray(A_long host) {
    std::memset(defs, 0, sizeof(defs));
    std::memset(&in, 0, sizeof(in));
    in.appl_id = host;
    for (int i = 0; i < kCount; ++i) ptrs[i] = &defs[i];
  }
  // Each call gives a new writer that borrows in and ptrs.
  ParamWriter Writer() { return ParamWriter(&in, ptrs); }
};

struct FloatCase {
  A_long host;
  bool forceFixed;
  double value;
  bool expectFixed;
  double expectedFloat;
  PF_Fixed expectedFixed;
};

TEST(ParamWriter, FloatWriteStoresFixedOnKeyGOrWhenForced) {
  const FloatCase cases[] = {
      {PF_FourCC("FXTC"), false, 1.5, false, 1.5, 0},     {PF_FourCC("KeyG"), false, 1.5, true, 0, 98304},
      {PF_FourCC("FXTC"), true, 2.5, true, 0, 163840},    {PF_FourCC("KeyG"), true, -0.5, true, 0, -32768},
      {PF_FourCC("PrMr"), false, -0.25, false, -0.25, 0},
  };
  for (const FloatCase& c : cases) {
    ParamArray p(c.host);
    p.Writer().WriteFloat(2, c.value, c.forceFixed);
    SCOPED_TRACE(testing::Message() << "host " << std::hex << c.host << " value " << c.value);
    if (c.expectFixed) {
      EXPECT_EQ(p.defs[2].u.fd.value, c.expectedFixed);
    } else {
      EXPECT_EQ(p.defs[2].u.fs_d.value, c.expectedFloat);
    }
    EXPECT_EQ(p.defs[2].uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
    EXPECT_EQ(p.defs[1].uu.change_flags, 0); // only the written parameter is marked
  }
}

TEST(ParamWriter, IntegerPointAndColourWrites) {
  ParamArray p(PF_FourCC("FXTC"));
  ParamWriter w = p.Writer();

  w.WriteFixed(0, -0.5);
  EXPECT_EQ(p.defs[0].u.fd.value, -32768);

  w.WriteByte(1, 200);
  // The byte 200 must read back as 200, not as a negative signed value.
  EXPECT_EQ(p.defs[1].u.sd.value, 200); // zero-extended, not sign-extended
  w.WriteInt(1, -7);
  EXPECT_EQ(p.defs[1].u.sd.value, -7);
  w.WriteIntChecked(1, 42);
  EXPECT_EQ(p.defs[1].u.sd.value, 42);

  w.WritePoint(2, 10.5, -3.25);
  // Both coordinates are stored as 16.16: 10.5 x 65536 = 688128 and -3.25 x 65536 = -212992.
  EXPECT_EQ(p.defs[2].u.td.x_value, 688128);
  EXPECT_EQ(p.defs[2].u.td.y_value, -212992);

  p.defs[3].u.cd.value = PF_Pixel{77, 1, 2, 3};
  // The 9 in the alpha position is dropped, and the preset alpha of 77 stays.
  w.WriteColor(3, 9, 255, 0, 128);
  const PF_Pixel& c = p.defs[3].u.cd.value;
  EXPECT_EQ(c.alpha, 77); // alpha is never written
  EXPECT_EQ(c.red, 255);
  EXPECT_EQ(c.green, 0);
  EXPECT_EQ(c.blue, 128);

  // All four definitions were written above, so each must carry the changed flag.
  for (const PF_ParamDef& d : p.defs) EXPECT_EQ(d.uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
}

TEST(ParamWriter, WritesWithoutParameterArrayDoNothing) {
  PF_InData in;
  std::memset(&in, 0, sizeof(in));
  in.appl_id = PF_FourCC("KeyG");
  // With a null parameter array every kind of write below must return without writing anything.
  ParamWriter w(&in, nullptr);
  w.WriteFloat(1, 1.0, false);
  w.WriteFloat(1, 1.0, true);
  w.WriteFixed(1, 1.0);
  w.WriteIntChecked(1, 1);
  w.WritePoint(1, 1.0, 1.0);
  w.WriteColor(1, 1, 2, 3, 4);
  SUCCEED(); // reaching here without touching memory is the point (checked under ASan)
}

} // namespace
