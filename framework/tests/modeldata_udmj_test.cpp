// The bundle converter: section-table files and model bundles made by the
// test writer, converted to MDX files that the model-data reader loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "framework/modeldata/file_replace.h"
#include "framework/modeldata/mdx_data.h"
#include "framework/modeldata/record.h"
#include "framework/modeldata/udmj_converter.h"
#include "platform/fs.h"
#include "platform/strings.h"
#include "udmj_writer.h"

namespace {

using udmjtest::Bytes;
using udmjtest::Get16;
using udmjtest::Get32;
using udmjtest::Put16;
using udmjtest::Put32;

// File names are appended straight to this string, so it has to end in a path separator.
std::u16string Folder() { return udmjtest::TempFile(u""); }

// ASSERT returns from this helper only: a failed write marks the test as failed, but the caller
// goes on. It also needs the helper to return void.
void Write(const std::u16string& path, const Bytes& bytes) {
  ASSERT_TRUE(WriteFileReplacing(path.c_str(), {{bytes.data(), bytes.size()}}));
}
void WriteText(const std::u16string& path, const std::string& text) {
  ASSERT_TRUE(WriteFileReplacing(path.c_str(), {{text.data(), text.size()}}));
}
// A file that cannot be opened reads as empty, so the callers notice it by size or content.
Bytes Read(const std::u16string& path) {
  std::ifstream in(zv::fs::ToHostPath(path), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
bool Exists(const std::u16string& path) { return std::filesystem::exists(zv::fs::ToHostPath(path)); }

// The records of an MDX file, by section and index.
struct Records {
  // Offset of the first record: 16 bytes of file header, with a 32-byte language block in front if
  // the file has one, so 16 or 48.
  size_t start = 0;
  std::map<std::pair<uint16_t, uint16_t>, Bytes> byKey;
  // Number of records in each section. Two records with the same section and index share one entry
  // in byKey, where the later one wins, but both are counted here.
  std::map<uint16_t, int> counts;
  explicit Records(const Bytes& file) {
    start = file.size() >= 5 && std::memcmp(file.data(), "*Lang", 5) == 0 ? 48 : 16;
    // A record opens with 12 bytes, which hold the section at 0, the index at 2 and the length at
    // 4, and the walk moves on by that length. A length below 12 or past the end of the file stops
    // it; a length of 0 would otherwise loop forever.
    for (size_t at = start; at + 12 <= file.size();) {
      const uint32_t len = Get32(file, at + 4);
      if (len < 12 || at + len > file.size()) break;
      const uint16_t section = Get16(file, at);
      byKey[{section, Get16(file, at + 2)}] = Bytes(file.begin() + at, file.begin() + at + len);
      ++counts[section];
      at += len;
    }
  }
  // The lookup adds an empty entry for an absent record, so the method cannot be const. Where a
  // record may be absent, check that the result is not empty before reading bytes from it.
  const Bytes& At(uint16_t section, uint16_t index) { return byKey[{section, index}]; }
};

// The offset is in bytes. Reading stops at a zero unit or at the last whole unit of the record, so
// a name without a terminator cannot run past it.
std::u16string Utf16At(const Bytes& r, size_t at) {
  std::u16string s;
  for (; at + 2 <= r.size() && Get16(r, at); at += 2) s += static_cast<char16_t>(Get16(r, at));
  return s;
}

// A model that fills every section: two PDLs (ids 5 and 7), three media
// sizes, two device options and every optional table.
struct Fixture {
  // Add returns an item's index within its table, and the lists in model name items by that index.
  // A test can add items or edit lists after construction, but the files see it only if Build and
  // Bundle run afterwards.
  udmjtest::SectionFile tables;
  udmjtest::Model model{"ZV TEST 4000", {}};

  // With version 999 the entry codes come from table 8; the tests that pass 1000 get them from the
  // mask lists 254 and 255. languageBits picks the language line at the start of the output. In
  // word192, bit 20 adds the media sizes for each PDL and bit 30 changes where record word 250
  // comes from.
  explicit Fixture(uint16_t version = 999, uint32_t languageBits = 1, uint32_t word192 = 0) {
    Bytes header = udmjtest::HeaderItem(languageBits, version, {5, 7}, word192);
    // Sets more bits than may arrive, so that a lost mask shows: 0xF8000001 must come out as
    // 0x08000001.
    Put32(header, 184, 0xF0000001u | (1u << 27));  // bits 28-31 are dropped
    Put32(header, 188, 5u << 9);                   // value of record 250 without bit 30
    Put32(header, 208, 0xFFFFFFFFu);               // bits 27 and 29 are dropped
    header[212] = 0xFF;                            // bit 0 only
    Put16(header, 244, 0x4444);
    Put16(header, 4, 0x1234);  // record 12
    // This moves the model's own header to index 1, so taking the first item instead of the listed
    // one would be noticed.
    tables.Add(1, Sized(432));  // item 0: another model's header
    const uint32_t h = tables.Add(1, header);

    std::vector<uint32_t> options;
    for (uint16_t k = 0; k < 2; ++k) {
      Bytes o = udmjtest::Sized(16);
      Put16(o, 0, static_cast<uint16_t>(100 + k));  // description
      Put16(o, 2, static_cast<uint16_t>(200 + k));  // string
      Put16(o, 4, 3);                               // path
      // Bit 0 makes it an input option and bit 1 an output option. Option 0 is therefore an input
      // and option 1 an output, which the entry-code tests build on.
      o[6] = static_cast<uint8_t>(k + 1);           // attributes
      Put32(o, 8, 0xC0u + k);                       // conflicts
      Put32(o, 12, 0xD0u + k);                      // requirements
      options.push_back(tables.Add(2, o));
    }

    std::vector<uint32_t> sizes;
    for (uint16_t k = 0; k < 3; ++k) {
      // Each size gets two sub-items, one for each PDL. Their paper codes differ, 10 to 12 in the
      // first and 90 to 92 in the second, which shows the sub-item a record was made from.
      Bytes sub = udmjtest::Sized(20);
      Put16(sub, 2, static_cast<uint16_t>(10 + k));  // paper code
      Put16(sub, 4, 11);                             // left offset, portrait
      const uint32_t s0 = tables.AddSubItem(sub);
      Put16(sub, 2, static_cast<uint16_t>(90 + k));
      const uint32_t s1 = tables.AddSubItem(sub);
      Bytes m = udmjtest::MediaSizeItem(static_cast<uint16_t>(300 + k), {s0, s1});
      // Stored as tenths of what the reader returns: 2102 is read back as 210.2.
      Put16(m, 10, static_cast<uint16_t>(2100 + k));  // width
      Put16(m, 12, 2970);                            // length
      // The two bits end up in separate bytes of the record, 44 and 45.
      m[14] = 3;                                     // staple and duplex
      sizes.push_back(tables.Add(3, m));
    }

    Bytes type = udmjtest::Sized(10);
    Put16(type, 0, 400);
    Put16(type, 2, 41);
    Put16(type, 8, 6);
    const uint32_t t0 = tables.Add(4, type);
    Put16(type, 2, 42);
    const uint32_t t1 = tables.Add(4, type);

    Bytes source = udmjtest::Sized(40);
    Put16(source, 0, 500);
    Put16(source, 2, 15);
    // One bit for each item: 0x7 covers the three sizes and, below, 0x3 the two types.
    Put32(source, 8, 0x7);     // media sizes
    Put32(source, 16, 0x3);    // media types
    Put16(source, 24, 4320);   // largest length
    Put16(source, 28, 3000);   // largest width
    const uint32_t p0 = tables.Add(5, source);

    Bytes bin = udmjtest::Sized(12);
    Put16(bin, 0, 600);
    Put16(bin, 2, 1);
    Put16(bin, 4, 1);  // finisher 1
    Put16(bin, 6, 2);  // face up
    const uint32_t b0 = tables.Add(6, bin);
    Put16(bin, 4, 0);
    Put16(bin, 10, 1);  // mail box
    const uint32_t b1 = tables.Add(6, bin);

    Bytes finisher = udmjtest::Sized(28);
    // A blank finisher takes index 0, so that the 1 in the first bin means the finisher with
    // staples and offsets.
    const uint32_t f0 = tables.Add(16, finisher);
    finisher[1] = 1;   // staples
    finisher[6] = 1;   // offsets
    Put16(finisher, 8, 1);  // direction
    const uint32_t f1 = tables.Add(16, finisher);

    Bytes resolution = udmjtest::Sized(18);
    Put16(resolution, 2, 600);
    Put16(resolution, 4, 600);
    resolution[16] = 3;
    const uint32_t r0 = tables.Add(7, resolution);

    // Gives entry code 1 the output mask 0x2, which enables the second bin only.
    Bytes entry = udmjtest::Sized(12);
    Put32(entry, 0, 1);
    Put32(entry, 8, 0x2);
    const uint32_t e0 = tables.Add(8, entry);

    Bytes quality = udmjtest::Sized(34);
    Put16(quality, 0, 5);
    Put16(quality, 2, 10);  // ten kinds: eight slots are kept
    for (uint16_t k = 0; k < 8; ++k) Put16(quality, 4 + 2 * k, static_cast<uint16_t>(20 + k));
    // Offset 20 comes right after eight slots (4 + 8 * 2), just where a ninth would lie. Its own
    // value tells the two apart.
    Put16(quality, 20, 0x5151);
    const uint32_t q0 = tables.Add(19, quality);

    Bytes memory = udmjtest::Sized(2);
    Put16(memory, 0, 3);
    Put16(memory, 2, 64);
    Put16(memory, 4, 128);
    Put16(memory, 6, 256);
    const uint32_t m0 = tables.Add(15, memory);
    Put16(memory, 0, 1);
    // Cuts the item to the count 1 and the single value 64.
    memory.resize(4);
    const uint32_t d0 = tables.Add(22, memory);

    Bytes mailbox = udmjtest::Sized(4);
    Put16(mailbox, 0, 700);
    Put16(mailbox, 2, 1);
    const uint32_t x0 = tables.Add(17, mailbox);
    // Filled with 0x18 to the end, so the last byte, at 12 + 57 = 69 in the record, shows that the
    // whole item was copied.
    Bytes x18 = udmjtest::Sized(58, 0x18);
    const uint32_t y0 = tables.Add(18, x18);

    const uint32_t s0 = tables.Add(10, udmjtest::StringTableItem(77, {{1, u"Plain"}, {2, u"Recycled"}}));
    const uint32_t n0 = tables.Add(11, udmjtest::FontTableItem({{9, u"Mono"}}));
    Bytes language = udmjtest::Sized(66);
    for (size_t k = 0; k < 3; ++k) Put16(language, 2 * k, u"PCL"[k]);
    Put16(language, 64, 0x0409);
    const uint32_t l0 = tables.Add(20, language);

    Bytes binary = udmjtest::Sized(20);
    Put32(binary, 0, 0xB1);
    // Length of the data behind the 20-byte head, here the bytes 1 to 6.
    Put32(binary, 16, 6);
    for (uint8_t k = 1; k <= 6; ++k) binary.push_back(k);
    const uint32_t y1 = tables.Add(12, binary);

    // The first command carries the number 42 and the second a string; the empty text marks the
    // first as a number.
    const uint32_t c0 = tables.Add(13, udmjtest::PdlCommandItem(5, 2, {{1, 42, ""}, {2, 0, "\x1b%-12345X"}}));
    Bytes order = udmjtest::Sized(4);
    Put16(order, 0, 2);
    Put16(order, 4, 13);
    Put16(order, 6, 14);
    const uint32_t o0 = tables.Add(14, order);

    // The order of these calls matters: tests edit lists[0], the header, and lists[1], the device
    // options, by position.
    model.List(1, {h}).List(2, options).List(8, {e0}).List(3, sizes).List(18, {y0}).List(4, {t0, t1});
    model.List(5, {p0}).List(6, {b0, b1}).List(7, {r0}).List(19, {q0}).List(15, {m0}).List(22, {d0});
    model.List(16, {f0, f1}).List(17, {x0}).List(10, {s0}).List(11, {n0}).List(20, {l0}).List(12, {y1});
    model.List(13, {c0}).List(14, {o0});
  }
  static Bytes Sized(size_t n) { return udmjtest::Sized(n); }
};

// Holds the paths of the two inputs and the output. The tests share these names, so a test that
// converts has to write its own inputs first.
class UdmjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = Folder();
    sectionPath = folder + u"ZVUPD.MDU";
    bundlePath = folder + u"ZVUPD.BIN";
    target = folder + u"ZVTEST.MDX";
    // Without this, a conversion that wrote nothing could pass on the output of an earlier test.
    std::filesystem::remove(zv::fs::ToHostPath(target));
  }
  // The fixture's model goes first in the bundle and the others follow. The bytes are made here,
  // so changes to f must come before this call.
  void Put(const Fixture& f, std::vector<udmjtest::Model> others = {}) {
    Write(sectionPath, f.tables.Build());
    others.insert(others.begin(), f.model);
    Write(bundlePath, udmjtest::Bundle(others));
  }
  // Makes a new converter each time, so nothing that an earlier one has read is used again.
  DWORD Convert(const char* name = "ZV TEST 4000") {
    CUdmjConverter converter(sectionPath.c_str(), bundlePath.c_str());
    return converter.Convert(name, target.c_str());
  }
  std::u16string folder, sectionPath, bundlePath, target;
};

TEST_F(UdmjTest, ConvertedModelLoadsWithItsRecords) {
  Fixture f;
  // This model has no lists at all, so a conversion that picked it by mistake would fail.
  udmjtest::Model other{"ZV OTHER", {}};
  Put(f, {other});
  ASSERT_EQ(Convert(), UDMJ_OK);
  const Bytes file = Read(target);
  ASSERT_GE(file.size(), 48u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 21), "*LanguageLevel: \"2\"\r\n");
  Records rec(file);
  EXPECT_EQ(rec.start, 48u);

