// What the Layout dialogs' tests host a dialog with: a printer-data object
// over the stand-in resource module with printer-data and per-user values in
// memory and a model image built record by record, a control-set
// collection, an owner window, a script that runs inside the next dialog's
// modal loop, and PNG snapshots of the dialog.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "printer_data_model_test_support.h"
#include "printer_data_values_test_support.h"
#include "framework/pdmain.h"
#include "platform/hooks.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/threads.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "uifeat/main_control_sets.h"

namespace dlgtest {

inline HMODULE ResourceModule() {
  static HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_UIFEAT_RESMODULE_PATH).c_str());
  return h;
}

// Printer data of a test: the stand-in's strings, printer-data values and
// per-user values in memory, and whether this process is a client.
class DialogPrinterData : public mdtest::CValuesPrinterData {
 public:
  std::map<std::string, std::vector<BYTE>> userValues;
  bool bClient = false;

  DialogPrinterData() { UseSetup(); }
  HMODULE GetResourceModule() override { return ResourceModule(); }
  // The stand-in's English texts; "S<id>" for an id it has no text for.
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    if (!pszBuffer || cchBuffer == 0) return 0;
    const auto& table = EnglishTexts();
    auto it = table.find(uStringId);
    const std::u16string text =
        it != table.end() ? it->second : u"S" + zv::Utf8ToUtf16(std::to_string(uStringId));
    const size_t n = std::min<size_t>(text.size(), cchBuffer - 1);
    std::memcpy(pszBuffer, text.data(), n * sizeof(char16_t));
    pszBuffer[n] = u'\0';
    return static_cast<INT>(n);
  }
  // The resource compiler's escapes \r, \n, \t, \\ and \" of a text.
  static std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\\' || i + 1 == text.size()) {
        out += text[i];
        continue;
      }
      const char e = text[++i];
      out += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
    return out;
  }
  // The [0409] table of the stand-in's strings file: lines <id> "<text>".
  static const std::map<UINT, std::u16string>& EnglishTexts() {
    static const std::map<UINT, std::u16string> table = [] {
      std::map<UINT, std::u16string> t;
      std::ifstream in(ZV_STANDIN_STRINGS);
      std::string line;
      bool english = false;
      while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
          english = line == "[0409]";
          continue;
        }
        const size_t space = line.find(" \"");
        if (!english || space == std::string::npos || line.size() < space + 3 || line.back() != '"') continue;
        const std::string id = line.substr(0, space);
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        t[static_cast<UINT>(std::stoul(id))] = zv::Utf8ToUtf16(Unescaped(line.substr(space + 2, line.size() - space - 3)));
      }
      return t;
    }();
    return table;
  }
  bool IsThisClient() override { return bClient; }
  bool GetUserReg(LPCSTR name, LPVOID pData, LPDWORD pcb) override {
    auto it = userValues.find(name);
    if (it == userValues.end()) {
      if (pcb) *pcb = 0;
      return false;
    }
    const DWORD cbHave = pcb ? *pcb : 0;
    if (pcb) *pcb = static_cast<DWORD>(it->second.size());
    if (!pData || cbHave < it->second.size()) return false;
    std::memcpy(pData, it->second.data(), it->second.size());
    return true;
  }
  void SetUserDword(const std::string& name, DWORD value) {
    userValues[name].assign(reinterpret_cast<const BYTE*>(&value), reinterpret_cast<const BYTE*>(&value) + 4);
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(GetMainPrivateData()); }
};

// A printer of a test: its model image, printer data (a DialogPrinterData
// or a class derived from it), DEVMODE and collection.
template <typename PrinterData>
struct PrinterOf {
  PrinterOf() {
    header = image.AddHeader();
    devmode = mdtest::MakeDevMode();
  }
  template <typename T>
  void H(DWORD offset, T value) {
    image.Put(header + offset, value);
  }
  void HBits(DWORD offset, std::initializer_list<int> bits) {
    DWORD v = 0;
    std::memcpy(&v, image.Bytes().data() + header + offset, 4);
    for (int b : bits) v |= 1u << b;
    H<DWORD>(offset, v);
  }
  size_t Add(WORD section, WORD index, DWORD length) { return image.Add(section, index, length); }
  template <typename T>
  void R(size_t record, DWORD offset, T value) {
    image.Put(record + offset, value);
  }
  // Loads the image and the DEVMODE and binds the collection.
  void Load() {
    pd.UseImage(image);
    pd.UseDevMode(devmode);
    sets.SetPrinterData(&pd);
    sets.SetModuleIndex(1);
  }
  PDMAIN* Main() { return pd.Main(); }
  PRINTER_SETUP& Setup() { return pd.setup; }

