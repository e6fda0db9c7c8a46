// The library's side of the private escapes: the print-policy block filled
// from pdMain and copied back with the pairs the rendering core uses, and
// the DEVMODE answer of the exchange escape bounded by both sizes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "framework/escape_blocks.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "ui/private_escapes.h"

namespace {

using zv::ui::CopyVqpmBlockToMain;
using zv::ui::FillVqpmBlock;
using zv::ui::VqpmCopy;

// A pdMain of cb bytes (its header's size), every byte after the header
// 0xEE, and a guard area after it.
struct Main {
  explicit Main(DWORD cb = kPdMainSize) : bytes(cb + 64, 0xEE) {
    PrivateBlockHeader h{};
    h.dwSignature = kPrivateBlockSignature;
    h.wMainID = 1;
    h.dwSize = cb;
    std::memcpy(bytes.data(), &h, sizeof h);
  }
  PrivateBlockHeader* Get() { return reinterpret_cast<PrivateBlockHeader*>(bytes.data()); }
  template <typename T>
  T At(size_t offset) const {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
  }
  template <typename T>
  void Put(size_t offset, T v) {
    std::memcpy(bytes.data() + offset, &v, sizeof v);
  }
  std::vector<BYTE> bytes;
};

template <typename T>
T BlockAt(const VqpmEscapeBlock& b, size_t offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(&b) + offset, sizeof v);
  return v;
}

TEST(VqpmBlock, AUserNameOf321CharactersTravelsWholeBothWays) {
  Main main;
  for (size_t i = 0; i < 321; ++i) main.Put<WCHAR>(1040 + 2 * i, static_cast<WCHAR>(u'a' + i % 26));
  main.Put<WCHAR>(1040 + 642, 0);
  VqpmEscapeBlock block;
  FillVqpmBlock(main.Get(), &block);
  for (size_t i = 0; i < 321; ++i) ASSERT_EQ(block.wszUserName[i], static_cast<WCHAR>(u'a' + i % 26)) << i;
  EXPECT_EQ(block.wszUserName[321], 0);

  Main back;
  CopyVqpmBlockToMain(block, back.Get(), VqpmCopy::kAll);
  for (size_t i = 0; i < 321; ++i) ASSERT_EQ(back.At<WCHAR>(1040 + 2 * i), static_cast<WCHAR>(u'a' + i % 26)) << i;
  EXPECT_EQ(back.At<WCHAR>(1040 + 642), 0);

  // 322 characters without a terminator: 321 arrive, terminated, in either
  // direction.
  for (size_t i = 0; i < 322; ++i) block.wszUserName[i] = u'x';
  CopyVqpmBlockToMain(block, back.Get(), VqpmCopy::kAll);
  EXPECT_EQ(back.At<WCHAR>(1040 + 640), u'x');
  EXPECT_EQ(back.At<WCHAR>(1040 + 642), 0);
  for (size_t i = 0; i < 322; ++i) main.Put<WCHAR>(1040 + 2 * i, u'y');
  FillVqpmBlock(main.Get(), &block);
  EXPECT_EQ(block.wszUserName[320], u'y');
  EXPECT_EQ(block.wszUserName[321], 0);
}

TEST(VqpmBlock, TheBitsAt880SplitBetweenTheWordsAt2088And2672) {
  struct Case {
    DWORD block880;
    DWORD main2088;  // low two bits after the copy
    DWORD main2672;
  };
  for (const Case& c : {Case{0xF, 3, 3}, Case{0x4, 0, 1}, Case{0x9, 1, 2}, Case{0x0, 0, 0}, Case{0xFFFFFFF0u, 0, 0}}) {
    SCOPED_TRACE(c.block880);
    Main main;
    main.Put<DWORD>(2088, 0xF0F0F0F0u);
    main.Put<DWORD>(2672, 0x0F0F0F0Cu);
    VqpmEscapeBlock block{};
    block.dwAccountingFlags = c.block880;
    CopyVqpmBlockToMain(block, main.Get(), VqpmCopy::kAll);
    EXPECT_EQ(main.At<DWORD>(2088), 0xF0F0F0F0u | c.main2088) << "other bits stay";
    EXPECT_EQ(main.At<DWORD>(2672), 0x0F0F0F0Cu | c.main2672);
  }
  // Back into the block: bits 0-1 of each word, side by side.
  Main main;
  main.Put<DWORD>(2088, 0xFFFFFFF2u);
  main.Put<DWORD>(2672, 0xFFFFFFF1u);
  VqpmEscapeBlock block;
  FillVqpmBlock(main.Get(), &block);
  EXPECT_EQ(block.dwAccountingFlags, 0x2u | (0x1u << 2));
}