  // Model header fields.
  const Bytes& h = rec.At(MD_SECTION_HEADER, 0);
  // 438 fixed bytes and 2 for each of the two PDL ids, which stand at 438 and 440.
  ASSERT_EQ(h.size(), 438u + 4);
  EXPECT_EQ(Get16(h, 12), 0x1234);
  EXPECT_EQ(Get16(h, 174), 2);
  EXPECT_EQ(Get32(h, 190), 0x00000001u | (1u << 27));
  EXPECT_EQ(Get32(h, 214), ~((1u << 27) | (1u << 29)));
  EXPECT_EQ(h[218], 1);
  EXPECT_EQ(Get16(h, 250), 5) << "bits 9 to 12 of word 188 without bit 30 of word 192";
  EXPECT_EQ(Get16(h, 438), 5);
  EXPECT_EQ(Get16(h, 440), 7);

  CMDXData mdx;
  // Set before the load: the output-bin mask and the enabled bins checked below belong to entry
  // code 1.
  mdx.SetEntryCode(1);
  ASSERT_TRUE(mdx.LoadFileW(target.c_str()));
  ASSERT_NE(mdx.GetMDBase(), nullptr);

  DeviceOptionEntry options[2] = {};
  ASSERT_EQ(mdx.GetDeviceOptionTable(options), 2);
  EXPECT_EQ(options[1].dwDescriptionId, 101u);
  EXPECT_EQ(options[1].dwStringId, 201u);
  EXPECT_EQ(options[1].dwPath, 3u);
  EXPECT_EQ(options[1].dwConflicts, 0xC1u);
  EXPECT_EQ(options[1].dwRequirements, 0xD1u);

