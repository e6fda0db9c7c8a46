#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "framework/modeldata/model_cache.h"
#include "platform/strings.h"
#include "test_state_dir.h"

namespace {

using Bytes = std::vector<BYTE>;
namespace stdfs = std::filesystem;

Bytes ReadHost(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteHost(const stdfs::path& p, const Bytes& b) {
  stdfs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()), b.size());
}

void WriteHost(const stdfs::path& p, const std::string& s) { WriteHost(p, Bytes(s.begin(), s.end())); }

std::u16string Wide(const stdfs::path& p) { return zv::Utf8ToUtf16(p.string()); }

// Each test works in its own folder under the state folder.
class ModelCache : public testing::Test {
 protected:
  void SetUp() override {
    m_root = stdfs::path(zvtest::StateDir()) / "cache_test" /
             testing::UnitTest::GetInstance()->current_test_info()->name();
    m_cacheFolder = m_root / "Morvade";
  }

  // Loads a model file through the cache; the compiler stands in for the XML
  // loader: a header holding the file's text from offset 12, or failure for
  // a text starting "fail", or no records for "empty".
  bool Load(const stdfs::path& model, std::string* pText = nullptr, bool* pFromCache = nullptr) {
    auto compile = [this](LPCWSTR path, CModelDataImage* image) {
      ++m_compiles;
      if (!stdfs::exists(zv::Utf16ToUtf8(path))) return false;
      Bytes text = ReadHost(zv::Utf16ToUtf8(path));
      std::string s(text.begin(), text.end());
      if (s.rfind("fail", 0) == 0) return false;
      if (s.rfind("empty", 0) == 0) return image->Attach(nullptr, 0);
      CPointerArray<BYTE> records;
      BYTE* h = AppendMDRecord(records, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
      std::memcpy(h + 12, s.data(), std::min<size_t>(s.size(), 400));
      return JoinMDRecords(records, image);
    };
    CModelDataImage image;
    bool ok = LoadModelDataCached(Wide(m_cacheFolder), Wide(model).c_str(), compile, &image,
                                  MODEL_CACHE_OWNER_MDXDATA, pFromCache);
    if (ok && pText) pText->assign(reinterpret_cast<const char*>(image.GetData()) + 12);
    return ok;
  }

  // The cache file of a model with the given base name ("MODEL.bin" finds
  // "MODEL_<path hash>.bin").
  stdfs::path CacheFile(const char* name = "MODEL.bin") const {
    std::string stem = stdfs::path(name).stem().string() + "_";
    if (stdfs::exists(m_cacheFolder))
      for (const auto& e : stdfs::directory_iterator(m_cacheFolder)) {
        std::string file = e.path().filename().string();
        if (file.size() == stem.size() + 12 && file.compare(0, stem.size(), stem) == 0 &&
            e.path().extension() == ".bin")
          return e.path();
      }
    return m_cacheFolder / name;
  }

  // Files in the cache folder other than caches (temporary files left over).
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> out;
    if (!stdfs::exists(m_cacheFolder)) return out;
    for (const auto& e : stdfs::directory_iterator(m_cacheFolder))
      if (e.path().extension() != ".bin") out.push_back(e.path().filename().string());
    return out;
  }

  stdfs::path m_root;
  stdfs::path m_cacheFolder;
  int m_compiles = 0;
};

TEST_F(ModelCache, WrittenOnceThenReused) {
  stdfs::path model = m_root / "models" / "Model.v2.xml";
  WriteHost(model, "first model");
  std::string text;
  bool fromCache = true;
  ASSERT_TRUE(Load(model, &text, &fromCache));
  EXPECT_FALSE(fromCache);
  EXPECT_EQ(text, "first model");
  ASSERT_TRUE(stdfs::exists(CacheFile()));  // upper-cased base name, cut at its first dot

  ASSERT_TRUE(Load(model, &text, &fromCache));
  EXPECT_TRUE(fromCache);
  EXPECT_EQ(text, "first model");
  EXPECT_EQ(m_compiles, 1);
  EXPECT_TRUE(Leftovers().empty());

  // The cache names its model file, and the layout adds up.
  Bytes cache = ReadHost(CacheFile());
  ModelCacheFileHeader hdr;
  ASSERT_GE(cache.size(), sizeof(hdr));
  std::memcpy(&hdr, cache.data(), sizeof(hdr));
  EXPECT_EQ(std::memcmp(&hdr.dwSignature, "cMtJ", 4), 0);
  EXPECT_EQ(hdr.dwDataLength, MD_MODEL_HEADER_SIZE);
  EXPECT_EQ(cache.size(), sizeof(hdr) + 2 * hdr.cchSourcePath + hdr.dwDataLength);
  EXPECT_EQ(hdr.qwSourceSize, 11u);
}