TEST(VqpmBlock, TheAllZeroSetBlockCarriesOnlyItsHeader) {
  VqpmEscapeBlock block;
  std::memset(&block, 0x5A, sizeof block);
  FillVqpmBlock(nullptr, &block);
  EXPECT_EQ(std::memcmp(block.header.tag, "JESC", 4), 0);
  EXPECT_EQ(block.header.dwSize, 0u);
  EXPECT_EQ(block.header.dwCode, ZV_VQPM_SET_ESC);
  const auto* p = reinterpret_cast<const BYTE*>(&block);
  for (size_t i = sizeof(EscapeBlockHeader); i < sizeof block; ++i) ASSERT_EQ(p[i], 0) << i;
  // Copied into pdMain it clears the user name, the policy bits and the rest.
  Main main;
  main.Put<DWORD>(1816, 0xFFFFFFFFu);
  CopyVqpmBlockToMain(block, main.Get(), VqpmCopy::kAll);
  EXPECT_EQ(main.At<WCHAR>(1040), 0);
  EXPECT_EQ(main.At<DWORD>(1816), 0xFFFFFE00u) << "only the nine policy bits are the block's";
  EXPECT_EQ(main.At<WORD>(1820), 0);
}

TEST(VqpmBlock, EveryPairTravelsAndADirectoryCopyTakesOnlyTheMarkers) {
  VqpmEscapeBlock block{};
  auto* p = reinterpret_cast<BYTE*>(&block);
  for (size_t i = sizeof(EscapeBlockHeader); i < sizeof block; ++i) p[i] = static_cast<BYTE>(i * 7 + 1);
  block.wszUserName[5] = 0;
  // Block offset, pdMain offset, bytes of the plain pairs.
  struct Pair {
    size_t b, m, cb;
  };
  const Pair pairs[] = {{656, 1684, 130}, {792, 1820, 2}, {794, 1822, 1}, {796, 1824, 2}, {800, 1828, 4},
                        {804, 1836, 7},   {812, 1844, 2}, {814, 1846, 1}, {816, 1848, 2}, {818, 2024, 1},
                        {824, 2032, 8},   {832, 2040, 8}, {840, 2048, 4}, {844, 2052, 4}, {848, 2056, 8},
                        {856, 2064, 4},   {860, 2068, 4}, {864, 2072, 8}, {872, 2080, 8}, {888, 2680, 8},
                        {896, 2688, 8},   {904, 2696, 6}};
  Main all;
  CopyVqpmBlockToMain(block, all.Get(), VqpmCopy::kAll);
  for (const Pair& pr : pairs)
    EXPECT_EQ(std::memcmp(all.bytes.data() + pr.m, p + pr.b, pr.cb), 0) << "block offset " << pr.b;
  EXPECT_EQ(all.At<DWORD>(1816) & 0x1FFu, block.dwPolicyFlags & 0x1FFu);
  // The pdMain fields named for the job accounting sit where the pairs put them.
  EXPECT_EQ(offsetof(PDMAIN, VQPM_Job_Accounting.dValue2072), 2072u);
  EXPECT_EQ(offsetof(PDMAIN, VQPM_Job_Accounting.szText), 2080u);

  Main markers;
  const std::vector<BYTE> before = markers.bytes;
  CopyVqpmBlockToMain(block, markers.Get(), VqpmCopy::kDirectoryMarkers);
  for (size_t i = 0; i < markers.bytes.size(); ++i) {
    const bool marker = (i >= 1836 && i < 1843) || (i >= 1844 && i < 1847) || (i >= 1848 && i < 1850);
    if (!marker) {
      ASSERT_EQ(markers.bytes[i], before[i]) << "offset " << i;
    }
  }
  EXPECT_EQ(std::memcmp(markers.bytes.data() + 1836, p + 804, 7), 0);
  EXPECT_EQ(markers.At<WORD>(1848), BlockAt<WORD>(block, 816));
}