  MediaSizeEntryEx sizes[3] = {};
  ASSERT_EQ(mdx.GetMediaSizeTableExt(sizes), 3);
  EXPECT_EQ(sizes[2].dwPaperCode, 12u) << "from the first sub-item";
  EXPECT_EQ(sizes[2].dwStringId, 302u);
  EXPECT_FLOAT_EQ(sizes[2].fWidth, 210.2f);
  EXPECT_FLOAT_EQ(sizes[2].fLength, 297.0f);
  const Bytes& size0 = rec.At(MD_SECTION_MEDIA_SIZE, 0);
  EXPECT_EQ(Get16(size0, 28), 11);
  EXPECT_EQ(size0[44], 1);
  EXPECT_EQ(size0[45], 1);
  EXPECT_EQ(rec.counts[MD_SECTION_MEDIA_SIZE_PDL], 0) << "no per-PDL sizes without bit 20";

  EXPECT_NE(mdx.FindMediaType(42), nullptr);
  EXPECT_EQ(mdx.GetMediaTypeCount(), 2);
  PaperSourceEntry source = {};
  ASSERT_EQ(mdx.GetPaperSourceTable(&source), 1);
  EXPECT_EQ(source.dwValueId, 15u);
  EXPECT_EQ(source.qwMediaSizes, 0x7u);
  EXPECT_EQ(source.dwMediaTypes, 0x3u);
  EXPECT_EQ(mdx.GetMaxFeedLength(), 4320);
  EXPECT_EQ(mdx.GetMaxFeedWidth(), 3000);

