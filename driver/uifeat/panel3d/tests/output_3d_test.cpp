// The output-device picture's decisions: cameras by model, the highlight
// masks of output bins, mailbox trays and the default tray.
#include <gtest/gtest.h>

#include <vector>

#include "uifeat/output_3d.h"

using zv::uifeat::BinHighlight;
using zv::uifeat::OutputT;

namespace {
constexpr DWORD T = zv::uifeat::kOutputHighlightT;
constexpr DWORD Bit(unsigned k) { return 1u << k; }
}  // namespace

TEST(Output3D, BinMasksByIdAndModel) {
  struct Case {
    WORD id;
    DWORD cls, family;
    WORD staple;
    DWORD mask;
  };
  const Case cases[] = {
      {34, 1, 3, 0, OutputT(2)},  {34, 3, 58, 0, OutputT(2)}, {74, 2, 10, 0, OutputT(2)},
      {1, 3, 58, 0, OutputT(12)}, {1, 3, 57, 0, Bit(18)},     {1, 2, 92, 0, OutputT(12)},
      {1, 2, 91, 0, Bit(18)},     {4, 2, 17, 0, OutputT(1)},  {4, 2, 18, 0, Bit(20)},
      {16, 3, 56, 0, Bit(24)},    {24, 3, 55, 0, OutputT(0)}, {25, 1, 1, 0x0301, OutputT(1)},
      {63, 1, 1, 0x0201, OutputT(0)}, {25, 1, 1, 0x0302, OutputT(0)}, {73, 1, 1, 0, Bit(16)},
      {75, 1, 1, 0, OutputT(13)}, {39, 1, 1, 0, OutputT(7)},  {20, 1, 1, 0, Bit(18)},
      {21, 1, 1, 0, Bit(22)},     {11, 1, 1, 0, Bit(21)},     {45, 1, 1, 0, Bit(19)},
      // Bins without a row send 0.
      {0, 1, 1, 0, 0},            {7, 1, 1, 0, 0},            {76, 1, 1, 0, 0},
      {0xFFFF, 2, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bin " << c.id << " on " << c.cls << "/" << c.family);
    DWORD m = 0xDEAD;
    EXPECT_EQ(zv::uifeat::OutputBinMaskFor(c.id, c.cls, c.family, c.staple, &m), BinHighlight::kMask);
    EXPECT_EQ(m, c.mask);
  }
  for (WORD id : {18, 26, 27, 61, 62}) {
    EXPECT_EQ(zv::uifeat::OutputBinMaskFor(id, 1, 1, 0, nullptr), BinHighlight::kMailbox) << id;
    EXPECT_TRUE(zv::uifeat::IsMailboxBin(id));
  }
  for (WORD id : {19, 23, 47}) EXPECT_EQ(zv::uifeat::OutputBinMaskFor(id, 1, 1, 0, nullptr), BinHighlight::kDefaultTray);
}

TEST(Output3D, MailboxFlagsAndMasks) {
  struct Case {
    const char* what;
    DWORD cls, family;
    std::vector<WORD> kinds;
    WORD n;
    bool mailboxBit;
    bool call;
    DWORD mask;
  };
  const Case cases[] = {
      {"flag B, number 3", 2, 10, {}, 3, true, true, OutputT(5)},
      {"mailbox bit clear", 2, 10, {}, 0, false, true, T},
      {"flag D after kind 44, number 2", 1, 46, {44, 8}, 2, true, true, OutputT(13)},
      {"flag D cleared by a later 44", 1, 46, {8, 44}, 2, true, true, OutputT(6)},
      {"flag A by kind 11", 1, 3, {11}, 1, true, true, OutputT(2)},
      {"flag A cleared by kind 12", 1, 3, {11, 12}, 1, true, true, OutputT(1)},
      {"family 4 always A", 1, 4, {}, 7, true, true, OutputT(8)},
      {"family 5, kind 12 sets A", 1, 5, {12}, 9, true, true, OutputT(10)},
      {"flag E, number 4", 1, 12, {}, 4, true, true, OutputT(0)},
      {"flag E, number 2 has no E value", 1, 12, {}, 2, true, true, OutputT(2)},
      {"flag C without D, number 0", 3, 58, {}, 0, true, true, OutputT(4)},
      {"no flag, number 0 with the bit", 1, 1, {}, 0, true, true, OutputT(0)},
      {"number 12", 1, 1, {}, 12, true, true, OutputT(13)},
      {"number 15", 2, 10, {}, 15, true, true, OutputT(15)},
      {"number 16: no call", 1, 1, {}, 16, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zv::uifeat::MailboxFlags f = zv::uifeat::MailboxFlagsFor(c.cls, c.family, c.kinds);
    DWORD m = 0xDEAD;
    EXPECT_EQ(zv::uifeat::MailboxMaskFor(c.n, c.mailboxBit, f, &m), c.call);
    if (c.call) {
      EXPECT_EQ(m, c.mask);
    }
  }
  // The flags are exclusive in their order: A and E before B, B before C.
  const zv::uifeat::MailboxFlags b = zv::uifeat::MailboxFlagsFor(1, 20, {});
  EXPECT_TRUE(b.B);
  EXPECT_FALSE(b.C);
  const zv::uifeat::MailboxFlags a = zv::uifeat::MailboxFlagsFor(1, 4, {});
  EXPECT_TRUE(a.A);
  EXPECT_FALSE(a.B || a.C);
}

TEST(Output3D, DefaultTrayMasks) {
  EXPECT_EQ(zv::uifeat::DefaultTrayMasks(1, 3, {}), std::vector<DWORD>{OutputT(0)});
  EXPECT_EQ(zv::uifeat::DefaultTrayMasks(2, 10, {10}), std::vector<DWORD>{OutputT(0)});
  // Families 5 and 13: one call an installed option of kind 10, 11 or 12.
  EXPECT_EQ(zv::uifeat::DefaultTrayMasks(1, 5, {3, 10, 12}), (std::vector<DWORD>{OutputT(2), OutputT(0)}));
  EXPECT_TRUE(zv::uifeat::DefaultTrayMasks(1, 13, {3, 4}).empty());
}

TEST(Output3D, CamerasByModel) {
  struct Case {
    DWORD cls, family;
    bool entry, left, distance;
    float f;
    bool camera;
    float f1, f2, f3;
  };
  const Case cases[] = {
      {2, 2, true, true, false, 0.0f, false, 0, 0, 0},      {2, 13, true, false, false, 0.0f, true, 3.15f, 30, 53},
      {2, 32, true, false, false, 0.0f, true, 3.7f, 25, 53}, {2, 39, true, true, true, 2.8f, false, 0, 0, 0},
      {2, 1, false, false, false, 0, false, 0, 0, 0},         {2, 12, false, false, false, 0, false, 0, 0, 0},
      {1, 8, false, false, false, 0, false, 0, 0, 0},         {1, 101, false, false, false, 0, false, 0, 0, 0},
      {1, 46, true, true, true, 2.6f, false, 0, 0, 0},        {1, 100, true, false, true, 2.0f, false, 0, 0, 0},
      {1, 16, true, true, true, 1.5f, false, 0, 0, 0},        {3, 58, true, true, true, 2.8f, false, 0, 0, 0},
      {3, 60, false, false, false, 0, false, 0, 0, 0},        {3, 83, true, false, true, 1.5f, false, 0, 0, 0},
      {4, 1, false, false, false, 0, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << "/" << c.family);
    zv::uifeat::OutputCamera cam;
    ASSERT_EQ(zv::uifeat::OutputCameraFor(c.cls, c.family, &cam), c.entry);
    if (!c.entry) continue;
    EXPECT_EQ(cam.bLeft, c.left);
    EXPECT_EQ(cam.bDistance, c.distance);
    EXPECT_FLOAT_EQ(cam.fDistance, c.f);
    EXPECT_EQ(cam.bCamera, c.camera);
    EXPECT_FLOAT_EQ(cam.f1, c.f1);
    EXPECT_FLOAT_EQ(cam.f2, c.f2);
    EXPECT_FLOAT_EQ(cam.f3, c.f3);
  }
}
