/*
 * Checks how model data records are framed, joined into one block and found again. Test images are
 * made in two ways: AppendMDRecord and JoinMDRecords build them as a writer would, while Rec and
 * Cat lay out raw bytes, so that a length or tag can be wrong on purpose. The image takes the
 * records in order up to the first unsound one, and lookups by type and index see just the part
 * before it. The last two tests cover CPointerArray, which holds the records before they are
 * joined.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/image.h"
#include "framework/modeldata/pointer_array.h"
#include "framework/modeldata/record.h"

namespace {

using Bytes = std::vector<BYTE>;

// One record: framing written, data zero.
Bytes Rec(WORD section, WORD index, DWORD length, DWORD tag = MD_SIGNATURE) {
  // The length field keeps the value asked for, while the buffer has at least the 12 bytes of
  // framing. Rec(MD_SECTION_MAILBOX, 0, 0) thus gives 12 bytes whose length field says 0, as a
  // damaged-record case needs.
  Bytes b(length < 12 ? 12 : length, 0);
  ModelDataRecord h{section, index, length, tag};
  std::memcpy(b.data(), &h, sizeof(h));
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

CModelDataImage ImageOf(const Bytes& bytes) {
  CModelDataImage image;
  image.Assign(bytes.data(), static_cast<DWORD>(bytes.size()));
  return image;
}

TEST(ModelDataImage, BuiltRecordsFrameIntoAnIndexedImage) {
  CPointerArray<BYTE> records;
  // Each PDL adds 2 bytes to the fixed header: 438 + 2 * 3 = 444, the first term of the expected
  // size below.
  BYTE* header = AppendMDRecord(records, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE + 2 * 3);
  ASSERT_NE(header, nullptr);
  for (WORD i = 0; i < 3; ++i) ASSERT_NE(AppendMDRecord(records, MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE), nullptr);
  ASSERT_NE(AppendMDRecord(records, MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE), nullptr);
  ASSERT_NE(AppendMDRecord(records, MD_SECTION_MEMORY, 0, MD_VALUE_LIST_SIZE), nullptr);
  EXPECT_EQ(AppendMDRecord(records, MD_SECTION_MEMORY, 1, 11), nullptr);  // shorter than a header

  // 444 + 174 + 46 + 14 = 678 bytes: the refused append of 11 bytes has left no record behind.
  const DWORD expected = 444 + 3 * 58 + 46 + 14;
  EXPECT_EQ(GetMDRecordsSize(records), expected);
  CModelDataImage image;
  ASSERT_TRUE(JoinMDRecords(records, &image));
  ASSERT_EQ(image.GetSize(), expected);
  EXPECT_FALSE(image.IsDamaged());

  // The header with three PDLs says 444, and is the first record.
  const ModelDataRecord* h = image.GetFirst(MD_SECTION_HEADER);
  ASSERT_EQ(h, image.GetHead());
  EXPECT_EQ(h->dwLength, 444u);
  EXPECT_EQ(std::memcmp(&h->dwTag, "dMtJ", 4), 0);

  // Every type present is indexed at its record of index 0; the rest are null.
  for (UINT t = 0; t < MD_SECTION_TABLE_SIZE; ++t) {
    // The type numbers are written out, so a changed section constant fails the test.
    bool present = t == 1 || t == 3 || t == 5 || t == 15;
    EXPECT_EQ(image.GetFirst(t) != nullptr, present) << "type " << t;
    if (present) {
      EXPECT_EQ(image.GetFirst(t)->wSection, t);
    }
  }
  EXPECT_EQ(image.Count(MD_SECTION_MEDIA_SIZE), 3);
  EXPECT_EQ(image.Find(MD_SECTION_MEDIA_SIZE, 2)->wIndex, 2);
  // Records lie end to end without padding, so the third media size starts behind the header and
  // two sizes: 444 + 116 = 560.
  EXPECT_EQ(reinterpret_cast<const BYTE*>(image.Find(MD_SECTION_MEDIA_SIZE, 2)) - image.GetData(), 444 + 2 * 58);
  // An index past a section that another one follows walks on and misses.
  EXPECT_EQ(image.Find(MD_SECTION_MEDIA_SIZE, 3), nullptr);
  EXPECT_EQ(image.Find(9, 0), nullptr);
  EXPECT_EQ(image.Count(9), 0);
  EXPECT_EQ(image.Count(MD_SECTION_DRIVER_FONT), 0);
}

TEST(ModelDataImage, HeaderOnlyImageIsValid) {
  CModelDataImage image = ImageOf(Rec(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE));
  EXPECT_FALSE(image.IsDamaged());
  for (UINT t = 0; t < MD_SECTION_TABLE_SIZE; ++t) EXPECT_EQ(image.GetFirst(t) != nullptr, t == 1);
}

TEST(ModelDataImage, LaterIndexZeroRecordOverridesTableEntry) {
  Bytes bytes = Cat({Rec(MD_SECTION_HEADER, 0, 438), Rec(MD_SECTION_HEADER, 0, 438)});
  CModelDataImage image = ImageOf(bytes);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(image.GetFirst(MD_SECTION_HEADER)) - image.GetData(), 438);
}

TEST(ModelDataImage, TypesAboveTheTableAreFoundFromTheStart) {
  Bytes bytes = Cat({Rec(MD_SECTION_HEADER, 0, 438), Rec(40, 0, 16), Rec(40, 1, 16), Rec(MD_SECTION_MAILBOX, 0, 16)});
  CModelDataImage image = ImageOf(bytes);
  ASSERT_FALSE(image.IsDamaged());
  // Type 40 has no table entry, so GetFirst gives null although a record of index 0 exists; Find
  // and Count have to walk the records instead.
  EXPECT_EQ(image.GetFirst(40), nullptr);
  ASSERT_NE(image.Find(40, 1), nullptr);
  EXPECT_EQ(image.Count(40), 2);
}

// A second record that does not hold up: the image is damaged, only the
// header before it is reachable, and nothing reads past the image.
struct HostileCase {
  const char* name;
  Bytes second;
  bool sound;
  bool last = false;  // the bytes end the image
};

TEST(ModelDataImage, HostileRecordsEndTheSoundPart) {
  Bytes memoryTooLong = Rec(MD_SECTION_MEMORY, 0, 16);
  memoryTooLong[12] = 2;  // two values need 18 bytes
  Bytes memoryFits = Rec(MD_SECTION_MEMORY, 0, 18);
  memoryFits[12] = 2;
  Bytes commandsTooMany = Rec(MD_SECTION_PDL_COMMAND, 0, 20);
  commandsTooMany[16] = 1;  // one command needs 26 bytes
  const Bytes mailbox = Rec(MD_SECTION_MAILBOX, 0, 16);
  Bytes pastEnd = Rec(MD_SECTION_MAILBOX, 0, 16);
  // Byte 4 is the low byte of the little-endian length field, behind the 16-bit section and index.
  // The upper bytes stay 0, so the length reads 200.
  pastEnd[4] = 200;  // says 200 bytes, has 16

  const HostileCase cases[] = {
      {"length 0", Rec(MD_SECTION_MAILBOX, 0, 0), false},
      {"length below 12", Rec(MD_SECTION_MAILBOX, 0, 11), false},
      {"length past the end", pastEnd, false},
      {"wrong tag", Rec(MD_SECTION_MAILBOX, 0, 16, 0x4A744D65u), false},
      {"truncated header", Bytes(mailbox.begin(), mailbox.begin() + 7), false, true},
      {"below the section's layout", Rec(MD_SECTION_MEDIA_SIZE, 0, 57), false},
      {"paper source of 41 bytes", Rec(MD_SECTION_PAPER_SOURCE, 0, 41), false},
      {"paper source of 42 bytes", Rec(MD_SECTION_PAPER_SOURCE, 0, 42), true},
      {"paper source of 46 bytes", Rec(MD_SECTION_PAPER_SOURCE, 0, 46), true},
      {"value count past the record", memoryTooLong, false},
      {"value count within the record", memoryFits, true},
      {"command count past the record", commandsTooMany, false},
      {"unknown type of 12 bytes", Rec(30, 0, 12), true},
      {"model header below 438", Rec(MD_SECTION_HEADER, 1, 400), false},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = Cat({Rec(MD_SECTION_HEADER, 0, 438), c.second});
    // The record behind tells the cases apart: it is found when the second one is sound and must
    // stay out of reach when that is damaged, though it is intact itself. The 7-byte case goes
    // without it, as its bytes would otherwise fill up the cut header.
    if (!c.last) bytes = Cat({bytes, Rec(MD_SECTION_MAILBOX, 0, 16)});
    // Hand the image an exact-size block, so ASan sees any read past it.
    BYTE* block = static_cast<BYTE*>(std::malloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    CModelDataImage image;
    // The image keeps the block even when Attach returns false: the sound part is still read
    // below, and the test does not free the block.
    EXPECT_EQ(image.Attach(block, static_cast<DWORD>(bytes.size())), c.sound);
    EXPECT_EQ(image.IsDamaged(), !c.sound);
    if (c.sound) {
      EXPECT_NE(image.Find(MD_SECTION_MAILBOX, 0), nullptr);
      continue;
    }
    EXPECT_EQ(image.GetSoundSize(), 438u);
    EXPECT_NE(image.GetFirst(MD_SECTION_HEADER), nullptr);
    EXPECT_EQ(image.Next(image.GetHead()), nullptr);
    EXPECT_EQ(image.Find(MD_SECTION_MAILBOX, 0), nullptr);
    EXPECT_EQ(image.Count(MD_SECTION_MAILBOX), 0);
    for (UINT t = 2; t < MD_SECTION_TABLE_SIZE; ++t) EXPECT_EQ(image.GetFirst(t), nullptr);
  }
}

TEST(ModelDataImage, FieldReadsStayInsideTheRecord) {
  Bytes r = Rec(MD_SECTION_MAILBOX, 0, 16);
  r[14] = 0x34;
  r[15] = 0x12;
  const auto* rec = reinterpret_cast<const ModelDataRecord*>(r.data());
  EXPECT_EQ(ReadMDField<WORD>(rec, 14), 0x1234);
  EXPECT_EQ(ReadMDField<WORD>(rec, 15), 0);  // would end at 17
  // In 32 bits 0xFFFFFFFE + 4 wraps round to 2, so a bounds check by plain sum would let this
  // offset through.
  EXPECT_EQ(ReadMDField<DWORD>(rec, 0xFFFFFFFEu), 0u);
  EXPECT_EQ(ReadMDField<WORD>(nullptr, 0), 0);
}

TEST(ModelDataImage, DetachHandsOverTheBlock) {
  CModelDataImage image = ImageOf(Rec(MD_SECTION_HEADER, 0, 438));
  CModelDataImage moved(std::move(image));
  EXPECT_FALSE(image.IsLoaded());
  DWORD cb = 0;
  // Detach passes the block to the caller, who releases it with std::free; the image is left
  // unloaded and its table entry null.
  BYTE* block = moved.Detach(&cb);
  EXPECT_EQ(cb, 438u);
  EXPECT_FALSE(moved.IsLoaded());
  EXPECT_EQ(moved.GetFirst(MD_SECTION_HEADER), nullptr);
  std::free(block);
}

TEST(PointerArray, GrowsByFourCellsAndKeepsSizes) {
  CPointerArray<BYTE> a;
  ASSERT_NE(a.InsertAt(1, 28, -1, true, true), nullptr);
  EXPECT_EQ(a.GetCapacity(), 4);
  for (int i = 0; i < 3; ++i) a.InsertAt(1, 1, -1, true, true);
  EXPECT_EQ(a.GetCapacity(), 4);
  // Capacity counts cells, whatever the sizes of their elements: the first four fit in 4, and the
  // fifth makes it 8 although it holds no element.
  a.InsertAt(1, 0, -1, false, false);  // the fifth cell, empty
  EXPECT_EQ(a.GetCapacity(), 8);
  EXPECT_EQ(a.GetCount(), 5);
  EXPECT_EQ(a.GetElementSize(0), 28);
  EXPECT_EQ(a.GetElementSize(1), 1);  // a single-unit element
  EXPECT_EQ(a.GetElementSize(4), 0);  // an empty cell
  EXPECT_EQ(a.GetElementSize(5), 0);
  EXPECT_EQ(a.GetElementSize(-1), 0);
  a.RemoveAll();
  EXPECT_EQ(a.GetCount(), 0);
}

TEST(PointerArray, InsertsInPlaceAndZeroes) {
  CPointerArray<ULONGLONG> a;
  ULONGLONG* first = a.InsertAt(1, 3, -1, true, true);
  ULONGLONG* last = a.InsertAt(1, 2, 5, true, true);  // past the count: appended
  // Index 1 is where `last` sits by now. The two new cells take 1 and 2 and push it to 3; its
  // pointer stays the same, as the cells move and not the elements.
  ULONGLONG* mid = a.InsertAt(2, 4, 1, true, true);   // two cells before `last`
  ASSERT_TRUE(first && last && mid);
  EXPECT_EQ(a.GetCount(), 4);
  EXPECT_EQ(a.GetAt(0), first);
  EXPECT_EQ(a.GetAt(1), mid);
  EXPECT_EQ(a.GetAt(3), last);
  EXPECT_EQ(a.GetElementSize(2), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mid[i], 0u);
}

}  // namespace