  OutputBinEntry bins[2] = {};
  ASSERT_EQ(mdx.GetOutputBinTable(bins), 2);
  // Both bins carry the face-up value, but only the second is expected with the flag. The first
  // names finisher 1, and that finisher's direction counts instead.
  EXPECT_EQ(bins[0].dwFlags, static_cast<DWORD>(OUTPUT_BIN_STAPLE | OUTPUT_BIN_OFFSET)) << "finisher 1, direction 1";
  EXPECT_EQ(bins[1].dwFlags, static_cast<DWORD>(OUTPUT_BIN_MAILBOX | OUTPUT_BIN_FACE_UP));
  EXPECT_EQ(mdx.GetOutputBinMask(), 0x2u) << "entry code 1 from table 8";
  // In the mask 0x2 bit 0 is clear and bit 1 set, so the first bin is off and the second on.
  EXPECT_EQ(bins[0].dwEnabled, 0u);
  EXPECT_EQ(bins[1].dwEnabled, 1u);

  EXPECT_EQ(mdx.GetResolutionCount(), 1);
  ASSERT_EQ(mdx.GetMemoryCount(), 3);
  const BYTE* mem = mdx.GetMemoryList();
  // The second of the values 64, 128 and 256, low byte first. The list returned starts behind the
  // count.
  EXPECT_EQ(mem[2] | (mem[3] << 8), 128);
  EXPECT_EQ(mdx.GetRamDiskCount(), 1);
  // 27 sits in the eighth slot, the last one kept. The default, 20, comes from the first slot.
  EXPECT_TRUE(mdx.FindPdlQuality(5, 27));
  EXPECT_EQ(mdx.GetDefaultPdlQuality(5), 20);
  const Bytes& q = rec.At(MD_SECTION_PDL_QUALITY, 0);
  // The count stays at the 10 of the item although eight slots are kept, so it cannot be used as
  // the number of slots to read.
  EXPECT_EQ(Get16(q, 14), 10);
  EXPECT_EQ(Get16(q, 30), 27) << "the eighth slot";
  EXPECT_EQ(Get16(q, 32), 0x5151) << "item 20 lands at 32, not in a ninth slot";

  // Sections the reader does not file.
  EXPECT_EQ(rec.At(MD_SECTION_MAILBOX, 0).size(), 16u);
  EXPECT_EQ(rec.At(MD_SECTION_UDMJ_18, 0)[69], 0x18);
  const Bytes& strings = rec.At(MD_SECTION_STRING_TABLE, 0);
  EXPECT_EQ(Get16(strings, 12), 77);
  EXPECT_EQ(Get16(strings, 14), 2);
  // The entries start at 16 and take 6 bytes, an id and a 4-byte offset from the start of the
  // record. The second id is therefore at 22 and its offset at 24.
  EXPECT_EQ(Get16(strings, 22), 2);
  EXPECT_EQ(Utf16At(strings, Get32(strings, 24)), u"Recycled");
  const Bytes& fonts = rec.At(MD_SECTION_DRIVER_FONT, 0);
  EXPECT_EQ(Get16(fonts, 12), 1);
  EXPECT_EQ(Get16(fonts, 14), 9);
  EXPECT_EQ(Utf16At(fonts, Get32(fonts, 16)), u"Mono");
  const Bytes& language = rec.At(MD_SECTION_LANGUAGE, 0);
  EXPECT_EQ(Utf16At(language, 12), u"PCL");
  EXPECT_EQ(Get16(language, 76), 0x0409);
  const Bytes& binary = rec.At(MD_SECTION_BINARY_TABLE, 0);
  // The six data bytes start at 30 and are padded to a multiple of 4, which makes 8.
  EXPECT_EQ(binary.size(), 30u + 8);
  EXPECT_EQ(Get32(binary, 12), 0xB1u);
  EXPECT_EQ(Get32(binary, 26), 6u);
  EXPECT_EQ(binary[35], 6);
  const Bytes& commands = rec.At(MD_SECTION_PDL_COMMAND, 0);
  EXPECT_EQ(commands.size() % 4, 0u);
  EXPECT_EQ(Get16(commands, 12), 5);
  EXPECT_EQ(Get16(commands, 16), 2);
  // The commands start at 18, each with a 4-byte code and a 4-byte value, so the two values are at
  // 22 and 30.
  EXPECT_EQ(Get32(commands, 22), 42u);
  const uint32_t value = Get32(commands, 30);
  // The top bit marks the value as the offset of a string from the start of the record. This has
  // to be an ASSERT, since the next line reads at that offset.
  ASSERT_TRUE(value & 0x80000000u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(commands.data()) + (value & 0x7FFFFFFF)), "\x1b%-12345X");
  const Bytes& order = rec.At(MD_SECTION_COMMAND_ORDER, 0);
  // 12 bytes of header, 2 of count and 2 for each of the two entries.
  EXPECT_EQ(order.size(), 18u);
  EXPECT_EQ(Get16(order, 16), 14);
}

