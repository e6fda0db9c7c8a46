// The application-profile list on a connection (a client of a print
// server): with the server's list lock or without the user's own profiles
// the server's bindings are shown read-only with the server's note (no OK,
// no Add); with the user's own profiles the user's bindings are editable.
// Each state is also written as a picture into snapshots/profile/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/profile_api.h"
#include "framework/profile_app_links.h"
#include "modal_script.h"
#include "platform/commctrl_listview.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/msgbox.h"
#include "profile/app_profile_dlg.h"
#include "profile/control_set_profil.h"
#include "profile/profile_page.h"
#include "profile_test_printer.h"

namespace {
using profiletest::CPagePrinterData;
using profiletest::kModelDriver;
using profiletest::ProfilePageTest;

ProfileAppLink Link(const char* app, const char* file) {
  ProfileAppLink l{};
  std::strcpy(l.szProfileName, "Factory Default");
  std::strcpy(l.szProfileDescription, "The settings the printer came with");
  std::strcpy(l.szAppName, app);
  std::strcpy(l.szAppFileName, file);
  return l;
}

void Snap(HWND h, const std::string& name) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, hgt = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(h, true, &pixels, &w, &hgt));
  std::filesystem::create_directories(ZV_SNAPSHOT_DIR);
  std::string error;
  const zv::ui::SurfaceView view{w, hgt, static_cast<ptrdiff_t>(w) * 4,
                                 reinterpret_cast<const uint8_t*>(pixels.data())};
  ASSERT_TRUE(zv::ui::WriteSnapshotPng(std::filesystem::path(ZV_SNAPSHOT_DIR) / (name + ".png"), view, &error))
      << error;
}

// The connection's printer data with the driver's resource module, and the
// English texts of the stand-in's string list (the driver's module manager,
// which finds the module's own tables, is not loaded here).
class CClientData : public CPagePrinterData {
 public:
  HMODULE hResources = nullptr;
  HMODULE GetResourceModule() override { return hResources; }
  bool ReadStandInStrings() {
    std::ifstream in(ZV_STANDIN_STRINGS);
    bool bEnglish = false;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line[0] == '[') {
        bEnglish = line == "[0409]";
        continue;
      }
      const size_t open = line.find(" \"");
      if (!bEnglish || open == std::string::npos || line.size() < open + 3 || line.back() != '"') continue;
      const UINT id = static_cast<UINT>(std::strtoul(line.c_str(), nullptr, 10));
      if (!strings.count(id)) strings[id] = zv::Utf8ToUtf16(line.substr(open + 2, line.size() - open - 3));
    }
    return !strings.empty();
  }
};

// A value of the server's printer data of the connection.
void ServerValue(const char* name, DWORD type, const void* data, DWORD cb) {
  const std::u16string key =
      std::u16string(zv::spooler::kPrintersKey) + u"\\,,srv4,Shared Laser" + u"\\PrinterDriverData";
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  const std::u16string value = zv::Utf8ToUtf16(name);
  EXPECT_EQ(RegSetValueExW(hKey, value.c_str(), 0, type, static_cast<const BYTE*>(data), cb), ERROR_SUCCESS);
  RegCloseKey(hKey);
}

TEST_F(ProfilePageTest, AClientsApplicationListIsReadOnlyUnlessTheProfilesAreItsOwn) {
  const std::u16string connection = u"\\\\srv4\\Shared Laser";
  // A driver of the fixture model with the resource module, which holds
  // the dialog and its texts.
  constexpr char16_t kClientDriver[] = u"Morvade ZV-C4535 Client";
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kClientDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                            {u"VQRc60_ENU.dll"}));
  const std::filesystem::path resources = std::filesystem::path(::testing::TempDir()) / "VQRc60_ENU.dll";
  std::filesystem::copy_file(ZV_FW_UIRESMODULE_PATH, resources, std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(zv::spooler::InstallDriverFiles(kClientDriver, {mdtest::FixtureModel(), resources}));
  ASSERT_TRUE(zv::spooler::AddConnection(u"srv4", u"Shared Laser", kClientDriver, u"LPT1:"));
  HMODULE hResources = LoadLibraryW(zv::Utf8ToUtf16(resources.string()).c_str());
  ASSERT_NE(hResources, nullptr);
  struct Case {
    const char* snapshot;
    bool listLock;
    bool ownProfiles;  // pdMain +4635
    bool readOnly;
    std::u16string firstApp;
  };
  const Case cases[] = {
      {"applications-read-only", true, true, true, u"Server Editor"},
      {"applications-client", false, false, true, u"Server Editor"},
      {"applications-client-own", false, true, false, u"My Viewer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snapshot);
    CClientData data;
    data.hResources = hResources;
    ASSERT_TRUE(data.ReadStandInStrings());
    CControlSetProfil owner{nullptr};
    ASSERT_TRUE(BindData(data, owner, connection.c_str()));
    ApiControlSetProfil& page = *owner.GetPage();
    ASSERT_EQ(page.InitProfileData(nullptr, true), 1);
    ASSERT_TRUE(page.IsClient());
    // The server's profile table and bindings (written straight into the
    // connection's printer data, as the server keeps them), and the user's own.
    ProfileTableRecord factory{};
    std::strcpy(factory.szName, "Factory Default");
    std::strcpy(factory.szDescription, "The settings the printer came with");
    const ProfileAppLink server = Link("Server Editor", "editor.exe");
    const DWORD one = 1;
    ServerValue(kProfileDataValue, REG_BINARY, &factory, sizeof(factory));
    ServerValue(kProfileAppDataValue, REG_BINARY, &server, sizeof(server));
    ServerValue(kProfileAppCountValue, REG_DWORD, &one, sizeof(one));
    ASSERT_TRUE(profile_app_links::Write(&data, true, {Link("My Viewer", "viewer.exe")}));
    auto* pMain = reinterpret_cast<PDMAIN*>(data.GetMainPrivateData());
    ASSERT_NE(pMain, nullptr);
    pMain->bProfilesPerUser = c.ownProfiles ? 1 : 0;
    PRINTER_SETUP* pSetup = data.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    if (c.listLock) pSetup->sAdminFlags.dwFlags |= 1u << 17;

    zvtest::ModalScript script;
    int rows = -1;
    bool bOk = false, bAdd = false;
    std::u16string note, first;
    script.Then([&](HWND hList) {
      HWND lv = GetDlgItem(hList, 1068);
      rows = static_cast<int>(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0));
      WCHAR sz[64] = {};
      LVITEMW item{};
      item.pszText = sz;
      item.cchTextMax = 64;
      SendMessageW(lv, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
      first = sz;
      bOk = IsWindowEnabled(GetDlgItem(hList, IDOK)) != FALSE;
      bAdd = IsWindowEnabled(GetDlgItem(hList, 106)) != FALSE;
      Snap(hList, c.snapshot);
      SendMessageW(hList, WM_COMMAND, IDCANCEL, 0);
    });
    CAppProfileDlg dlg;
    EXPECT_EQ(dlg.DoModal(nullptr, pMain, &owner, nullptr), 0);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(dlg.IsReadOnly(), c.readOnly);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(first, c.firstApp);
    EXPECT_EQ(bOk, !c.readOnly);
    EXPECT_EQ(bAdd, !c.readOnly);
    if (c.listLock) pSetup->sAdminFlags.dwFlags &= ~(1u << 17);
  }
  FreeLibrary(hResources);
  zv::spooler::DeletePrinter(std::u16string_view(connection));
  zv::spooler::DeletePrinterDriver(kClientDriver);
}

}  // namespace