TEST_F(ModelCache, ChangedModelFileIsCompiledAgain) {
  stdfs::path model = m_root / "MODEL.XML";
  WriteHost(model, "version 1");
  ASSERT_TRUE(Load(model));
  const auto written = stdfs::last_write_time(model);

  struct Change {
    const char* name;
    std::function<void()> apply;
    std::string expected;
  };
  const Change changes[] = {
      // Same write time, another size.
      {"size", [&] { WriteHost(model, "version 22"); stdfs::last_write_time(model, written); }, "version 22"},
      // Same size, another write time.
      {"time", [&] { WriteHost(model, "version 33"); stdfs::last_write_time(model, written + std::chrono::seconds(5)); },
       "version 33"},
  };
  int compiles = m_compiles;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.apply();
    std::string text;
    bool fromCache = true;
    ASSERT_TRUE(Load(model, &text, &fromCache));
    EXPECT_FALSE(fromCache);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(m_compiles, ++compiles);
    ASSERT_TRUE(Load(model, &text, &fromCache));  // the new cache is used
    EXPECT_TRUE(fromCache);
    EXPECT_EQ(m_compiles, compiles);
  }
}

TEST_F(ModelCache, DamagedCacheIsCompiledAgainAndRewritten) {
  stdfs::path model = m_root / "MODEL.XML";
  WriteHost(model, "the model");
  ASSERT_TRUE(Load(model));
  const Bytes good = ReadHost(CacheFile());
  const size_t area = good.size() - MD_MODEL_HEADER_SIZE;

  auto patched = [&](size_t at, std::vector<BYTE> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  // A sound checksum over an area whose record is not: tag broken, checksum fixed.
  Bytes unsoundRecord = patched(area + 8, {'x'});
  DWORD sum = ModelCacheChecksum(unsoundRecord.data() + area, MD_MODEL_HEADER_SIZE);
  std::memcpy(unsoundRecord.data() + 28, &sum, 4);
  // The original layout: a length and the records, nothing more.
  Bytes oldLayout(4);
  DWORD len = MD_MODEL_HEADER_SIZE;
  std::memcpy(oldLayout.data(), &len, 4);
  oldLayout.insert(oldLayout.end(), good.begin() + static_cast<std::ptrdiff_t>(area), good.end());

  struct Case {
    const char* name;
    Bytes contents;
  };
  const Case cases[] = {
      {"empty file", {}},
      {"3 bytes", Bytes(good.begin(), good.begin() + 3)},
      {"cut short", Bytes(good.begin(), good.end() - 1)},
      {"one byte more", [&] { Bytes b = good; b.push_back(0); return b; }()},
      {"length 0xFFFFFFFF", patched(24, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"path length past the file", patched(6, {0xFF, 0x7F})},
      {"wrong signature", patched(0, {'X'})},
      {"record byte changed", patched(area + 20, {0x5A})},
      {"unsound record", unsoundRecord},
      {"original layout", oldLayout},
  };
  int compiles = m_compiles;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHost(CacheFile(), c.contents);
    std::string text;
    bool fromCache = true;
    ASSERT_TRUE(Load(model, &text, &fromCache));
    EXPECT_FALSE(fromCache);
    EXPECT_EQ(text, "the model");
    EXPECT_EQ(m_compiles, ++compiles);
    EXPECT_EQ(ReadHost(CacheFile()), good);  // rewritten whole
  }
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ModelCache, OneBaseNameInTwoFoldersDoesNotShare) {
  stdfs::path a = m_root / "A" / "MODEL.XML";
  stdfs::path b = m_root / "B" / "model.xml";
  WriteHost(a, "model in A");
  WriteHost(b, "model in B, longer");
  for (int round = 0; round < 2; ++round) {
    std::string text;
    bool fromCacheA = false, fromCacheB = false;
    ASSERT_TRUE(Load(a, &text, &fromCacheA));
    EXPECT_EQ(text, "model in A");
    ASSERT_TRUE(Load(b, &text, &fromCacheB));
    EXPECT_EQ(text, "model in B, longer");
    // Each keeps its own cache file: the second round compiles nothing.
    EXPECT_EQ(fromCacheA, round == 1);
    EXPECT_EQ(fromCacheB, round == 1);
  }
  // The same file named in another case shares its cache.
  bool fromCache = false;
  ASSERT_TRUE(Load(m_root / "B" / "model.xml", nullptr, &fromCache));
  EXPECT_TRUE(fromCache);
}

TEST_F(ModelCache, FailedOrEmptyCompilationWritesNoCache) {
  for (const char* text : {"fail to compile", "empty result"}) {
    SCOPED_TRACE(text);
    stdfs::path model = m_root / "BROKEN.XML";
    WriteHost(model, text);
    EXPECT_FALSE(Load(model));
    EXPECT_FALSE(stdfs::exists(CacheFile("BROKEN.bin")));
  }
  // A model file that does not exist.
  EXPECT_FALSE(Load(m_root / "MISSING.XML"));
  EXPECT_FALSE(stdfs::exists(CacheFile("MISSING.bin")));
  // Once it compiles, the cache is written.
  WriteHost(m_root / "BROKEN.XML", "fixed");
  EXPECT_TRUE(Load(m_root / "BROKEN.XML"));
  EXPECT_TRUE(stdfs::exists(CacheFile("BROKEN.bin")));
}

TEST_F(ModelCache, ReadReportsWhyACacheIsNotUsed) {
  stdfs::path model = m_root / "MODEL.XML";
  WriteHost(model, "text");
  ModelSourceStamp stamp;
  ASSERT_TRUE(GetModelSourceStamp(Wide(model).c_str(), &stamp));
  CModelDataImage image;
  EXPECT_EQ(ReadModelCacheFile(Wide(m_cacheFolder), stamp, &image, MODEL_CACHE_OWNER_PRINTERDATA),
            ModelCacheResult::Missing);
  ASSERT_TRUE(Load(model));
  EXPECT_EQ(ReadModelCacheFile(Wide(m_cacheFolder), stamp, &image, MODEL_CACHE_OWNER_PRINTERDATA),
            ModelCacheResult::Hit);
  EXPECT_EQ(image.GetSize(), MD_MODEL_HEADER_SIZE);

  // Another folder's model of the same base name has a cache file of its own.
  ModelSourceStamp other = stamp;
  other.strPath = Wide(m_root / "elsewhere" / "MODEL.XML");
  EXPECT_EQ(ReadModelCacheFile(Wide(m_cacheFolder), other, &image, MODEL_CACHE_OWNER_PRINTERDATA),
            ModelCacheResult::Missing);
  EXPECT_FALSE(image.IsLoaded());
  // The same model file changed since the cache was written.
  ModelSourceStamp changed = stamp;
  changed.qwSize += 1;
  EXPECT_EQ(ReadModelCacheFile(Wide(m_cacheFolder), changed, &image, MODEL_CACHE_OWNER_PRINTERDATA),
            ModelCacheResult::Stale);
  EXPECT_FALSE(image.IsLoaded());

  // Only sound images with records are written.
  CModelDataImage empty;
  empty.Attach(nullptr, 0);
  EXPECT_FALSE(WriteModelCacheFile(Wide(m_cacheFolder), stamp, empty, MODEL_CACHE_OWNER_PRINTERDATA));
  Bytes damaged(MD_MODEL_HEADER_SIZE, 0);
  CModelDataImage bad;
  bad.Assign(damaged.data(), static_cast<DWORD>(damaged.size()));
  EXPECT_FALSE(WriteModelCacheFile(Wide(m_cacheFolder), stamp, bad, MODEL_CACHE_OWNER_PRINTERDATA));
}

TEST(ModelCacheName, FromTheModelPath) {
  struct Case {
    const char16_t* path;
    const char16_t* stem;  // empty: no cache name
  };
  const Case cases[] = {
      {u"C:\\DRIVERS\\ABC123.XML", u"ABC123_"},
      {u"C:\\Drivers\\abc123.v2.xml", u"ABC123_"},
      {u"/host/folder/Model.xml", u"MODEL_"},
      {u"NODOT", u"NODOT_"},
      {u"C:\\DRIVERS\\.XML", u""},
      {u"C:\\DRIVERS\\", u""},
      {u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string name = GetModelCacheFileName(c.path);
    std::u16string stem = c.stem;
    if (stem.empty()) {
      EXPECT_EQ(name, u"") << zv::Utf16ToUtf8(c.path);
      continue;
    }
    // <BASE>_<8 hex digits of the path hash>.bin
    ASSERT_EQ(name.size(), stem.size() + 12) << zv::Utf16ToUtf8(name);
    EXPECT_EQ(name.substr(0, stem.size()), stem);
    EXPECT_EQ(name.substr(name.size() - 4), u".bin");
  }
  // One base name in two folders gives two names; the same path in another
  // case gives the same name.
  EXPECT_NE(GetModelCacheFileName(u"C:\\A\\MODEL.XML"), GetModelCacheFileName(u"C:\\B\\MODEL.XML"));
  EXPECT_EQ(GetModelCacheFileName(u"C:\\A\\MODEL.XML"), GetModelCacheFileName(u"c:\\a\\model.xml"));
  EXPECT_EQ(GetModelCacheFileName((std::u16string(300, u'A') + u".XML").c_str()), u"");
}

TEST(ModelCacheFolder, IsInTheDefaultUsersLocalAppData) {
  std::u16string folder;
  ASSERT_TRUE(GetModelCacheFolder(&folder));
  EXPECT_TRUE(folder.size() > 8 && folder.compare(folder.size() - 8, 8, u"\\Morvade") == 0) << zv::Utf16ToUtf8(folder);
  EXPECT_NE(zv::FindI(folder, u"Default"), std::u16string::npos) << zv::Utf16ToUtf8(folder);
}

}  // namespace