TEST_F(UdmjTest, ResultCodesLeaveAnExistingFileAlone) {
  struct Case {
    const char* what;
    // Gets the fixture and the bytes already made from it. A case either patches the bytes or
    // edits the fixture and builds them again; editing the fixture alone would not reach the
    // files.
    std::function<void(Fixture&, Bytes& tables, Bytes& bundle)> change;
    const char* model;
    bool noTarget;
    DWORD expected;
  };
  // "ZV TEST 400X" finds "ZV TEST 4000" because a match needs only the first eleven characters.
  // The two tag cases show that neither input starts with the plain letters UDMJ.
  const std::vector<Case> cases = {
      {"no model name", nullptr, "", false, UDMJ_NO_MODEL_NAME},
      {"no target path", nullptr, "ZV TEST 4000", true, UDMJ_NO_TARGET_PATH},
      {"model missing", nullptr, "ZV NONE", false, UDMJ_NO_SUCH_MODEL},
      {"only the twelfth character differs", nullptr, "ZV TEST 400X", false, UDMJ_OK},
      {"tables refused: tag spelled out", [](Fixture&, Bytes& t, Bytes&) { std::memcpy(t.data(), "UDMJ", 4); },
       "ZV TEST 4000", false, UDMJ_BAD_SECTION_FILE},
      {"tables cut inside the directory", [](Fixture&, Bytes& t, Bytes&) { t.resize(20); }, "ZV TEST 4000", false,
       UDMJ_BAD_SECTION_FILE},
      {"bundle refused: tag spelled out", [](Fixture&, Bytes&, Bytes& b) { std::memcpy(b.data(), "UDMJ", 4); },
       "ZV TEST 4000", false, UDMJ_BAD_BUNDLE},
      {"bundle without models", [](Fixture&, Bytes&, Bytes& b) { Put32(b, 4, 0); }, "ZV TEST 4000", false,
       UDMJ_BAD_BUNDLE},
      {"bundle entry of size 0", [](Fixture&, Bytes&, Bytes& b) { Put32(b, 8 + 12, 0); }, "ZV TEST 4000", false,
       UDMJ_BAD_BUNDLE},
      {"no device-option list",
       [](Fixture& f, Bytes& t, Bytes& b) {
         // lists[1] holds the device options. A model cannot be converted without them, whereas it
         // may lack the mail-box list.
         f.model.lists.erase(f.model.lists.begin() + 1);
         b = udmjtest::Bundle({f.model});
         (void)t;
       },
       "ZV TEST 4000", false, UDMJ_SECTION_FAILED},
      {"media size leaving its table",
       [](Fixture& f, Bytes& t, Bytes&) {
         // Table 3 holds the media sizes. The bytes in t were made before the override, so they
         // are built again.
         f.tables.Override(3, 2, 20);
         t = f.tables.Build();
       },
       "ZV TEST 4000", false, UDMJ_SECTION_FAILED},
      {"header item missing",
       [](Fixture& f, Bytes&, Bytes& b) {
         // Table 1 has only the items 0 and 1, so index 7 names nothing.
         f.model.lists[0].second = {7};
         b = udmjtest::Bundle({f.model});
       },
       "ZV TEST 4000", false, UDMJ_SECTION_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case keeps one case's edits out of the next.
    Fixture f;
    Bytes tables = f.tables.Build();
    Bytes bundle = udmjtest::Bundle({f.model});
    if (c.change) c.change(f, tables, bundle);
    Write(sectionPath, tables);
    Write(bundlePath, bundle);
    // With old content in place, a converter that emptied its target before failing would be
    // caught.
    WriteText(target, "old model data");
    CUdmjConverter converter(sectionPath.c_str(), bundlePath.c_str());
    EXPECT_EQ(converter.Convert(c.model, c.noTarget ? nullptr : target.c_str()), c.expected);
    if (c.expected != UDMJ_OK) {
      const Bytes after = Read(target);
      EXPECT_EQ(std::string(after.begin(), after.end()), "old model data");
    }
  }

  // Missing files.
  Fixture f;
  Put(f);
  WriteText(target, "old model data");
  // Only one input is wrong at a time, so each code has a single cause.
  CUdmjConverter noTables((folder + u"NONE.MDU").c_str(), bundlePath.c_str());
  EXPECT_EQ(noTables.Convert("ZV TEST 4000", target.c_str()), UDMJ_BAD_SECTION_FILE);
  CUdmjConverter noBundle(sectionPath.c_str(), (folder + u"NONE.BIN").c_str());
  EXPECT_EQ(noBundle.Convert("ZV TEST 4000", target.c_str()), UDMJ_BAD_BUNDLE);
  CUdmjConverter converter(sectionPath.c_str(), bundlePath.c_str());
  // Both inputs are good here, so the failure comes from writing into a folder that does not
  // exist.
  EXPECT_EQ(converter.Convert("ZV TEST 4000", (folder + u"NO FOLDER\\X.MDX").c_str()), UDMJ_CANNOT_WRITE);
  const Bytes after = Read(target);
  EXPECT_EQ(std::string(after.begin(), after.end()), "old model data");
}

TEST_F(UdmjTest, EntryCodesFromMaskTables) {
  // Version 1000: three device options with attributes 1, 2 and 3.
  Fixture f(1000);
  // The fixture's options are an input and an output; this third one, with attributes 3, is both.
  // The inputs are then options 0 and 2, the outputs options 1 and 2.
  Bytes option = udmjtest::Sized(16);
  option[6] = 3;
  f.model.lists[1].second.push_back(f.tables.Add(2, option));
  std::vector<uint32_t> in, out;
  // Two inputs combine in four ways, and so do two outputs, hence four masks in each list. The
  // last digit of a mask is its position in the list.
  for (uint32_t k = 0; k < 4; ++k) {
    Bytes mask = udmjtest::Sized(4);
    Put32(mask, 0, 0x100u + k);
    in.push_back(f.tables.Add(254, mask));
    Put32(mask, 0, 0x200u + k);
    out.push_back(f.tables.Add(255, mask));
  }
  f.model.List(254, in).List(255, out);
  Put(f);
  ASSERT_EQ(Convert(), UDMJ_OK);
  Records rec(Read(target));
  // One record for each combination of the three options, 2 * 2 * 2.
  ASSERT_EQ(rec.counts[MD_SECTION_ENTRY_CODE], 8);
  // Code 5 is binary 101. Among the inputs option 0 counts 1 and option 2 counts 2, which gives
  // position 3. Among the outputs option 2 comes second and counts 2, which gives position 2.
  const Bytes& r5 = rec.At(MD_SECTION_ENTRY_CODE, 5);  // options 0 and 2
  EXPECT_EQ(Get32(r5, 12), 5u);
  EXPECT_EQ(Get32(r5, 16), 0x103u) << "input index 1 + 2";
  EXPECT_EQ(Get32(r5, 20), 0x202u) << "output index 0 + 2";
  const Bytes& r7 = rec.At(MD_SECTION_ENTRY_CODE, 7);
  EXPECT_EQ(Get32(r7, 16), 0x103u);
  EXPECT_EQ(Get32(r7, 20), 0x203u);

  CMDXData mdx;
  // Code 6 is binary 110, options 1 and 2. Both are outputs, so the output position is 1 + 2 = 3
  // and the mask 0x203.
  mdx.SetEntryCode(6);
  ASSERT_TRUE(mdx.LoadFileW(target.c_str()));
  EXPECT_EQ(mdx.GetOutputBinMask(), 0x203u);
}

TEST_F(UdmjTest, EntryCodeIndexPastTheMaskListReadsZero) {
  // Ten input options: input indexes up to 1023, past the 512 masks.
  Fixture f(1000);
  // Emptied first, so that the list holds exactly the ten inputs added below.
  f.model.lists[1].second.clear();
  Bytes option = udmjtest::Sized(16);
  option[6] = 1;
  for (int k = 0; k < 10; ++k) f.model.lists[1].second.push_back(f.tables.Add(2, option));
  std::vector<uint32_t> in;
  Bytes mask = udmjtest::Sized(4);
  Put32(mask, 0, 0xAA);
  const uint32_t m = f.tables.Add(254, mask);
  // One item listed 600 times makes the list longer than the limit without 600 table items. Were
  // position 512 kept, its record would hold 0xAA too.
  in.assign(600, m);  // positions from 512 on are not kept
  f.model.List(254, in);
  Put(f);
  ASSERT_EQ(Convert(), UDMJ_OK);
  Records rec(Read(target));
  // Ten options give 1024 combinations. All of them are inputs, so the code and the input position
  // are the same number.
  ASSERT_EQ(rec.counts[MD_SECTION_ENTRY_CODE], 1024);
  EXPECT_EQ(Get32(rec.At(MD_SECTION_ENTRY_CODE, 511), 16), 0xAAu);
  EXPECT_EQ(Get32(rec.At(MD_SECTION_ENTRY_CODE, 512), 16), 0u);
  EXPECT_EQ(Get32(rec.At(MD_SECTION_ENTRY_CODE, 1023), 16), 0u);
}

TEST_F(UdmjTest, TooManyEntryCodesFail) {
  Fixture f(1000);
  // The same option 21 times would call for 2,097,152 entry codes, and the conversion gives up
  // instead.
  f.model.lists[1].second.assign(21, f.model.lists[1].second[0]);
  Bytes mask = udmjtest::Sized(4);
  f.model.List(254, {f.tables.Add(254, mask)});
  Put(f);
  WriteText(target, "old");
  EXPECT_EQ(Convert(), UDMJ_SECTION_FAILED);
  // Three bytes are the "old" written above, so the failure left the target alone.
  EXPECT_EQ(Read(target).size(), 3u);
}

TEST_F(UdmjTest, LanguageLines) {
  struct Case {
    uint32_t bits;
    const char* line;  // nullptr: none
  };
  // Bit 0 asks for level 2 and bit 1 for level 3. With both set, level 3 alone is written.
  for (const Case& c : {Case{0, nullptr}, Case{1, "2"}, Case{2, "3"}, Case{3, "3"}}) {
    SCOPED_TRACE(c.bits);
    Fixture f(999, c.bits);
    Put(f);
    ASSERT_EQ(Convert(), UDMJ_OK);
    const Bytes file = Read(target);
    Records rec(file);
    if (!c.line) {
      // Without a language line the file begins with its 16-byte header, and the first record
      // follows at once.
      EXPECT_EQ(rec.start, 16u);
      EXPECT_EQ(Get16(file, 16), MD_SECTION_HEADER);
    } else {
      EXPECT_EQ(rec.start, 48u);
      // The line takes 21 bytes and zeros fill it up to 32. They are added by count, because a
      // literal would end at its first zero.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 32),
                std::string("*LanguageLevel: \"") + c.line + "\"\r\n" + std::string(11, '\0'));
      EXPECT_EQ(Get32(file, 32), 0u);
      EXPECT_EQ(Get16(file, 48), MD_SECTION_HEADER) << "one line only";
    }
    CMDXData mdx;
    EXPECT_TRUE(mdx.LoadFileW(target.c_str()));
    EXPECT_NE(mdx.GetMDBase(), nullptr);
  }
}

