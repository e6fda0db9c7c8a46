// The model header's named flags: each answers its own bit and no other,
// both through the record view and through the words read once.
#include "framework/model_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/model_header_words.h"

namespace {

struct NamedFlag {
  const char* name;
  ModelHeaderFlag flag;
  bool (ModelHeader::*predicate)() const;
};

const NamedFlag kFlags[] = {
    {"IsColorDevice", {190, 0}, &ModelHeader::IsColorDevice},
    {"OffersJobAccounting", {190, 12}, &ModelHeader::OffersJobAccounting},
    {"BookletPrintsShortEdge", {190, 13}, &ModelHeader::BookletPrintsShortEdge},
    {"KeepsLargePaper", {194, 19}, &ModelHeader::KeepsLargePaper},
    {"ReversesNupDuplex", {198, 10}, &ModelHeader::ReversesNupDuplex},
    {"HasNoGutter", {198, 12}, &ModelHeader::HasNoGutter},
    {"HonoursColourLockOption", {198, 22}, &ModelHeader::HonoursColourLockOption},
    {"HasStapleCount", {202, 23}, &ModelHeader::HasStapleCount},
    {"OffersUserLogin", {206, 23}, &ModelHeader::OffersUserLogin},
    {"OffersUserBox", {206, 30}, &ModelHeader::OffersUserBox},
    {"HasBookletMaker", {210, 7}, &ModelHeader::HasBookletMaker},
    {"HasFeedingEdge", {210, 17}, &ModelHeader::HasFeedingEdge},
    {"OffersColorTrapping", {210, 22}, &ModelHeader::OffersColorTrapping},
    {"HuesKeepSign", {210, 26}, &ModelHeader::HuesKeepSign},
    {"OffersEmailNotification", {214, 18}, &ModelHeader::OffersEmailNotification},
    {"HasScreenMode", {214, 20}, &ModelHeader::HasScreenMode},
    {"HasSuspendMode", {214, 24}, &ModelHeader::HasSuspendMode},
    {"PrintsStoredJobBarcode", {190, 4}, &ModelHeader::PrintsStoredJobBarcode},
    {"OffersTandemPrinting", {190, 26}, &ModelHeader::OffersTandemPrinting},
    {"HasFullFinishingVocabulary", {190, 14}, &ModelHeader::HasFullFinishingVocabulary},
    {"IsModelVariant", {194, 17}, &ModelHeader::IsModelVariant},
    {"NumbersCassettes", {198, 17}, &ModelHeader::NumbersCassettes},
    {"ResetsPaperSize", {206, 4}, &ModelHeader::ResetsPaperSize},
    {"HasNoColourModePresets", {210, 2}, &ModelHeader::HasNoColourModePresets},
    {"NamesOrientationFeature", {210, 16}, &ModelHeader::NamesOrientationFeature},
};

// A header record of the given length with one flag bit set.
std::vector<BYTE> HeaderWith(ModelHeaderFlag flag, DWORD length = MD_MODEL_HEADER_SIZE) {
  std::vector<BYTE> bytes(MD_MODEL_HEADER_SIZE, 0);
  ModelDataRecord head{MD_SECTION_HEADER, 0, length, MD_SIGNATURE};
  std::memcpy(bytes.data(), &head, sizeof(head));
  DWORD word = 1u << flag.bit;
  std::memcpy(bytes.data() + flag.offset, &word, sizeof(word));
  return bytes;
}

const ModelDataRecord* AsRecord(const std::vector<BYTE>& bytes) {
  return reinterpret_cast<const ModelDataRecord*>(bytes.data());
}

TEST(ModelHeader, EachFlagAnswersItsOwnBitOnly) {
  for (const NamedFlag& set : kFlags) {
    SCOPED_TRACE(set.name);
    const std::vector<BYTE> bytes = HeaderWith(set.flag);
    const ModelHeader header(AsRecord(bytes));
    const ModelHeaderWords words(AsRecord(bytes));
    for (const NamedFlag& asked : kFlags) {
      const bool same = &asked == &set;
      EXPECT_EQ((header.*asked.predicate)(), same) << asked.name;
      EXPECT_EQ(header.Has(asked.flag), same) << asked.name;
      EXPECT_EQ(WordsHave(words, asked.flag), same) << asked.name;
    }
  }
}

// The header words' own predicates answer the one named flag each.
TEST(ModelHeader, WordsPredicatesFollowTheirFlags) {
  for (const NamedFlag& set : kFlags) {
    SCOPED_TRACE(set.name);
    const std::vector<BYTE> bytes = HeaderWith(set.flag);
    const ModelHeaderWords words(AsRecord(bytes));
    EXPECT_EQ(words.IsColorDevice(), std::string(set.name) == "IsColorDevice");
    EXPECT_EQ(words.HasBookletMaker(), std::string(set.name) == "HasBookletMaker");
    EXPECT_EQ(words.ReversesNupDuplex(), std::string(set.name) == "ReversesNupDuplex");
    EXPECT_EQ(words.Has(set.flag), true);
  }
}

TEST(ModelHeader, NoTwoNamesShareABit) {
  std::set<std::pair<DWORD, unsigned>> seen;
  for (const NamedFlag& f : kFlags) EXPECT_TRUE(seen.insert({f.flag.offset, f.flag.bit}).second) << f.name;
}

TEST(ModelHeader, WordsReadTheirOwnPlace) {
  std::vector<BYTE> bytes = HeaderWith({190, 0});
  const WORD levels = 3, ownCount = 1;
  std::memcpy(bytes.data() + 296, &levels, sizeof(levels));
  EXPECT_EQ(ModelHeader(AsRecord(bytes)).LeanPrintLevels(), 3);
  EXPECT_FALSE(ModelHeader(AsRecord(bytes)).HasOwnStapleCount());
  std::memcpy(bytes.data() + 302, &ownCount, sizeof(ownCount));
  EXPECT_TRUE(ModelHeader(AsRecord(bytes)).HasOwnStapleCount());
  // Bits 16-19 of +202 the PostScript level, beside the device code (bits
  // 7-14) and the colour model byte; +246 the default storage option.
  const DWORD w202 = (3u << 16) | (0x7Fu << 7) | (1u << 20) | (8u << 24);
  const WORD storage = 2;
  std::memcpy(bytes.data() + 202, &w202, sizeof(w202));
  std::memcpy(bytes.data() + 246, &storage, sizeof(storage));
  EXPECT_EQ(ModelHeaderWords(AsRecord(bytes)).PostScriptLevel(), 3u);
  EXPECT_EQ(ModelHeaderWords(AsRecord(bytes)).DefaultStorageOption(), 2);
}

// The words read once take each word that lies wholly inside the record's
// length, from its own place, and 0 for one that does not, whether the
// record holds the whole header or ends inside it.
TEST(ModelHeader, WordsReadOnlyInsideTheRecord) {
  struct Case {
    DWORD length;
    bool flags210, flags214, duplexLimits, resolution, mailbox;
  };
  const Case kCases[] = {
      {MD_MODEL_HEADER_SIZE, true, true, true, true, true},
      {312, true, true, true, true, true},
      {311, true, true, true, true, false},
      {310, true, true, true, true, false},
      {309, true, true, true, false, false},
      {238, true, true, true, false, false},
      {237, true, true, false, false, false},
      {218, true, true, false, false, false},
      {217, true, false, false, false, false},
      {214, true, false, false, false, false},
      {213, false, false, false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.length);
    std::vector<BYTE> bytes = HeaderWith(model_header::kColorDevice, c.length);
    // Every byte past the record's head tells its own place; the flag words
    // at 210 and 214 have every bit set.
    for (size_t i = sizeof(ModelDataRecord); i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7 + 1);
    std::memset(bytes.data() + 210, 0xFF, 8);
    auto word = [&](DWORD at) {
      WORD v;
      std::memcpy(&v, bytes.data() + at, sizeof(v));
      return v;
    };
    const ModelHeaderWords words(AsRecord(bytes));
    EXPECT_TRUE(words.bHeader);
    EXPECT_EQ(words.ColorModelByte(), bytes[205]);
    EXPECT_EQ(words.wQualityId[3], word(46));
    EXPECT_EQ(words.RotateSeparationMemory(), word(52));
    EXPECT_EQ(words.HasNewColourEngine(), c.flags210);
    EXPECT_EQ(words.Has(model_header::kSuspendMode), c.flags214);
    EXPECT_EQ(words.wDuplexMaxLength, c.duplexLimits ? word(236) : WORD{0});
    EXPECT_EQ(words.ResolutionConversion(), c.resolution ? word(308) : WORD{0});
    EXPECT_EQ(words.TrayAToMailbox(), c.mailbox ? word(310) : WORD{0});
  }
}

TEST(ModelHeader, MissingOrShortHeaderAnswersFalse) {
  EXPECT_FALSE(ModelHeader(nullptr).Present());
  EXPECT_FALSE(ModelHeader(nullptr).IsColorDevice());
  // A record that ends before the flag word holds no flag.
  const std::vector<BYTE> shortRecord = HeaderWith(model_header::kSuspendMode, 214);
  EXPECT_FALSE(ModelHeader(AsRecord(shortRecord)).HasSuspendMode());
  const std::vector<BYTE> whole = HeaderWith(model_header::kSuspendMode);
  EXPECT_TRUE(ModelHeader(AsRecord(whole)).HasSuspendMode());
}

}  // namespace
