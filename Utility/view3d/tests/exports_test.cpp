// The exports as outside callers reach them: the routing groups before and
// after the bitmap view exists, the named event and mutex of the library's
// start, the argument checks, and the display-driver check against the
// registry's device map, "System.ini" and "JtRX3DGD.ini".
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "model_fixture.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/threads.h"
#include "platform/version.h"
#include "test_state_dir.h"
#include "view3d_library.h"

namespace view3dtest {
namespace {

// Runs in a process of its own: the library is loaded by it, and the bitmap
// view must not exist yet.
TEST(Exports, RoutingBeforeAndAfterTheBitmapViewExists) {
  if (!std::getenv("ZV_VIEW3D_FRESH")) {
    setenv("ZV_VIEW3D_FRESH", "1", 1);
    EXPECT_EQ(zvtest::RunSelfInChild("Exports.RoutingBeforeAndAfterTheBitmapViewExists"), 0);
    unsetenv("ZV_VIEW3D_FRESH");
    return;
  }
  // The library starts at tick 4321 of the manual clock: its termination
  // event carries the count right-aligned in six places, not signalled.
  zv::clock::ScopedManualClock clock;
  zv::clock::SetTicks(4321);
  Library& l = Lib();
  ASSERT_EQ(l.bound, 23);
  HANDLE event = OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, "JtRX3D_EVE_TerminateApp-  4321");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(event);
  const std::string path = InstallDemo("C:\\Fresh");
  DWORD size = 1234;
  EXPECT_EQ(l.GetBitmapStream(3, 2, nullptr, &size), 0u);  // no bitmap view: size untouched
  EXPECT_EQ(size, 1234u);
  // Group A reaches the error-table object: the picture's alert entries.
  EXPECT_EQ(l.SetDataPath(nullptr, path.c_str()), 1);
  EXPECT_EQ(l.SetPicture(nullptr, 1, 5, 0x03, 0), 1);
  EXPECT_EQ(l.GetTroubleTipID(nullptr), 0xFFFFu);
  // Group B has no target: nothing happens.
  l.SetColor(nullptr, 1, 0x00FFFFFF);
  EXPECT_EQ(l.SetAlert(nullptr, 40034), 0);
  // Group C neither.
  EXPECT_EQ(l.SetMotionID(nullptr, 27), 0u);
  EXPECT_EQ(l.GetCameraID(nullptr), 0u);

  // The bitmap view from now on.
  EXPECT_EQ(l.CreateBmp(2), 0);
  EXPECT_EQ(l.SetDataPath(nullptr, path.c_str()), 1);
  EXPECT_EQ(l.SetPicture(nullptr, 1, 5, 0x03, 0), 1);
  void* notAView = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(l.SetMotionID(notAView, 27), 0u);  // group C: only a null handle
  EXPECT_EQ(l.SetMotionID(nullptr, 27), 27u);
  EXPECT_EQ(l.GetMotionID(nullptr), 27u);
  EXPECT_EQ(l.SetAlert(notAView, 40034), 1);  // group B: whatever the handle
  EXPECT_EQ(l.GetTroubleTipID(notAView), 501u);
  EXPECT_EQ(l.SetCameraID(nullptr, 12), 12u);
  EXPECT_EQ(l.SetCameraID(nullptr, 11), 0x8000u);
  // A second CreateBmp keeps the view and its picture.
  EXPECT_EQ(l.CreateBmp(1), 0);
  EXPECT_EQ(l.GetTroubleTipID(nullptr), 501u);
  EXPECT_EQ(l.GoNextError(nullptr), 501u);
  EXPECT_EQ(l.GoPrevError(nullptr), 501u);
  // Refused arguments.
  EXPECT_EQ(l.SetAlertTable(nullptr, nullptr, 2), 0);
  zv::view3d::AlertItem item{0, 5, 8, 4, 0};
  EXPECT_EQ(l.SetAlertTable(nullptr, &item, -1), 0);
  EXPECT_EQ(l.SetAlertTable(nullptr, &item, 1), 1);
  EXPECT_EQ(l.SetMotionIDS(nullptr, nullptr, 3), 27u);
  const WORD ids[2] = {29, 18};
  EXPECT_EQ(l.SetMotionIDS(nullptr, ids, 2), 18u);
  // Widened arguments: only the low 16 bits count.
  EXPECT_EQ(l.SetPicture(nullptr, 0x10001, 0x50005, 0x03, 0), 1);
  EXPECT_EQ(l.SetDataPath(nullptr, ""), 0);
  EXPECT_EQ(l.SetPicture(nullptr, 1, 5, 0x03, 0), 0);  // no data path: not found
  EXPECT_EQ(l.SetDataPath(nullptr, nullptr), 0);
}

class DisplayCheck : public ::testing::Test {
 protected:
  void TearDown() override {
    zv::settings::Clear(zv::version::kSetting);
    zv::settings::Clear(zv::version::kPlatformSetting);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\VIDEO");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Video\\{0}\\0000");
    WriteFile(u"C:\\Windows\\JtRX3DGD.ini", {});
    WriteFile(u"C:\\Windows\\System.ini", {});
  }
  static void DeviceMap(const char* value, const char* description) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\VIDEO", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "\\Device\\Video0", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
    if (!description) return;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Video\\{0}\\0000", 0, nullptr,
                              0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Device Description", 0, REG_SZ, reinterpret_cast<const BYTE*>(description),
                   static_cast<DWORD>(std::strlen(description) + 1));
    RegCloseKey(key);
  }
  static void List(const std::string& text) {
    WriteFile(u"C:\\Windows\\JtRX3DGD.ini", std::vector<uint8_t>(text.begin(), text.end()));
  }
};