TEST_F(UdmjTest, PerPdlMediaSizesAndWord250) {
  // Bit 20 asks for a media-size record for each PDL. Bit 30 makes record word 250 take 0x4444
  // from the header item instead of the 5 in bits 9 to 12.
  Fixture f(999, 1, (1u << 20) | (1u << 30));
  Put(f);
  ASSERT_EQ(Convert(), UDMJ_OK);
  Records rec(Read(target));
  EXPECT_EQ(Get16(rec.At(MD_SECTION_HEADER, 0), 250), 0x4444);
  // Three sizes times two PDLs. The index is the size times the number of PDLs plus the PDL
  // position, so the last one is 5.
  ASSERT_EQ(rec.counts[MD_SECTION_MEDIA_SIZE_PDL], 6);
  const Bytes& r = rec.At(MD_SECTION_MEDIA_SIZE_PDL, 2 * 2 + 1);  // size 2, PDL position 1
  EXPECT_EQ(r.size(), 32u);
  EXPECT_EQ(Get16(r, 12), 7);
  EXPECT_EQ(Get16(r, 14), 92) << "the size's second sub-item";
  EXPECT_EQ(Get16(r, 16), 11);
}

TEST_F(UdmjTest, OneConverterReadsTheBundleEntryOnce) {
  Fixture f;
  Put(f);
  CUdmjConverter converter(sectionPath.c_str(), bundlePath.c_str());
  EXPECT_EQ(converter.Convert("ZV TEST 4000", target.c_str()), UDMJ_OK);
  const Bytes first = Read(target);
  EXPECT_EQ(converter.Convert("ZV TEST 4000", target.c_str()), UDMJ_OK);
  // The second conversion works from the bundle entry that the first one read.
  EXPECT_EQ(converter.GetBlobReads(), 1);
  EXPECT_EQ(Read(target), first) << "the records are not doubled";
  // The fixture puts items into 20 different tables.
  EXPECT_EQ(converter.GetTableCount(), 20u);
  // Table 4 holds two media types, items 0 and 1, so item 2 below reads as 0 bytes. An unknown
  // table gives 0 as well.
  EXPECT_EQ(converter.GetDirectoryValue(4, 1), 2u);
  EXPECT_EQ(converter.GetDirectoryValue(99, 1), 0u);
  EXPECT_EQ(converter.ReadTableItem(4, 2, nullptr, 0), 0u);
  BYTE item[10] = {};
  EXPECT_EQ(converter.ReadTableItem(4, 1, item, sizeof(item)), 10u);
  EXPECT_EQ(item[2], 42);
  // A null buffer of size 0 asks for the length alone. Three sizes with two sub-items each make 5
  // the last index.
  EXPECT_EQ(converter.ReadSubItem(5, nullptr, 0), 20u);
  EXPECT_EQ(converter.ReadSubItem(6, nullptr, 0), 0u);
}