TEST(VqpmBlock, TheNupCallRunsRightAfterTheBitsAndTheNupByte) {
  VqpmEscapeBlock block{};
  block.dwPolicyFlags = 0x8;
  block.bNup = 4;
  block.wOutlookPageCount = 77;
  Main main;
  struct Seen {
    Main* main;
    DWORD bits = 0;
    BYTE nup = 0;
    WORD outlook = 0;
    int calls = 0;
  } seen{&main};
  CopyVqpmBlockToMain(block, main.Get(), VqpmCopy::kAll,
                      [](void* pv) {
                        auto* s = static_cast<Seen*>(pv);
                        s->bits = s->main->At<DWORD>(1816);
                        s->nup = s->main->At<BYTE>(1822);
                        s->outlook = s->main->At<WORD>(1824);
                        ++s->calls;
                      },
                      &seen);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.bits & 0x1FFu, 0x8u);
  EXPECT_EQ(seen.nup, 4);
  EXPECT_NE(seen.outlook, 77) << "the Outlook count comes after";
  EXPECT_EQ(main.At<WORD>(1824), 77);
}

TEST(VqpmBlock, AShortPdMainIsWrittenOnlyWithinItsSize) {
  Main main(1830);  // ends inside the policy part
  VqpmEscapeBlock block{};
  std::memset(reinterpret_cast<BYTE*>(&block) + 12, 0x11, sizeof block - 12);
  CopyVqpmBlockToMain(block, main.Get(), VqpmCopy::kAll);
  EXPECT_EQ(main.At<WORD>(1824), 0x1111);
  for (size_t i = 1830; i < main.bytes.size(); ++i) ASSERT_EQ(main.bytes[i], 0xEE) << i;
  VqpmEscapeBlock out;
  FillVqpmBlock(main.Get(), &out);
  EXPECT_EQ(out.dwPolicyRestrictions, 0u) << "a field past the block's end is not read";
  EXPECT_EQ(out.wOutlookPageCount, 0x1111);
}

TEST(DevModeAnswer, TheCopyIsBoundedByBothSizesAndTheAnswersOwn) {
  // A DEVMODE of dmSize 220 and the given dmDriverExtra, its bytes numbered.
  auto devmode = [](WORD extra, size_t cb) {
    std::vector<BYTE> d(cb);
    for (size_t i = 0; i < cb; ++i) d[i] = static_cast<BYTE>(i % 251 + 1);
    if (cb < offsetof(DEVMODEW, dmDriverExtra) + 2) return d;  // too short for the sizes
    const WORD size = 220;
    std::memcpy(d.data() + offsetof(DEVMODEW, dmSize), &size, 2);
    std::memcpy(d.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, 2);
    return d;
  };
  struct Case {
    const char* name;
    WORD extra;        // the answer's dmDriverExtra
    size_t cbAnswer;   // the answer's buffer
    size_t cbTarget;   // the target's buffer
    DWORD copied;
    WORD extraAfter;   // the target's dmDriverExtra afterwards
  };
  for (const Case& c : {Case{"equal", 100, 320, 320, 320, 100},
                        Case{"answer larger than the target", 300, 520, 320, 320, 100},
                        Case{"answer smaller than the target", 50, 270, 320, 270, 50},
                        Case{"answer claims more than its buffer", 1000, 400, 2000, 400, 180},
                        Case{"no header", 0, 30, 320, 0, 0}}) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> answer = devmode(c.extra, c.cbAnswer);
    std::vector<BYTE> target(c.cbTarget + 16, 0xEE);
    EXPECT_EQ(zv::ui::CopyDevModeAnswer(answer.data(), static_cast<DWORD>(c.cbAnswer), target.data(),
                                        static_cast<DWORD>(c.cbTarget)),
              c.copied);
    for (size_t i = c.cbTarget; i < target.size(); ++i) ASSERT_EQ(target[i], 0xEE) << i;
    if (!c.copied) continue;
    WORD extra;
    std::memcpy(&extra, target.data() + offsetof(DEVMODEW, dmDriverExtra), 2);
    EXPECT_EQ(extra, c.extraAfter);
    EXPECT_EQ(std::memcmp(target.data() + 220, answer.data() + 220, c.copied - 220), 0);
  }
}

}  // namespace
