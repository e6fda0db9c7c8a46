// The DLL cache: one load per name, every library freed by UnloadAll and by
// the dispose that the owning library's detach runs, and only driver
// components by absolute path.
#include "framework/dll_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/strings.h"

namespace {

namespace stdfs = std::filesystem;

const stdfs::path kBuiltModule = ZV_FW_TESTMODULE_PATH;
// The plain x64 driver folder. The cluster folder below differs by one more folder and a second
// "Drivers" level, and the cache has to accept both.
const std::string kDriverFolder = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";
const std::string kClusterFolder = "C:\\Windows\\System32\\spool\\drivers\\4f2a-77\\Drivers\\x64\\3";

// Copies the test module into a Windows folder; returns its Windows path.
std::string Place(const std::string& folder, const std::u16string& fileName) {
  const stdfs::path host = zv::fs::ToHostPath(zv::Utf8ToUtf16(folder));
  // Succeeds when the folder is already there. Together with overwrite_existing this lets several
  // tests place files in one folder and lets a test run again over its own leftovers.
  stdfs::create_directories(host);
  const std::u16string windowsPath = zv::Utf8ToUtf16(folder) + u"\\" + fileName;
  stdfs::copy_file(kBuiltModule, zv::fs::ToHostPath(windowsPath), stdfs::copy_options::overwrite_existing);
  return folder + "\\" + zv::Utf16ToUtf8(fileName);
}

// The name is read as UTF-8 here. A file name with a character that a test wants to fix exactly
// goes through the UTF-16 overload instead.
std::string Place(const std::string& folder, const char* fileName) {
  return Place(folder, zv::Utf8ToUtf16(fileName));
}

// Changes ASCII letters only. That is enough to ask the cache for the same path in another letter
// case.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Compares whole lines, so the expected text must include the trailing newline where the log
// writes one.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

TEST(DllCacheTest, DriverComponentPaths) {
  struct Case {
    const char* path;
    bool accepted;
  };
  // Accepted are absolute paths of a file directly in one of the two driver folders, in any letter
  // case. The refused rows vary one thing at a time: a missing drive or folder, a deeper or
  // shallower place, dot segments, forward slashes, a colon in the name, a blank-padded ". ." or
  // an empty cluster folder.
  const Case cases[] = {
      {"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\VQRC84RE.DLL", true},
      {"c:\\windows\\SYSTEM32\\Spool\\Drivers\\X64\\3\\vqrc84re.dll", true},
      {"C:\\Windows\\System32\\spool\\drivers\\4f2a-77\\Drivers\\x64\\3\\VQRC84RE.DLL", true},
      {"VQRC84RE.DLL", false},
      {"x64\\3\\VQRC84RE.DLL", false},
      {"\\Windows\\System32\\spool\\drivers\\x64\\3\\VQRC84RE.DLL", false},
      {"C:\\Windows\\System32\\VQRC84RE.DLL", false},
      {"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\sub\\VQRC84RE.DLL", false},
      {"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\..\\..\\..\\..\\VQRC84RE.DLL", false},
      {"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\..", false},
      {"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\", false},
      {"C:\\Windows\\System32\\spool\\drivers\\x64\\3/../VQRC84RE.DLL", false},
      {"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\VQ:RC.DLL", false},
      {"C:\\Windows\\System32\\spool\\drivers\\..\\Drivers\\x64\\3\\VQRC84RE.DLL", false},
      {"C:\\Windows\\System32\\spool\\drivers\\. .\\Drivers\\x64\\3\\VQRC84RE.DLL", false},
      {"C:\\Windows\\System32\\spool\\drivers\\a\\b\\Drivers\\x64\\3\\VQRC84RE.DLL", false},
      {"C:\\Windows\\System32\\spool\\drivers\\\\Drivers\\x64\\3\\VQRC84RE.DLL", false},
      {"", false},
      {nullptr, false},
  };
  // The null row needs its own text, since streaming a null char pointer is not allowed.
  for (const Case& c : cases) EXPECT_EQ(IsDriverComponentPath(c.path), c.accepted) << (c.path ? c.path : "null");
  // The name alone has kDllCacheNameSize letters, so with folder and extension the path is too
  // long whatever value the constant has.
  const std::string longName = kDriverFolder + "\\" + std::string(kDllCacheNameSize, 'A') + ".DLL";
  EXPECT_FALSE(IsDriverComponentPath(longName.c_str()));
}

TEST(DllCacheTest, LoadsEachNameOnceAndFreesAllOnUnload) {
  const std::string a = Place(kDriverFolder, "VQCA84RE.DLL");
  const std::string b = Place(kDriverFolder, "VQCB84RE.DLL");
  CDllLoadMgr cache;
  // A request before Init must be refused even though the path is a good one.
  EXPECT_EQ(cache.LoadDll(a.c_str()), nullptr) << "not initialised";
  cache.Init();
  // A second Init must do no harm: the cache still works afterwards.
  cache.Init();
  EXPECT_TRUE(cache.IsInitialized());
  EXPECT_EQ(cache.GetSpinCount(), kDllCacheSpinCount);

  HMODULE hA = cache.LoadDll(a.c_str());
  ASSERT_NE(hA, nullptr) << zv::loader::LastLoadError();
  EXPECT_EQ(cache.LoadDll(Upper(a).c_str()), hA) << "letter case ignored";
  EXPECT_EQ(cache.LoadDll(a.c_str()), hA);
  // Three requests have been answered by now. A count of 1 shows that the later two came from the
  // cache and took no further reference.
  EXPECT_EQ(zv::loader::RefCount(hA), 1) << "one LoadLibrary for the name";
  HMODULE hB = cache.LoadDll(b.c_str());
  ASSERT_NE(hB, nullptr);
  EXPECT_NE(hB, hA);
  EXPECT_EQ(cache.GetCount(), 2u);

  EXPECT_EQ(cache.LoadDll((kDriverFolder + "\\VQNONE84.DLL").c_str()), nullptr);
  EXPECT_EQ(cache.GetCount(), 2u) << "a failed load leaves nothing";

  // UnloadAll empties the cache but leaves it initialised, whereas dispose further down also
  // closes it until another Init.
  cache.UnloadAll();
  EXPECT_EQ(cache.GetCount(), 0u);
  EXPECT_EQ(zv::loader::RefCount(hA), 0);
  EXPECT_EQ(zv::loader::RefCount(hB), 0);

  // Still usable: the next request loads again.
  HMODULE hAgain = cache.LoadDll(a.c_str());
  ASSERT_NE(hAgain, nullptr);
  EXPECT_EQ(zv::loader::RefCount(hAgain), 1);

  cache.dispose();
  EXPECT_FALSE(cache.IsInitialized());
  EXPECT_EQ(zv::loader::RefCount(hAgain), 0);
  EXPECT_EQ(cache.LoadDll(a.c_str()), nullptr) << "closed after the dispose";
  // A repeated dispose must be accepted, with nothing left to free.
  cache.dispose();
  EXPECT_EQ(cache.GetCount(), 0u);
}

TEST(DllCacheTest, RefusesBareNamesAndFilesOutsideTheDriverFolder) {
  // Copies that a bare-name or relative search would find.
  Place("C:\\Windows\\System32", "VQCC84RE.DLL");
  Place(kDriverFolder, "VQCC84RE.DLL");
  const std::string cluster = Place(kClusterFolder, "VQCC84RE.DLL");
  CDllLoadMgr cache;
  cache.Init();
  // The last path climbs four levels from x64\3 to System32, where a copy really exists. The null
  // result therefore comes from the refusal and not from a missing file.
  for (const char* name : {"VQCC84RE.DLL", "VQCC84RE", "C:\\Windows\\System32\\VQCC84RE.DLL",
                           "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\..\\..\\..\\..\\VQCC84RE.DLL"})
    EXPECT_EQ(cache.LoadDll(name), nullptr) << name;
  EXPECT_EQ(cache.GetCount(), 0u);
  EXPECT_NE(cache.LoadDll(cluster.c_str()), nullptr) << "the cluster driver folder";
  cache.dispose();
}

TEST(DllCacheTest, ANameThatLoadsOnlyWidenedByteByByteIsCachedAsRequested) {
  // Byte 0x80 is the euro sign in the ANSI code page but U+0080 byte by byte.
  Place(kDriverFolder, std::u16string(u"VQ\u0080X84RE.DLL"));
  // The escape ends before X, which is no hex digit, so the name holds the single byte 0x80. Read
  // through the ANSI code page it names a file that does not exist; widened byte by byte it names
  // the copy placed above.
  const std::string narrow = kDriverFolder + "\\VQ\x80X84RE.DLL";
  CDllLoadMgr cache;
  cache.Init();
  HMODULE h = cache.LoadDll(narrow.c_str());
  ASSERT_NE(h, nullptr);
  // The entry must be kept under the name as requested. Otherwise this second request would miss
  // it and load again, and the count or the reference count would show 2.
  EXPECT_EQ(cache.LoadDll(narrow.c_str()), h);
  EXPECT_EQ(cache.GetCount(), 1u);
  EXPECT_EQ(zv::loader::RefCount(h), 1);
  cache.dispose();
}

TEST(DllCacheTest, TheOwningLibrarysDetachFreesItsCache) {
  const std::string owner = Place(kDriverFolder, "VQCO84RE.DLL");
  const std::string cached = Place(kDriverFolder, "VQCD84RE.DLL");
  HMODULE hOwner = LoadLibraryW(zv::Utf8ToUtf16(owner).c_str());
  ASSERT_NE(hOwner, nullptr) << zv::loader::LastLoadError();
  using CacheLoad = HMODULE (*)(LPCSTR);
  // The export works on the cache inside the loaded module, not on one of the test's own.
  auto cacheLoad = reinterpret_cast<CacheLoad>(GetProcAddress(hOwner, "ZvFwTestCacheLoad"));
  ASSERT_NE(cacheLoad, nullptr);

  HMODULE hCached = cacheLoad(cached.c_str());
  ASSERT_NE(hCached, nullptr);
  EXPECT_EQ(cacheLoad(Upper(cached).c_str()), hCached);
  EXPECT_EQ(zv::loader::RefCount(hCached), 1);
  // Refused although the same file is cached under its full path.
  EXPECT_EQ(cacheLoad("VQCD84RE.DLL"), nullptr);

  // Gives back the single reference taken above, so the owner detaches and its cache has to let go
  // of the cached library.
  EXPECT_TRUE(FreeLibrary(hOwner));
  EXPECT_EQ(zv::loader::RefCount(hCached), 0) << "freed by the owner's DLM_Dispose";
}

TEST(DllCacheTest, ConcurrentRequestsLoadOnce) {
  const std::string a = Place(kDriverFolder, "VQCT84RE.DLL");
  CDllLoadMgr cache;
  cache.Init();
  // Sized before the threads start, so each thread writes its own slot without a lock and the
  // vector does not move.
  std::vector<HMODULE> results(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] { results[i] = cache.LoadDll(a.c_str()); });
  // The results may be read only after the joins.
  for (std::thread& t : threads) t.join();
  ASSERT_NE(results[0], nullptr);
  for (HMODULE h : results) EXPECT_EQ(h, results[0]);
  EXPECT_EQ(cache.GetCount(), 1u);
  EXPECT_EQ(zv::loader::RefCount(results[0]), 1);
  cache.dispose();
}

// Run by DebugOutput.WithSwitchOn (debug_test.cpp) in a child process with
// the debug switch on.
class DllCacheDebugOnChild : public testing::Test {
 protected:
  // GTEST_SKIP leaves SetUp, and the test body is then not run. The capture is therefore created
  // only in the child process.
  void SetUp() override {
    const char* mode = std::getenv("ZV_DEBUG_TEST_MODE");
    if (!mode || std::string(mode) != "on") GTEST_SKIP() << "runs in a child process";
    capture_.emplace();
  }
  // Optional, so that a skipped run captures nothing; the capture ends with the fixture.
  std::optional<zv::debug::ScopedCapture> capture_;
};

TEST_F(DllCacheDebugOnChild, LogsLoadsRefusalsAndUnloads) {
  const std::string a = Place(kDriverFolder, "VQCL84RE.DLL");
  CDllLoadMgr cache;
  EXPECT_EQ(cache.LoadDll(a.c_str()), nullptr);
  // Take also empties the capture, which is why the next comparison can expect exactly one line.
  EXPECT_TRUE(HasLine(capture_->Take(), "Jt User  : DLM returned NULL!"));

  cache.Init();
  ASSERT_NE(cache.LoadDll(a.c_str()), nullptr);
  // A hit in the cache, which must not add a line.
  cache.LoadDll(a.c_str());
  std::vector<std::string> lines = capture_->Take();
  EXPECT_EQ(lines, std::vector<std::string>{"Jt User  : DLL " + a + " is not loaded. Loading it...\n"})
      << "logged once, on the load";

  EXPECT_EQ(cache.LoadDll("VQCL84RE.DLL"), nullptr);
  EXPECT_TRUE(HasLine(capture_->Take(),
                      "Jt User  : CDllLoadMgr::LoadDll(): refused VQCL84RE.DLL - not a file of the driver folder\n"));

  cache.dispose();
  lines = capture_->Take();
  EXPECT_TRUE(HasLine(lines, "Jt User  : Unloading module: " + a + "\n"));
  EXPECT_TRUE(HasLine(lines, "Jt User  : m_csLoad.SpinCount= 1024\n"));
  EXPECT_TRUE(HasLine(lines, "Jt User  : m_csLoad.RecursionCount= 0\n"));
  // After the dispose the cache answers as it did before Init, with the same message.
  EXPECT_EQ(cache.LoadDll(a.c_str()), nullptr);
  EXPECT_TRUE(HasLine(capture_->Take(), "Jt User  : DLM returned NULL!"));
}

}  // namespace