TEST_F(UdmjTest, OptionalSectionsAndBrokenItems) {
  Fixture f;
  // No mail-box list.
  f.model.lists.erase(std::find_if(f.model.lists.begin(), f.model.lists.end(),
                                   [](const auto& l) { return l.first == 17; }));
  // A font name without its terminator and one whose offset is past the item.
  Bytes open = udmjtest::FontTableItem({{1, u"abc"}, {2, u"x"}});
  open.resize(open.size() - 6);  // drops "x" and both terminators
  // The first four bytes hold the item's size and have to follow the cut, or the item would claim
  // bytes it no longer has.
  Put32(open, 0, static_cast<uint32_t>(open.size()));
  // The name offsets stand at 10 for the first font and at 16 for the second, and count from the
  // start of the item.
  Put32(open, 16, 0x7FFFFFF0u);
  const uint32_t o = f.tables.Add(11, open);
  // A name said to lie at the item's start, over the record's own header.
  Bytes early = udmjtest::FontTableItem({{3, u"zz"}});
  Put32(early, 10, 0);
  const uint32_t e = f.tables.Add(11, early);
  for (auto& l : f.model.lists)
    if (l.first == 11) l.second.insert(l.second.end(), {o, e});
  // A PDL command whose string offset points past its item, and one that
  // runs to the item's end.
  Bytes cmd = udmjtest::PdlCommandItem(9, 1, {{1, 0, "AB"}, {2, 0, "CD"}});
  Put32(cmd, 16, 0x80000000u | 0x7FFF);
  cmd.pop_back();  // "CD" loses its terminator
  Put32(cmd, 0, static_cast<uint32_t>(cmd.size()));
  for (auto& l : f.model.lists)
    if (l.first == 13) l.second.push_back(f.tables.Add(13, cmd));
  // A command count past the item's commands.
  Bytes many = udmjtest::PdlCommandItem(9, 2, {{1, 5, ""}});
  // Claims 40 commands where the item holds one.
  Put16(many, 8, 40);
  for (auto& l : f.model.lists)
    if (l.first == 13) l.second.push_back(f.tables.Add(13, many));
  Put(f);
  ASSERT_EQ(Convert(), UDMJ_OK);
  Records rec(Read(target));
  EXPECT_EQ(rec.counts[MD_SECTION_MAILBOX], 0);
  const Bytes& fonts = rec.At(MD_SECTION_DRIVER_FONT, 1);
  ASSERT_FALSE(fonts.empty());
  EXPECT_EQ(Utf16At(fonts, Get32(fonts, 14 + 2)), u"ab") << "cut to leave room for the terminator";
  const Bytes& commands = rec.At(MD_SECTION_PDL_COMMAND, 1);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(Get32(commands, 22), 0x80007FFFu) << "an offset outside the item is kept as it is";
  const uint32_t cd = Get32(commands, 30) & 0x7FFFFFFF;
  // Stops the test before the next line reads at an offset outside the record.
  ASSERT_LT(cd, commands.size());
  // Read up to its zero byte, so the record must supply the terminator that the item lost.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(commands.data()) + cd), "CD");
  EXPECT_EQ(Get16(rec.At(MD_SECTION_PDL_COMMAND, 2), 16), 1) << "the count the record holds";
  // The third font item gave its name the offset 0. The intact signature at 8 shows that the name
  // did not overwrite the record's header.
  EXPECT_EQ(Get32(rec.At(MD_SECTION_DRIVER_FONT, 2), 8), MD_SIGNATURE);
  CMDXData mdx;
  EXPECT_TRUE(mdx.LoadFileW(target.c_str()));
}

