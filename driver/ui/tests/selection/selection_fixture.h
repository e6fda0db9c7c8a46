// A universal-driver printer for the printer selection's tests: its driver
// folder holds the stand-in resource module (the UI strings), the SNMP
// library and the test model; the printer-data object is a real one.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/dll_cache.h"
#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/commctrl_tooltip.h"
#include "platform/spooler.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "printer_data_model_test_support.h"

namespace seltest {

inline constexpr char16_t kDriver[] = u"Morvade Universal Driver Sel";
inline constexpr char16_t kPrinter[] = u"Select Laser";
inline constexpr char16_t kPerUserRoot[] = u"SOFTWARE\\Morvade Quel";

// Writes a window's picture for review (build/<preset>/snapshots/selection/).
inline void SnapshotForReview(HWND top, const char* name) {
  InvalidateRect(top, nullptr, TRUE);
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(top, false, &pixels, &w, &h));
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("selection", name, view).empty());
}

// The text a page's tooltip window gives the button with the id (empty
// when it has no tool for it).
inline std::u16string TipText(HWND hTip, HWND hPage, int nId) {
  WCHAR text[400] = {};
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = hPage;
  ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(hPage, nId));
  ti.lpszText = text;
  if (!hTip || !ti.uId) return {};
  SendMessageW(hTip, TTM_GETTEXTW, 400, reinterpret_cast<LPARAM>(&ti));
  return text;
}

// A key pressed on a page's button that has the focus.
inline void PressOnButton(HWND hPage, int nId, BYTE vk) {
  SetFocus(GetDlgItem(hPage, nId));
  zv::ui::PumpUntilIdle();
  zv::ui::Press(vk);
  zv::ui::PumpUntilIdle();
}

inline LRESULT HostWindowProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcW(h, msg, w, l); }

// A window standing for the selection dialog: its page frame (1044), OK and
// Cancel.
inline HWND MakePageHost(const char16_t* className, HWND* pOk) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostWindowProc;
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  HWND host = CreateWindowExW(0, className, u"Printer Selection", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 720, 560,
                              nullptr, nullptr, nullptr, nullptr);
  if (!host) return nullptr;
  CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 8, 8, 690, 470, host, reinterpret_cast<HMENU>(1044), nullptr, nullptr);
  HWND ok = CreateWindowExW(0, u"BUTTON", u"OK", WS_CHILD | WS_VISIBLE, 540, 500, 70, 24, host,
                            reinterpret_cast<HMENU>(1), nullptr, nullptr);
  CreateWindowExW(0, u"BUTTON", u"Cancel", WS_CHILD | WS_VISIBLE, 620, 500, 70, 24, host, reinterpret_cast<HMENU>(2),
                  nullptr, nullptr);
  if (pOk) *pOk = ok;
  return host;
}

class SelectionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library's own start (its DllMain) opens the DLL cache the UI strings load through.
    DLM_Initialize();
    // The supported-model list (the driver's DAT file).
    const std::filesystem::path list = std::filesystem::temp_directory_path() / "ZVSEL.DAT";
    {
      std::ofstream out(list, std::ios::binary);
      out << "S,ZV M4125,Mono,A4,x,ZV-M4125.MDX\r\nS,ZV C4535,Color,A4,x,ZV-C4535.MDX\r\n"
             "S,ZV T9000,Tint,A4,x,ZV-T9000.MDX\r\nS,ZV P3000,Mono,VQ,x,ZV-P3000.MDX\r\n";
      ASSERT_TRUE(out.good());
    }
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                              {u"VQRc60_ENU.dll", u"vqDiscover.dll", u"ZVSEL.DAT"}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(
        kDriver, {ZV_SEL_RESMODULE_PATH, ZV_VQDISCOVER_PATH, mdtest::FixtureModel(), list}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    Bind();
  }
  void TearDown() override {
    pd_.reset();
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    RegDeleteTreeW(HKEY_CURRENT_USER, kPerUserRoot);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Cluster");
  }
  // Makes this machine a node of the cluster "CLUSRV" (the cluster
  // library and the spooler answer from these settings), or no node, and
  // binds the printer data again to see it.
  void SetClusterNode(bool bNode) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Cluster");
    if (bNode) {
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Cluster", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                ERROR_SUCCESS);
      const std::u16string name = u"CLUSRV";
      ASSERT_EQ(RegSetValueExW(key, u"ClusterName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                               static_cast<DWORD>((name.size() + 1) * 2)),
                ERROR_SUCCESS);
      RegCloseKey(key);
    }
    Bind();
    ASSERT_EQ(pd_->IsClusterPrinter(), bNode);
  }
  void Bind() {
    pd_.reset();
    pd_ = std::make_unique<CPrinterData>();
    ASSERT_TRUE(pd_->Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }

  std::vector<BYTE> Value(const char* name) {
    DWORD cb = 0;
    pd_->GetPrinterRegData(name, nullptr, &cb);
    std::vector<BYTE> b(cb);
    if (cb && !pd_->GetPrinterRegData(name, b.data(), &cb)) b.clear();
    return b;
  }
  bool Has(const char* name) {
    DWORD cb = 0;
    pd_->GetPrinterRegData(name, nullptr, &cb);
    return cb != 0;
  }
  void PutDword(const char* name, DWORD v) { ASSERT_TRUE(pd_->SetPrinterRegData(name, REG_DWORD, &v, sizeof v)); }
  void PutBinary(const char* name, const void* p, size_t n) {
    ASSERT_TRUE(pd_->SetPrinterRegData(name, REG_BINARY, p, static_cast<DWORD>(n)));
  }
  void PutText(const char* name, const std::u16string& t) {
    ASSERT_TRUE(pd_->SetPrinterRegData(name, REG_SZ, t.c_str(), static_cast<DWORD>((t.size() + 1) * 2)));
  }
  // The printer's port as the spooler has it now (read again, through
  // printer data of its own: the pages under test keep pd_).
  std::u16string PrinterPort() {
    CPrinterData pd;
    if (!pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false)) return u"?";
    DWORD cb = 0;
    pd.GetPrinterInfo(2, nullptr, 0, &cb);
    std::vector<BYTE> b(cb);
    if (!cb || !pd.GetPrinterInfo(2, b.data(), cb, &cb)) return u"?";
    return reinterpret_cast<PRINTER_INFO_2W*>(b.data())->pPortName;
  }
  std::u16string String(UINT id) {
    WCHAR sz[260] = {};
    pd_->GetString(id, sz, 260, nullptr, 0);
    return sz;
  }

  std::unique_ptr<CPrinterData> pd_;
};

}  // namespace seltest