TEST_F(DisplayCheck, NtFamilyDeviceDescriptions) {
  ASSERT_EQ(Lib().bound, 23);
  struct Case {
    const char* name;
    const char* os;
    const char* value;
    const char* description;
    const char* list;
    DWORD result;
  } cases[] = {
      {"listed, any value on version 10", "10.0.19045", "\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Video\\{0}\\0000",
       "Mesa llvmpipe software renderer", "[Critical Driver]\nllvmpipe=Win98,NT4\n", 1},
      {"listed for XP on XP", "5.1.2600", "\\REGISTRY\\MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Video\\{0}\\0000",
       "Mesa llvmpipe software renderer", "[Critical Driver]\nllvmpipe=Win2K,WinXP\n", 1},
      {"listed for NT4 on XP", "5.1.2600", "\\REGISTRY\\MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Video\\{0}\\0000",
       "Mesa llvmpipe software renderer", "[Critical Driver]\nllvmpipe=NT4\n", 0},
      {"not listed", "5.1.2600", "SYSTEM\\CurrentControlSet\\Control\\Video\\{0}\\0000", "Mesa llvmpipe",
       "[Critical Driver]\nradeon=WinXP\n", 0},
      {"no prefix: opened as it stands", "5.0.2195", "SYSTEM\\CurrentControlSet\\Control\\Video\\{0}\\0000",
       "Mesa llvmpipe", "[Critical Driver]\nllvm=Win2K\n", 1},
      {"no list file", "5.1.2600", "SYSTEM\\CurrentControlSet\\Control\\Video\\{0}\\0000", "Mesa llvmpipe", "",
       0x80000002},
      {"an empty device map value", "5.1.2600", "", nullptr, "[Critical Driver]\nllvm=WinXP\n", 0x80000001},
      {"a device key that does not exist", "5.1.2600", "SYSTEM\\Nowhere", nullptr, "[Critical Driver]\nllvm=WinXP\n",
       0x80000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    zv::settings::Set(zv::version::kSetting, c.os);
    DeviceMap(c.value, c.description);
    List(c.list);
    EXPECT_EQ(Lib().CheckDisplayDriver(), c.result);
  }
  // Without the device map.
  TearDown();
  List("[Critical Driver]\nllvm=WinXP\n");
  EXPECT_EQ(Lib().CheckDisplayDriver(), 0x80000001u);
  // A device map without the value: no name, and no list gives 0x80000002.
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\VIDEO", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  RegCloseKey(key);
  EXPECT_EQ(Lib().CheckDisplayDriver(), 0u);
  List("");
  EXPECT_EQ(Lib().CheckDisplayDriver(), 0x80000002u);
}

TEST_F(DisplayCheck, NinetyFiveFamilyReadsSystemIni) {
  zv::settings::Set(zv::version::kPlatformSetting, "1");
  const std::string ini = "[boot.description]\ndisplay.drv=Super VGA llvmpipe\n";
  WriteFile(u"C:\\Windows\\System.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
  List("[Critical Driver]\nllvmpipe=Win98,NT4\n");
  zv::settings::Set(zv::version::kSetting, "4.10.1998");
  EXPECT_EQ(Lib().CheckDisplayDriver(), 1u);
  zv::settings::Set(zv::version::kSetting, "4.90.3000");
  EXPECT_EQ(Lib().CheckDisplayDriver(), 0u);
  WriteFile(u"C:\\Windows\\System.ini", {});
  EXPECT_EQ(Lib().CheckDisplayDriver(), 0x80000001u);
  zv::settings::Set(zv::version::kPlatformSetting, "0");  // neither family
  EXPECT_EQ(Lib().CheckDisplayDriver(), 0x80000001u);
}

}  // namespace
}  // namespace view3dtest
