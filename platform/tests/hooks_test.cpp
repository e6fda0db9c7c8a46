#include "platform/hooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/mapping.h"
#include "test_state_dir.h"

namespace {

namespace stdfs = std::filesystem;

bool InChild() {
  const char* v = std::getenv("ZV_TEST_STATE_INHERIT");
  return v && *v == '1';
}

// ---------------------------------------------------------------------------
// Shared mappings

TEST(Mappings, NamedMappingsShareBytesAndOpenNeedsALiveOne) {
  HANDLE a = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, u"Local\\ZvMapTest");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE b = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, u"ZVMAPTEST");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  auto* va = static_cast<char*>(MapViewOfFile(a, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  auto* vb = static_cast<char*>(MapViewOfFile(b, FILE_MAP_READ, 0, 16, 16));
  ASSERT_NE(va, nullptr);
  ASSERT_NE(vb, nullptr);
  std::strcpy(va + 16, "shared");
  EXPECT_STREQ(vb, "shared");
  HANDLE ro = OpenFileMappingW(FILE_MAP_READ, FALSE, u"ZvMapTest");
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(MapViewOfFile(ro, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(MapViewOfFile(a, FILE_MAP_READ, 0, 8192, 0), nullptr);  // past the end
  CloseHandle(a);
  CloseHandle(b);
  CloseHandle(ro);
  EXPECT_STREQ(va + 16, "shared");  // views outlive the handles
  EXPECT_TRUE(UnmapViewOfFile(va));
  EXPECT_TRUE(UnmapViewOfFile(vb));
  EXPECT_FALSE(UnmapViewOfFile(vb));
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, u"ZvMapTest"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  struct Bad {
    HANDLE file;
    DWORD protect;
    DWORD size;
  } bad[] = {{nullptr, PAGE_READWRITE, 10}, {INVALID_HANDLE_VALUE, PAGE_READWRITE, 0}, {INVALID_HANDLE_VALUE, 0x40, 10}};
  for (const Bad& c : bad) {
    EXPECT_EQ(CreateFileMappingW(c.file, nullptr, c.protect, 0, c.size, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST(Mappings, SharedSectionIsTheSameMemoryOnEveryCall) {
  auto* a = static_cast<uint32_t*>(zv::mapping::SharedSection(u".ZVSECT", 12));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[0], 0u);
  a[1] = 77;
  auto* b = static_cast<uint32_t*>(zv::mapping::SharedSection(u".zvsect", 12));
  EXPECT_EQ(a, b);
  EXPECT_EQ(zv::mapping::SharedSection(u"bad\\name", 4), nullptr);
}

// ---------------------------------------------------------------------------
// Global hooks and the power broadcast

using InstallFn = BOOL (*)();
using ReadFn = void (*)(int32_t*, int32_t*, uint32_t*, int32_t*);

struct Seen {
  int32_t attaches, calls;
  uint32_t event;
  int32_t pid;
};

Seen ReadSeen(HMODULE m) {
  Seen s{};
  reinterpret_cast<ReadFn>(GetProcAddress(m, "ZvHookRead"))(&s.attaches, &s.calls, &s.event, &s.pid);
  return s;
}

std::u16string PlaceHookModule() {
  const std::u16string folder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
  stdfs::path host = zv::fs::ToHostPath(folder);
  stdfs::create_directories(host);
  stdfs::copy_file(ZV_HOOKLIB_PATH, host / "ZvHookLib.DLL", stdfs::copy_options::overwrite_existing);
  return folder + u"\\ZvHookLib.DLL";
}

TEST(HooksChild, BroadcastsResume) {
  if (!InChild()) GTEST_SKIP() << "runs in a child process";
  EXPECT_EQ(zv::hooks::BroadcastPower(PBT_APMRESUMESUSPEND), 1);
}

TEST(Hooks, PowerBroadcastLoadsTheHookingModuleIntoTheBroadcasterAndCallsTheChain) {
  HMODULE m = LoadLibraryW(PlaceHookModule().c_str());
  ASSERT_NE(m, nullptr) << zv::loader::LastLoadError();
  Seen before = ReadSeen(m);
  EXPECT_GE(before.attaches, 1);  // DllEntryPoint ran: the module has no DllMain
  ASSERT_TRUE(reinterpret_cast<InstallFn>(GetProcAddress(m, "ZvHookInstall"))());
  EXPECT_EQ(zv::hooks::GlobalHookCount(), 1u);

  EXPECT_EQ(zv::hooks::BroadcastPower(PBT_APMSUSPEND), 1);
  Seen here = ReadSeen(m);
  EXPECT_EQ(here.calls, before.calls + 1);
  EXPECT_EQ(here.event, PBT_APMSUSPEND);
  EXPECT_EQ(here.pid, getpid());

  ASSERT_EQ(zvtest::RunSelfInChild("HooksChild.*"), 0);
  Seen there = ReadSeen(m);
  EXPECT_EQ(there.calls, here.calls + 1);
  EXPECT_EQ(there.event, PBT_APMRESUMESUSPEND);
  EXPECT_NE(there.pid, getpid());
  EXPECT_EQ(there.attaches, here.attaches + 1);  // loaded into the child: its entry ran there

  ASSERT_TRUE(reinterpret_cast<InstallFn>(GetProcAddress(m, "ZvHookUninstall"))());
  EXPECT_EQ(zv::hooks::GlobalHookCount(), 0u);
  EXPECT_EQ(zv::hooks::BroadcastPower(PBT_APMRESUMEAUTOMATIC), 0);
  EXPECT_FALSE(reinterpret_cast<InstallFn>(GetProcAddress(m, "ZvHookUninstall"))());
  FreeLibrary(m);
}

LRESULT NotInAModule(int, WPARAM, LPARAM) { return 0; }

TEST(Hooks, RefusedHooks) {
  EXPECT_EQ(SetWindowsHookExW(2, NotInAModule, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_FILTER));
  EXPECT_EQ(SetWindowsHookExW(WH_CALLWNDPROC, NotInAModule, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOOK_NEEDS_HMOD));
  EXPECT_FALSE(UnhookWindowsHookEx(reinterpret_cast<HHOOK>(0x1234)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_HANDLE));
  EXPECT_EQ(CallNextHookEx(nullptr, 0, 0, 0), 0);  // outside a chain
}

}  // namespace