TEST_F(UdmjTest, VariableItemsStopAtAZeroSize) {
  Fixture f;
  // Walk over table 10: item 0 good, item 1 of size 0, item 2 good.
  udmjtest::SectionFile& t = f.tables;
  // Sized leaves the first four bytes at zero, and the item's size is read from there.
  const uint32_t z = t.Add(10, udmjtest::Sized(8));
  // This item is well formed, but it can be reached only by stepping over the sizes of the items
  // before it, and the zero size ends that walk.
  const uint32_t g = t.Add(10, udmjtest::StringTableItem(5, {{1, u"late"}}));
  for (auto& l : f.model.lists)
    if (l.first == 10) l.second = {0, z, g};
  Put(f);
  ASSERT_EQ(Convert(), UDMJ_OK);
  Records rec(Read(target));
  EXPECT_EQ(rec.counts[MD_SECTION_STRING_TABLE], 1) << "items from the zero-size one on are skipped";
  CUdmjConverter converter(sectionPath.c_str(), bundlePath.c_str());
  // Convert is not called on this converter, so the section file has to be opened by hand before
  // items can be read.
  ASSERT_TRUE(converter.OpenSectionFile(sectionPath.c_str()));
  EXPECT_GT(converter.ReadTableItem(10, 0, nullptr, 0), 0u);
  EXPECT_EQ(converter.ReadTableItem(10, 1, nullptr, 0), 0u);
  EXPECT_EQ(converter.ReadTableItem(10, 2, nullptr, 0), 0u);
}

TEST_F(UdmjTest, ModelListToItsOwnFile) {
  const std::u16string list = folder + u"ZVUPD.XMU";
  const std::u16string out = folder + u"ZVX1.XML";
  // The output must not exist yet, or the Exists check below would see an old file.
  std::filesystem::remove(zv::fs::ToHostPath(out));
  WriteText(list,
            "<?xml version=\"1.0\"?>\n<list>\n  <model name=\"ZV XML0\"><a>0</a></model>\n"
            "  <model name=\"ZV XML1\" kind=\"x\"><a>1</a>\n<b/></model>\n</list>\n");
  CUdmjConverter missing(list.c_str());
  // An unknown model is no error here: the result is 0 and no file appears. WriteUdmjModelList
  // reports the same case as UDMJ_NO_SUCH_MODEL.
  EXPECT_EQ(missing.WriteModelList("ZV XML9", out.c_str()), 0u);
  EXPECT_FALSE(Exists(out));
  EXPECT_EQ(WriteUdmjModelList(list, "ZV XML9", out), static_cast<DWORD>(UDMJ_NO_SUCH_MODEL));
  EXPECT_EQ(WriteUdmjModelList(list, "zv xml1", out), static_cast<DWORD>(UDMJ_NO_SUCH_MODEL)) << "case counts";

  CUdmjConverter converter(list.c_str());
  ASSERT_EQ(converter.WriteModelList("ZV XML1", out.c_str()), 0u);
  const Bytes file = Read(out);
  ASSERT_GE(file.size(), 4u);
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0xFE);
  std::u16string text;
  // Skips the two bytes of the byte-order mark and joins each pair, low byte first.
  for (size_t i = 2; i + 1 < file.size(); i += 2) text += static_cast<char16_t>(file[i] | (file[i + 1] << 8));
  // rfind with position 0 matches at the start of the text only.
  EXPECT_EQ(text.rfind(u"<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>\r\n<models>", 0), 0u);
  EXPECT_NE(text.find(u"ZV XML1"), std::u16string::npos);
  EXPECT_EQ(text.find(u"ZV XML0"), std::u16string::npos);
  EXPECT_EQ(text.substr(text.size() - 11), u"\r\n</models>");
  for (size_t i = 0; i < text.size(); ++i) {
    // The list has a bare line feed inside the second model, so that one must have gained its CR
    // on the way.
    if (text[i] == u'\n') {
      EXPECT_EQ(text[i - 1], u'\r') << "at " << i;
    }
  }

  CUdmjConverter bad((folder + u"NONE.XMU").c_str());
  // A list that cannot be read is an error, unlike a name that is not in it.
  EXPECT_EQ(bad.WriteModelList("ZV XML1", out.c_str()), static_cast<DWORD>(UDMJ_CANNOT_WRITE));
}

}  // namespace
