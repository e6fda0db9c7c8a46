/*
 * Checks how a section and an index lead to a record, and how the locale changes that.
 * ImageBuilder assembles an image, and a CModelDataLookup works on it through a pointer, so the
 * image has to outlive the lookup but may be replaced behind it. Paper sizes are the special case:
 * variants of other locales are hidden, and the indexes close up over the gaps. Counts and lookups
 * have to agree, so the tests also ask for the index just past the count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/modeldata/image.h"
#include "framework/modeldata/lookup.h"

namespace {

// Windows locale ids. The cases below tie three of them to a variant code: 2058 to 289, 8202 to
// 288 and 1046 to 290; 1033 has none.
constexpr DWORD kEnglish = 1033;
constexpr DWORD kSpanishMexico = 2058;
constexpr DWORD kPortugueseBrazil = 1046;
constexpr DWORD kSpanishVenezuela = 8202;

// Builds images record by record.
class ImageBuilder {
 public:
  ImageBuilder() { AppendMDRecord(m_records, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE); }
  // A paper size with the given index; variant != 0 makes it a locale variant.
  ImageBuilder& Size(WORD index, WORD variant = 0) {
    auto* r = reinterpret_cast<MDMediaSizeRecord*>(
        AppendMDRecord(m_records, MD_SECTION_MEDIA_SIZE, index, MD_MEDIA_SIZE_SIZE));
    // The string id marks a variant, and the value id then holds its code instead of index + 1.
    // Size(7) gives string id 107 and value id 8; Size(7, 288) gives the marker and 288, so Code
    // can tell the records apart.
    r->wStringId = variant ? MD_MEDIA_VARIANT_ID : static_cast<WORD>(100 + index);
    r->wValueId = variant ? variant : static_cast<WORD>(index + 1);
    return *this;
  }
  ImageBuilder& Sizes(WORD count) {
    for (WORD i = 0; i < count; ++i) Size(i);
    return *this;
  }
  ImageBuilder& Section(WORD section, WORD count, DWORD length) {
    for (WORD i = 0; i < count; ++i) AppendMDRecord(m_records, section, i, length);
    return *this;
  }
  ImageBuilder& Memory(std::vector<WORD> values) {
    BYTE* p = AppendMDRecord(m_records, MD_SECTION_MEMORY, 0, 14 + 2 * static_cast<DWORD>(values.size()));
    reinterpret_cast<MDValueListRecord*>(p)->wCount = static_cast<WORD>(values.size());
    // For an empty vector data() may be null, which memcpy does not accept even for 0 bytes.
    if (!values.empty()) std::memcpy(p + 14, values.data(), 2 * values.size());
    return *this;
  }
  CModelDataImage Build() {
    CModelDataImage image;
    // EXPECT and not ASSERT: the fatal macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_TRUE(JoinMDRecords(m_records, &image));
    return image;
  }

 private:
  CPointerArray<BYTE> m_records;
};

// The u16 at 16 of a paper size: its index + 1, or its variant code.
int Code(const ModelDataRecord* r) { return r ? ReadMDField<WORD>(r, 16) : -1; }

TEST(ModelDataLookup, SectionsWithoutVariants) {
  CModelDataImage image = ImageBuilder().Sizes(5).Section(MD_SECTION_MEDIA_TYPE, 3, MD_MEDIA_TYPE_SIZE).Build();
  CModelDataLookup lookup(&image);
  EXPECT_EQ(lookup.GetMDRecordCount(MD_SECTION_MEDIA_SIZE), 5);
  for (WORD i = 0; i < 5; ++i) EXPECT_EQ(Code(lookup.GetMDRecord(MD_SECTION_MEDIA_SIZE, i)), i + 1);
  EXPECT_EQ(lookup.GetMDRecord(MD_SECTION_MEDIA_SIZE, 5), nullptr);
  EXPECT_EQ(lookup.GetMDRecordCount(MD_SECTION_MEDIA_TYPE), 3);
  EXPECT_EQ(lookup.GetMDRecord(MD_SECTION_MEDIA_TYPE, 2)->wIndex, 2);
  // A section without records, and the never-written type 9.
  for (WORD section : {WORD(MD_SECTION_FINISHER), WORD(9), WORD(40)}) {
    EXPECT_EQ(lookup.GetMDRecord(section, 0), nullptr);
    EXPECT_EQ(lookup.GetMDRecordCount(section), 0);
  }
}

TEST(ModelDataLookup, CursorRestartsForAnEarlierIndex) {
  CModelDataImage image = ImageBuilder().Sizes(12).Section(MD_SECTION_MEDIA_TYPE, 12, MD_MEDIA_TYPE_SIZE).Build();
  CModelDataLookup lookup(&image);
  for (WORD section : {WORD(MD_SECTION_MEDIA_SIZE), WORD(MD_SECTION_MEDIA_TYPE)}) {
    // Going back from 9 to 5, the cursor has passed the record and must start over; the repeated 5
    // and the step on to 11 follow from there. The miss at 12 must not keep index 0 from being
    // found.
    ASSERT_EQ(lookup.GetMDRecord(section, 9)->wIndex, 9);
    EXPECT_EQ(lookup.GetMDRecord(section, 5)->wIndex, 5);
    EXPECT_EQ(lookup.GetMDRecord(section, 5)->wIndex, 5);
    EXPECT_EQ(lookup.GetMDRecord(section, 11)->wIndex, 11);
    EXPECT_EQ(lookup.GetMDRecord(section, 12), nullptr);
    EXPECT_EQ(lookup.GetMDRecord(section, 0)->wIndex, 0);
  }
}

// Ten sizes of which the last three are the variants 288, 289 and 290.
TEST(ModelDataLookup, TrailingVariantsOfferTheLocalesOwn) {
  CModelDataImage image = ImageBuilder().Sizes(7).Size(7, 288).Size(8, 289).Size(9, 290).Build();
  struct Case {
    DWORD locale;
    int count;
    int codeAt7;  // -1: none
  };
  const Case cases[] = {
      {kEnglish, 7, -1},
      {kSpanishMexico, 8, 289},
      {kSpanishVenezuela, 8, 288},
      {kPortugueseBrazil, 8, 290},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    CModelDataLookup lookup(&image);
    lookup.SetLocale(c.locale);
    EXPECT_EQ(lookup.GetMDRecordCount(MD_SECTION_MEDIA_SIZE), c.count);
    for (WORD i = 0; i < 7; ++i) EXPECT_EQ(Code(lookup.GetMDRecord(MD_SECTION_MEDIA_SIZE, i)), i + 1);
    // Index 7 names the locale's variant wherever it lies in the image: for 2058 that is the
    // record at 8, for 1046 the one at 9.
    EXPECT_EQ(Code(lookup.GetMDRecord(MD_SECTION_MEDIA_SIZE, 7)), c.codeAt7);
    EXPECT_EQ(lookup.GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(c.count)), nullptr);
  }
}

// Sizes behind the variants move up by the number of hidden variants; each
// index up to the count names a distinct record.
TEST(ModelDataLookup, SizesBehindVariantsAreEachReachedOnce) {
  CModelDataImage image =
      ImageBuilder().Sizes(3).Size(3, 288).Size(4, 289).Size(5, 290).Size(6).Size(7).Build();
  struct Case {
    DWORD locale;
    std::vector<int> codes;  // by index up to the count
  };
  // Records 3 to 5 are the variants. English hides all three, so index 3 reaches record 6 with
  // code 7. Mexican Spanish hides two: index 3 is record 4 with code 289, and index 4 is record 6.
  const Case cases[] = {
      {kEnglish, {1, 2, 3, 7, 8}},
      {kSpanishMexico, {1, 2, 3, 289, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    CModelDataLookup lookup(&image);
    lookup.SetLocale(c.locale);
    ASSERT_EQ(lookup.GetMDRecordCount(MD_SECTION_MEDIA_SIZE), static_cast<INT>(c.codes.size()));
    for (size_t i = 0; i < c.codes.size(); ++i)
      EXPECT_EQ(Code(lookup.GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i))), c.codes[i]) << i;
    EXPECT_EQ(lookup.GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(c.codes.size())), nullptr);
  }
}

// A locale whose variant the model lacks is offered none: count and lookup agree.
TEST(ModelDataLookup, MissingLocaleVariantIsNotCounted) {
  CModelDataImage image = ImageBuilder().Sizes(2).Size(2, 288).Size(3, 290).Build();
  CModelDataLookup lookup(&image);
  lookup.SetLocale(kSpanishMexico);  // wants 289
  EXPECT_EQ(lookup.GetMDRecordCount(MD_SECTION_MEDIA_SIZE), 2);
  EXPECT_EQ(lookup.GetMDRecord(MD_SECTION_MEDIA_SIZE, 2), nullptr);
  // The same lookup is used again, so a count kept from the previous locale would show: 2 has to
  // become 3.
  lookup.SetLocale(kPortugueseBrazil);
  EXPECT_EQ(lookup.GetMDRecordCount(MD_SECTION_MEDIA_SIZE), 3);
  EXPECT_EQ(Code(lookup.GetMDRecord(MD_SECTION_MEDIA_SIZE, 2)), 290);
}

TEST(ModelDataLookup, LoadsOnFirstUseAndFollowsReloads) {
  CModelDataImage image;
  CModelDataLookup lookup(&image);
  int loads = 0;
  bool loadWorks = false;
  lookup.SetLoader([&] {
    ++loads;
    if (!loadWorks) return false;
    image = ImageBuilder().Sizes(2).Build();
    return true;
  });
  EXPECT_EQ(lookup.GetMDRecord(MD_SECTION_MEDIA_SIZE, 0), nullptr);
  EXPECT_EQ(lookup.GetMDRecordCount(MD_SECTION_MEDIA_SIZE), 0);
  // Both calls found no image and ran the loader: a failure is not remembered, so a later call can
  // still succeed.
  EXPECT_EQ(loads, 2);

  loadWorks = true;
  EXPECT_EQ(lookup.GetMDRecordCount(MD_SECTION_MEDIA_SIZE), 2);
  ASSERT_NE(lookup.GetMDRecord(MD_SECTION_MEDIA_SIZE, 1), nullptr);
  EXPECT_EQ(loads, 3);

  // A new image behind the same object: the cursor and counts are dropped.
  image = ImageBuilder().Sizes(4).Build();
  // The lookup is not told about the change and has to notice it by itself. The loader does not
  // run again, as an image is there.
  EXPECT_EQ(lookup.GetMDRecordCount(MD_SECTION_MEDIA_SIZE), 4);
  EXPECT_EQ(Code(lookup.GetMDRecord(MD_SECTION_MEDIA_SIZE, 3)), 4);
  EXPECT_EQ(loads, 3);
}

TEST(ModelDataLookup, DefaultMemoryValue) {
  CModelDataImage withList = ImageBuilder().Memory({256, 512}).Build();
  CModelDataImage emptyList = ImageBuilder().Memory({}).Build();
  CModelDataImage without = ImageBuilder().Build();
  // The first value of the list is the default. 0 stands alike for an empty list, a missing
  // section and a lookup without an image.
  EXPECT_EQ(CModelDataLookup(&withList).GetDefaultMemoryValue(), 256);
  EXPECT_EQ(CModelDataLookup(&emptyList).GetDefaultMemoryValue(), 0);
  EXPECT_EQ(CModelDataLookup(&without).GetDefaultMemoryValue(), 0);
  EXPECT_EQ(CModelDataLookup().GetDefaultMemoryValue(), 0);
}

}  // namespace