  mdtest::ModelImage image;
  size_t header = 0;
  std::vector<BYTE> devmode;
  PrinterData pd;
  CMainControlSets sets{nullptr};
};
using Printer = PrinterOf<DialogPrinterData>;

// Runs a script once inside the modal loop of the next dialog this thread
// activates; the dialog is given. A dialog the script leaves open is
// cancelled when the script returns, so that a test never waits on it. The
// owner is a plain top-level window of the test.
class ModalScript {
 public:
  explicit ModalScript(std::function<void(HWND dlg)> script) : m_script(std::move(script)) {
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &OwnerProc;
      wc.lpszClassName = u"ZvLayoutDialogOwner";
      return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    m_hOwner = CreateWindowExW(0, u"ZvLayoutDialogOwner", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
    Current() = this;
    m_hHook = SetWindowsHookExW(WH_CBT, &CbtProc, nullptr, GetCurrentThreadId());
    EXPECT_NE(m_hHook, nullptr);
  }
  ~ModalScript() {
    if (m_hHook) UnhookWindowsHookEx(m_hHook);
    Current() = nullptr;
    if (IsWindow(m_hOwner)) DestroyWindow(m_hOwner);
  }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  HWND Owner() const { return m_hOwner; }
  bool Ran() const { return m_bRan; }
  WORD Template() const { return m_wTemplate; }

 private:
  static constexpr UINT kRunScript = WM_APP + 0x4C;
  static ModalScript*& Current() {
    thread_local ModalScript* p = nullptr;
    return p;
  }
  static LRESULT CbtProc(int nCode, WPARAM wParam, LPARAM lParam) {
    ModalScript* self = Current();
    if (nCode == HCBT_ACTIVATE && self && !self->m_bPosted) {
      HWND h = reinterpret_cast<HWND>(wParam);
      WCHAR cls[16] = {};
      GetClassNameW(h, cls, 16);
      if (std::u16string(cls) == u"#32770") {
        self->m_bPosted = true;
        self->m_wTemplate = zv::ui::DialogTemplateBeingMade();
        PostMessageW(self->m_hOwner, kRunScript, 0, reinterpret_cast<LPARAM>(h));
      }
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
  }
  static LRESULT OwnerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    ModalScript* self = Current();
    if (msg == kRunScript && self) {
      HWND dlg = reinterpret_cast<HWND>(lParam);
      self->m_bRan = true;
      zv::ui::PumpUntilIdle();
      if (self->m_script) self->m_script(dlg);
      if (IsWindow(dlg) && IsWindowVisible(dlg)) PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
      return 0;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
  }

  std::function<void(HWND)> m_script;
  HWND m_hOwner = nullptr;
  HHOOK m_hHook = nullptr;
  bool m_bPosted = false;
  bool m_bRan = false;
  WORD m_wTemplate = 0;
};

// Replaces an edit's whole text as a paste does (one change notification).
inline void PasteText(HWND dlg, int id, const std::u16string& text) {
  HWND edit = GetDlgItem(dlg, id);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  zv::ui::PumpUntilIdle();
}
// Types into an empty edit, one key a character.
inline void TypeText(HWND dlg, int id, const std::u16string& text) {
  HWND edit = GetDlgItem(dlg, id);
  zv::ui::Click(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  zv::ui::Press(VK_DELETE);
  zv::ui::Type(text);
}
// Moves the focus to the OK button (the edit that had it loses it).
inline void LeaveEdit(HWND dlg) {
  SetFocus(GetDlgItem(dlg, IDOK));
  zv::ui::PumpUntilIdle();
}
inline std::u16string ItemText(HWND dlg, int id) { return zv::ui::Text(GetDlgItem(dlg, id)); }
inline bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
inline bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

// Writes <build>/snapshots/layout/<name>.png of the dialog as it shows now.
inline void Snapshot(HWND dlg, const std::string& name) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &pixels, &w, &h)) << name;
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  std::filesystem::create_directories(ZV_LAYOUT_SNAPSHOT_DIR);
  std::string error;
  EXPECT_TRUE(zv::ui::WriteSnapshotPng(std::filesystem::path(ZV_LAYOUT_SNAPSHOT_DIR) / (name + ".png"), view, &error))
      << name << ": " << error;
}

}  // namespace dlgtest
