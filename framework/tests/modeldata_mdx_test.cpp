/*
 * Checks CMDXData from the bytes of a file to the tables it gives out. Input comes in three forms:
 * a model text compiled to a file, record areas put together by Area, and XML models that pass
 * through a compiler and a cache folder. After a load the getters answer from the records, with
 * fallback values where a record is missing. Generated files and caches go under the state folder,
 * while the sample models are read from the test data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/modeldata/mdx_data.h"
#include "framework/modeldata/model_text.h"
#include "framework/modeldata/xml_parser.h"
#include "platform/strings.h"
#include "test_state_dir.h"

namespace {

// Whether the folder holds the cache file of a model with this base name
// ("<BASE>_<path hash>.bin").
bool HasCacheFile(const std::filesystem::path& folder, const std::string& base) {
  // directory_iterator throws for a folder that does not exist, so a cache folder not made yet
  // counts as holding no cache.
  if (!std::filesystem::exists(folder)) return false;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    // 13 is the underscore, eight digits and ".bin": the name for MODEL has 5 + 13 = 18
    // characters. The exact length keeps out a longer base name that starts the same way. The
    // comparison minds case, so callers give the base as the cache writes it, in capitals.
    if (name.size() == base.size() + 13 && name.compare(0, base.size() + 1, base + "_") == 0 &&
        e.path().extension() == ".bin")
      return true;
  }
  return false;
}


using Bytes = std::vector<BYTE>;
namespace stdfs = std::filesystem;

const stdfs::path kFixtures = stdfs::path(ZV_FRAMEWORK_TEST_DATA) / "modeldata";

std::string HostPath(const std::string& rel) { return zvtest::StateDir() + "/mdx/" + rel; }
std::u16string WidePath(const std::string& rel) { return zv::Utf8ToUtf16(HostPath(rel)); }

void WriteHostFile(const std::string& path, const Bytes& bytes) {
  stdfs::create_directories(stdfs::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Builds the record area of an MDX file.
class Area {
 public:
  BYTE* Add(WORD section, WORD index, DWORD length) {
    size_t at = m_bytes.size();
    // The record takes up at least its 12 bytes of framing, but the length field gets the value
    // passed in. A length of 0 thus makes a damaged record that still has a readable section and
    // tag.
    m_bytes.resize(at + (length < 12 ? 12 : length));
    ModelDataRecord h{section, index, length, MD_SIGNATURE};
    std::memcpy(m_bytes.data() + at, &h, sizeof(h));
    return m_bytes.data() + at;
  }
  // T sets the length unless the caller passes one, so MDPaperSourceRecord makes a 46-byte record
  // and the short layout one of 42.
  template <typename T>
  T* AddAs(WORD section, WORD index, DWORD length = sizeof(T)) {
    return reinterpret_cast<T*>(Add(section, index, length));
  }
  void AddRaw(const Bytes& b) { m_bytes.insert(m_bytes.end(), b.begin(), b.end()); }
  // The whole MDX file: a 16-byte header, optionally behind a language line.
  Bytes File(bool languageLine = false) const {
    Bytes out;
    if (languageLine) {
      const char line[] = "*LanguageLevel: \"2\"\r\n";
      // Without its terminating zero the line has 21 bytes. It is padded to 32 and the 16-byte
      // header follows, so the records start at 48; without the line they start at 16.
      out.assign(line, line + sizeof(line) - 1);
      out.resize(32, 0);
    }
    out.resize(out.size() + 16, 0);
    out.insert(out.end(), m_bytes.begin(), m_bytes.end());
    return out;
  }

 private:
  Bytes m_bytes;
};

bool Load(CMDXData& mdx, const Bytes& file) { return mdx.ReadMDXBytes(file.data(), file.size()); }

TEST(MDXData, ReadsACompiledModelText) {
  std::u16string text = zv::Utf8ToUtf16((kFixtures / "model_text_sample.txt").string());
  std::u16string compiled = WidePath("sample.mdx");
  stdfs::create_directories(HostPath(""));
  CModelData compiler;
  ASSERT_TRUE(compiler.Compile(text.c_str(), compiled.c_str(), FILETIME{1, 2}, FILETIME{3, 4}));

  CMDXData mdx;
  ASSERT_TRUE(mdx.LoadFileW(compiled.c_str()));
  EXPECT_EQ(mdx.GetMDBase(), nullptr);  // a model text has no model header
  EXPECT_EQ(mdx.CreateOptionState(), nullptr);

  EXPECT_EQ(mdx.GetMediaTypeCount(), 2);
  const auto* type = reinterpret_cast<const MDMediaTypeRecord*>(mdx.FindMediaType(0x10002));  // low 16 bits compared
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->wStringId, 1002);
  EXPECT_EQ(type->bPunch, 1);

  OutputBinEntryEx bins[2] = {};
  ASSERT_EQ(mdx.GetOutputBinTableExt(bins), 2);
  EXPECT_EQ(bins[0].dwStringId, 2001u);
  EXPECT_EQ(bins[0].dwFlags, DWORD(OUTPUT_BIN_FACE_UP));  // direction 2, no finisher records
  EXPECT_EQ(bins[1].dwFlags, DWORD(OUTPUT_BIN_MAILBOX));
  EXPECT_EQ(bins[1].dwEnabled, 1u);

  ASSERT_EQ(mdx.GetResolutionCount(), 2);
  EXPECT_TRUE(mdx.FindPdlQuality(3, 3));
  EXPECT_FALSE(mdx.FindPdlQuality(3, 2));
  EXPECT_EQ(mdx.GetDefaultPdlQuality(3), 1);

  ASSERT_EQ(mdx.GetMemoryCount(), 3);
  WORD memory[3];
  std::memcpy(memory, mdx.GetMemoryList(), sizeof(memory));
  EXPECT_EQ(memory[0], 256);
  EXPECT_EQ(memory[2], 1024);
  EXPECT_EQ(mdx.GetRamDiskCount(), 1);

  const ModelDataRecord* commands = mdx.GetTypeTableEntry(MD_SECTION_PDL_COMMAND);
  ASSERT_NE(commands, nullptr);
  EXPECT_EQ(DWORD{commands->dwLength}, 40u);
  EXPECT_NE(mdx.GetTypeTableEntry(MD_SECTION_MAILBOX), nullptr);
  EXPECT_NE(mdx.GetTypeTableEntry(MD_SECTION_COMMAND_ORDER), nullptr);
}

TEST(MDXData, LanguageLineMovesTheRecordArea) {
  Area area;
  area.Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  Bytes upper = area.File();
  const char lang[] = "*LANG";
  // The language line is recognised by exact case: these five bytes merely overwrite part of the
  // 16-byte header, and the records must still be read from 16.
  std::memcpy(upper.data(), lang, 5);  // another case: a plain 16-byte header
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {{"language line", area.File(true)}, {"none", area.File()}, {"*LANG", upper}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMDXData mdx;
    ASSERT_TRUE(Load(mdx, c.file));
    ASSERT_NE(mdx.GetMDBase(), nullptr);
    EXPECT_EQ(mdx.GetImage().GetSize(), MD_MODEL_HEADER_SIZE);
  }

  CMDXData mdx;
  // Four bytes are less than the plain 16-byte header. The 22 bytes of the next call would do for
  // that, but behind a language mark the header ends at 32 + 16 = 48.
  EXPECT_FALSE(mdx.ReadMDXBytes("*Lan", 4));
  EXPECT_FALSE(mdx.ReadMDXBytes("*Lang and a short file", 22));  // shorter than 48
}

TEST(MDXData, DamagedRecordEndsTheLoadButKeepsWhatCameBefore) {
  Area area;
  area.Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  area.AddAs<MDMediaSizeRecord>(MD_SECTION_MEDIA_SIZE, 0)->wValueId = 9;
  area.Add(MD_SECTION_MEDIA_SIZE, 1, 0);  // a record of length 0
  // This record is intact but lies behind the damaged one, so it must not be reached: the count
  // stays 1 and index 2 gives null.
  area.Add(MD_SECTION_MEDIA_SIZE, 2, MD_MEDIA_SIZE_SIZE);
  WriteHostFile(HostPath("damaged.mdx"), area.File());

  CMDXData mdx;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(mdx.LoadFileW(WidePath("damaged.mdx").c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid MD_SIGNATURE\n");
  EXPECT_NE(mdx.GetMDBase(), nullptr);
  EXPECT_EQ(mdx.GetMediaSizeCount(), 1);
  EXPECT_NE(mdx.FindMediaSize(9), nullptr);
  EXPECT_EQ(mdx.GetMediaSize(2), nullptr);

  // The next load starts afresh.
  EXPECT_FALSE(mdx.LoadFileW(WidePath("missing.mdx").c_str()));
  // The same object has just failed to open a file. What it held from the damaged one must be
  // gone, though that load had kept it.
  EXPECT_EQ(mdx.GetMDBase(), nullptr);
  EXPECT_EQ(mdx.GetMediaSizeCount(), 0);
}

TEST(MDXData, EntryCodeSelectsTheUsableBins) {
  Area area;
  area.Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  for (DWORD code : {3u, 5u}) {
    auto* e = area.AddAs<MDEntryCodeRecord>(MD_SECTION_ENTRY_CODE, static_cast<WORD>(code));
    e->dwCombination = code;
    // The output code is a bit mask of bins by position: 0x5 has bits 0 and 2 set. Code 3 gets
    // 0x2, the opposite choice, so picking the wrong record would show in the bins.
    e->dwOutputCode = code == 5 ? 0x5u : 0x2u;  // code 5: bins 0 and 2
  }
  for (WORD i = 0; i < 3; ++i) {
    auto* bin = area.AddAs<MDOutputBinRecord>(MD_SECTION_OUTPUT_BIN, i);
    bin->wValueId = static_cast<WORD>(10 + i);
    if (i == 2) bin->wFinisher = 1;  // the finisher at list position 1
  }
  // This finisher stays zero, so the three flags expected for bin 2 show that wFinisher = 1 was
  // taken as a position in the list, counted from 0.
  area.Add(MD_SECTION_FINISHER, 0, MD_FINISHER_SIZE);
  auto* fin = area.AddAs<MDFinisherRecord>(MD_SECTION_FINISHER, 1);
  fin->bStaple = 1;
  fin->bOffset = 1;
  fin->wDirection = 2;

  CMDXData selected;
  selected.SetEntryCode(5);
  ASSERT_TRUE(Load(selected, area.File()));
  EXPECT_EQ(selected.GetOutputBinMask(), 0x5u);
  OutputBinEntry bins[3] = {};
  ASSERT_EQ(selected.GetOutputBinTable(bins), 3);
  EXPECT_EQ(bins[0].dwEnabled, 1u);
  EXPECT_EQ(bins[1].dwEnabled, 0u);
  EXPECT_EQ(bins[2].dwEnabled, 1u);
  EXPECT_EQ(bins[2].dwValueId, 12u);
  EXPECT_EQ(bins[2].dwFlags, DWORD(OUTPUT_BIN_STAPLE | OUTPUT_BIN_OFFSET | OUTPUT_BIN_FACE_UP));

  CMDXData unmatched;
  unmatched.SetEntryCode(7);
  ASSERT_TRUE(Load(unmatched, area.File()));
  // No record has code 7, so the mask has all 32 bits set and no bin is disabled. The array still
  // holds the 0 for bin 1 from before, so the next call must write it anew.
  EXPECT_EQ(unmatched.GetOutputBinMask(), 0xFFFFFFFFu);
  unmatched.GetOutputBinTable(bins);
  for (const OutputBinEntry& b : bins) EXPECT_EQ(b.dwEnabled, 1u);
}

TEST(MDXData, PaperSourcesInBothLayouts) {
  Area area;
  area.Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  auto* a = area.AddAs<MDPaperSourceRecord>(MD_SECTION_PAPER_SOURCE, 0);
  a->wValueId = 7;
  a->qwMediaSizes = 0x1122334455667788ull;
  a->sMaxLength = 3556;
  a->sMaxWidth = 2159;
  a->bStaple = 1;
  auto* b = area.AddAs<MDPaperSourceShortRecord>(MD_SECTION_PAPER_SOURCE, 1);
  b->wValueId = 8;
  b->dwMediaSizes = 0xAABBCCDDu;
  b->dwFeed = 4;
  b->sMaxLength = 4318;
  b->bStaple = 1;

  CMDXData mdx;
  ASSERT_TRUE(Load(mdx, area.File()));
  EXPECT_EQ(mdx.GetMaxFeedLength(), 3556);  // from the first source
  EXPECT_EQ(mdx.GetMaxFeedWidth(), 2159);

  PaperSourceEntry entries[2] = {};
  ASSERT_EQ(mdx.GetPaperSourceTable(entries), 2);
  EXPECT_EQ(entries[0].qwMediaSizes, 0x1122334455667788ull);
  EXPECT_EQ(entries[0].bStaple, 1);
  EXPECT_EQ(entries[1].dwPosition, 1u);
  EXPECT_EQ(entries[1].dwValueId, 8u);
  EXPECT_EQ(entries[1].qwMediaSizes, 0xAABBCCDDull);
  EXPECT_EQ(entries[1].dwFeed, 4u);
  EXPECT_EQ(entries[1].wMaxLength, 4318);
  EXPECT_EQ(entries[1].bStaple, 1);

  // 46 bytes per source; the short one is padded with zeros.
  Bytes copy(2 * 46, 0xEE);
  // The buffer starts as 0xEE, so the zeros checked at the end must come from the copy. The second
  // source starts at 46 and has 42 bytes, which leaves bytes 88 to 91 for the padding.
  ASSERT_EQ(mdx.CopyPaperSources(copy.data()), 2);
  EXPECT_EQ(std::memcmp(copy.data(), a, 46), 0);
  EXPECT_EQ(std::memcmp(copy.data() + 46, b, 42), 0);
  EXPECT_EQ(Bytes(copy.begin() + 88, copy.end()), Bytes(4, 0));

  // A short first source gives the limits of layout B; no source leaves 0xFFFF.
  Area shortFirst;
  shortFirst.AddAs<MDPaperSourceShortRecord>(MD_SECTION_PAPER_SOURCE, 0)->sMaxWidth = 1000;
  CMDXData second;
  ASSERT_TRUE(Load(second, shortFirst.File()));
  EXPECT_EQ(second.GetMaxFeedWidth(), 1000);
  CMDXData none;
  // An empty area gives a file of just the 16-byte header, which loads with success and has no
  // records.
  ASSERT_TRUE(Load(none, Area().File()));
  EXPECT_EQ(none.GetMaxFeedLength(), 0xFFFF);
  EXPECT_EQ(none.GetMaxFeedWidth(), 0xFFFF);
}

TEST(MDXData, DeviceOptionsHeaderAndQualities) {
  Area area;
  area.Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE)[20] = 0x11;
  // Index 1 keeps this header out of the type table, which holds the record of index 0; GetMDBase
  // takes the later one. The pointer leads into a vector that the next Add may move, so byte 20
  // and the flags are set before the options are added.
  BYTE* last = area.Add(MD_SECTION_HEADER, 1, MD_MODEL_HEADER_SIZE);  // a second header
  last[20] = 0x22;
  // Bits 0 and 13 of the field at 190 come out as the colour and bit-13 flags; the valid flag is
  // set besides them.
  DWORD flags190 = (1u << 0) | (1u << 13);
  std::memcpy(last + 190, &flags190, 4);
  for (WORD i = 0; i < 3; ++i) {
    auto* o = area.AddAs<MDDeviceOptionRecord>(MD_SECTION_DEVICE_OPTION, i);
    o->wDescriptionId = static_cast<WORD>(500 + i);
    o->dwRequirements = 0x80000000u + i;
  }
  auto* q = area.AddAs<MDPdlQualityRecord>(MD_SECTION_PDL_QUALITY, 0);
  q->wPdlId = 0;
  q->wSlotCount = 40;  // more than the eight slots: only those are read
  q->wSlots[0] = 1;
  q->wSlots[7] = 6;
  q->wQualityMask = 6;  // a "slot" only if the count were believed

  CMDXData mdx;
  ASSERT_TRUE(Load(mdx, area.File()));
  ASSERT_NE(mdx.GetMDBase(), nullptr);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(mdx.GetMDBase())[20], 0x22);  // the last section-1 record
  EXPECT_EQ(reinterpret_cast<const BYTE*>(mdx.GetTypeTableEntry(MD_SECTION_HEADER))[20], 0x11);
  Bytes base(438);
  ASSERT_TRUE(mdx.CopyMDBase(base.data()));
  EXPECT_EQ(base[20], 0x22);
  auto caps = mdx.CreateOptionState();
  ASSERT_NE(caps, nullptr);
  EXPECT_EQ(caps->dwFlags, DWORD(DEVICE_CAPS_VALID | DEVICE_CAPS_COLOR | DEVICE_CAPS_BIT13));

  DeviceOptionEntry option{};
  ASSERT_TRUE(mdx.GetDeviceOption(2, &option));
  EXPECT_EQ(option.dwDescriptionId, 502u);
  EXPECT_EQ(option.dwRequirements, 0x80000002u);
  EXPECT_FALSE(mdx.GetDeviceOption(3, &option));
  EXPECT_FALSE(mdx.GetDeviceOption(0, nullptr));

  EXPECT_TRUE(mdx.FindPdlQuality(0, 6));
  EXPECT_FALSE(mdx.FindPdlQuality(0, 7));
  EXPECT_FALSE(mdx.FindPdlQuality(3, 1));         // no record for PDL 3
  EXPECT_EQ(mdx.GetDefaultPdlQuality(3), 1);       // falls back to the first record
  EXPECT_EQ(CMDXData().GetDefaultPdlQuality(3), 2);  // no quality records at all
  EXPECT_EQ(CMDXData().GetMDBaseSize(), 438u);
}

// A stand-in for the XML compiler: a header whose bytes 12.. are the file's
// first bytes, and one paper size whose value id is the file's size.
ModelCompileFn CountingCompiler(int* calls) {
  // The lambda keeps the pointer, so the counter has to outlive the compiler that is made here.
  return [calls](LPCWSTR path, CModelDataImage* image) {
    ++*calls;
    std::ifstream in(zv::Utf16ToUtf8(path), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading through the stream buffer does not set the stream's end flag, so !in here means that
    // the file did not open. An empty file passes and gives a value id of 0.
    if (!in && text.empty()) return false;
    CPointerArray<BYTE> records;
    BYTE* h = AppendMDRecord(records, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
    std::memcpy(h + 12, text.data(), std::min<size_t>(text.size(), 64));
    reinterpret_cast<MDMediaSizeRecord*>(AppendMDRecord(records, MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE))
        ->wValueId = static_cast<WORD>(text.size());
    return JoinMDRecords(records, image);
  };
}

TEST(MDXData, XmlModelFilesGoThroughTheCache) {
  WriteHostFile(HostPath("xml/model.xml"), Bytes{'<', 'm', '/', '>'});
  int calls = 0;
  for (int round = 0; round < 2; ++round) {
    // A new object in each round, so the second one can get the model without compiling from the
    // cache folder alone.
    CMDXData mdx;
    mdx.SetXmlCompiler(CountingCompiler(&calls));
    mdx.SetCacheFolder(WidePath("cache"));
    ASSERT_TRUE(mdx.LoadFileW(WidePath("xml/model.xml").c_str()));  // lower case is XML too
    // The file has 4 bytes, hence the value id 4; in the second round it must come from the cached
    // image.
    ASSERT_NE(mdx.FindMediaSize(4), nullptr);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(HasCacheFile(HostPath("cache"), "MODEL"));

  // The XML loader refuses a file that is no XML model: nothing loads and
  // no cache is written.
  WriteHostFile(HostPath("xml/other.XML"), Bytes{'x'});
  CMDXData mdx;
  mdx.SetCacheFolder(WidePath("cache"));
  EXPECT_FALSE(mdx.LoadFileW(WidePath("xml/other.XML").c_str()));
  EXPECT_FALSE(HasCacheFile(HostPath("cache"), "OTHER"));
}

// The XML model of the tests, through the XML loader and then the cache.
TEST(MDXData, XmlModelThroughTheLoaderAndTheCache) {
  const stdfs::path model = stdfs::path(ZV_FRAMEWORK_TEST_DATA) / "models" / "ZV-C4535.xml";
  ASSERT_TRUE(stdfs::exists(model));
  int calls = 0;
  Bytes first;
  for (int round = 0; round < 2; ++round) {
    CMDXData mdx;
    mdx.SetXmlCompiler([&calls](LPCWSTR path, CModelDataImage* image) {
      ++calls;
      return CompileXMLModelFile(path, image);
    });
    mdx.SetCacheFolder(WidePath("xmlcache"));
    ASSERT_TRUE(mdx.LoadFileW(zv::Utf8ToUtf16(model.string()).c_str()));
    ASSERT_NE(mdx.GetMDBase(), nullptr);
    EXPECT_GT(mdx.GetMediaSizeCount(), 0);
    const CModelDataImage& image = mdx.GetImage();
    // The image belongs to mdx, which ends with the round, so the bytes are copied out to compare
    // the cached image with the compiled one byte for byte.
    Bytes bytes(image.GetData(), image.GetData() + image.GetSize());
    if (round == 0)
      first = bytes;
    else
      EXPECT_EQ(bytes, first);
  }
  // The test does not write the model file itself, so the 1 also depends on xmlcache holding no
  // usable cache of it at the start; with one there, calls would stay 0.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(HasCacheFile(HostPath("xmlcache"), "ZV-C4535"));
}

}  // namespace
