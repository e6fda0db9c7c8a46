// The Basic page hosted as the sheet hosts it, for the tests of its
// pictures, colour controls, paper-size rules and defaults: a printer on a
// fixture model over the stand-in resource module, the main collection,
// a sheet window with its page, the Basic tab shown and activated.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../tests/tab_test_support.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/ui/picture_draw_log.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "printer_data_model_test_support.h"
#include "uifeat/basic_tab.h"
#include "uifeat/main_control_sets.h"

namespace basictest {

// Builds a Basic tab on a real sheet window from an XML model, so that tests can change the
// printer's state and look at the page. The model file is compiled to a binary image, which the
// printer data adopts along with the English texts. World then owns the printer data, the UI
// manager, the control sets and the windows. Model header, setup and DEVMODE changes belong
// between constructing World and calling Open. Afterwards the queries read the live controls, and
// the picture methods read a shared draw log that World clears at its start and Repaint clears
// before each paint.
inline void CompileModel(const std::filesystem::path& file, std::vector<BYTE>& image) {
  CXMLParser parser;
  ASSERT_EQ(parser.LoadXML(zv::Utf8ToUtf16(file.string()).c_str()), S_OK) << file;
  ASSERT_TRUE(parser.BuildSections());
  BYTE* pImage = nullptr;
  DWORD cbImage = 0;
  ASSERT_TRUE(parser.GetModelData(&pImage, &cbImage, nullptr));
  image.assign(pImage, pImage + cbImage);
  // The image comes as a C allocation that the caller owns, so it is released here once its bytes
  // are copied.
  std::free(pImage);
}

// The colour demo model (ZV-C4535) or the monochrome one (ZV-M2130), with
// the choices a test makes.
class BasicPrinterData : public tabtest::TabPrinterData {
 public:
  bool bWrite = true;
  bool bClient = false;
  // Values set here answer GetUserReg by name; names not in the map go to the base class.
  std::map<std::string, std::vector<BYTE>> userValues;

  explicit BasicPrinterData(const char* pszModel = "ZV-C4535.xml") {
    CompileModel(mdtest::TestDataFolder() / "models" / pszModel, model);
    // A failed ASSERT in CompileModel only leaves that function, so the constructor still runs on
    // and must check for an empty image.
    if (!model.empty()) {
      EXPECT_TRUE(SetModelDataForTest(model.data(), static_cast<DWORD>(model.size())));
    }
    wLanguage = 0x0409;
    LoadEnglishTexts();
  }
  void LoadEnglishTexts() {
    std::ifstream in(ZV_STANDIN_STRINGS);
    std::string line;
    bool bEnglish = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] == '[') {
        // Entries count only below the [0409] heading; any other heading switches reading off
        // again.
        bEnglish = line.rfind("[0409]", 0) == 0;
        continue;
      }
      const size_t sp = line.find(' ');
      // The tests for a missing or leading space come before the length test, as adding 3 to npos
      // would wrap around. The length leaves room for at least two quotes after the space.
      if (!bEnglish || sp == std::string::npos || sp == 0 || line.size() < sp + 3) continue;
      // Everything before the space must be digits, which keeps std::stoul from throwing on text.
      if (line.find_first_not_of("0123456789") != sp) continue;
      // Taking the first and the last quote keeps quotes inside the text. For 12 "A" the space is
      // at 2 and the quotes at 3 and 5, so one character from position 4 is stored under 12.
      const size_t q0 = line.find('"', sp), q1 = line.rfind('"');
      if (q0 == std::string::npos || q1 <= q0) continue;
      strings[static_cast<UINT>(std::stoul(line.substr(0, sp)))] = zv::Utf8ToUtf16(line.substr(q0 + 1, q1 - q0 - 1));
    }
  }
  LPCWSTR GetPrinterName() override { return u"Basic Test Printer"; }
  bool HasWritePermission() override { return bWrite; }
  bool IsThisClient() override { return bClient; }
  bool GetUserReg(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    const auto it = userValues.find(pszName);
    if (it == userValues.end() || !pcb) return TabPrinterData::GetUserReg(pszName, pData, pcb);
    const DWORD cb = static_cast<DWORD>(it->second.size());
    // A null buffer is a size query: it succeeds and gives only the byte count.
    if (!pData) {
      *pcb = cb;
      return true;
    }
    // With 4 bytes stored and room for 2, the call fails and leaves both buffer and count as they
    // were.
    if (*pcb < cb) return false;
    if (cb) std::memcpy(pData, it->second.data(), cb);
    *pcb = cb;
    return true;
  }
  // Model-header fields, read and changed in the compiled image.
  DWORD HeaderDword(DWORD offset) { return ReadMDField<DWORD>(GetModelHeader(), offset); }
  // Needs a loaded model. The field is written back with memcpy because header offsets such as 198
  // are not multiples of four.
  void SetHeaderBit(DWORD offset, int bit, bool on) {
    DWORD v = HeaderDword(offset);
    v = on ? (v | (1u << bit)) : (v & ~(1u << bit));
    std::memcpy(reinterpret_cast<BYTE*>(GetModelHeader()) + offset, &v, 4);
  }
  void SetHeaderWord(DWORD offset, WORD value) {
    std::memcpy(reinterpret_cast<BYTE*>(GetModelHeader()) + offset, &value, 2);
  }
  // Device class (word 194 bits 5-8) and model family (word 250).
  void SetClassAndFamily(DWORD dwClass, WORD wFamily) {
    DWORD v = HeaderDword(194);
    // Clears bits 5 to 8 and puts in the low four bits of the class, leaving the other bits alone.
    // Class 3 becomes 0x60.
    v = (v & ~(0xFu << 5)) | ((dwClass & 0xF) << 5);
    std::memcpy(reinterpret_cast<BYTE*>(GetModelHeader()) + 194, &v, 4);
    SetHeaderWord(250, wFamily);
  }
  // Puts a poster block with these tiles into the current DEVMODE.
  bool PutPoster(DWORD dwTiles, DWORD cbBlock = kPosterBlockSize) {
    // The block must be at least as large as its header, which is written without a size check.
    std::vector<BYTE> bytes(cbBlock, 0);
    auto* h = reinterpret_cast<PrivateBlockHeader*>(bytes.data());
    h->dwSignature = kPrivateBlockSignature;
    h->wMainID = basic::kPosterBlockId;
    h->wVersion = 346;
    h->dwSize = cbBlock;
    // The tiles fill bytes 28 to 31, so a block under 32 bytes goes in without them.
    if (cbBlock >= 32) std::memcpy(bytes.data() + 28, &dwTiles, 4);
    return PutPrivateBlock(h, GetDevModeW());
  }
  PosterBlock* Poster() {
    PrivateBlockHeader* p = FindPrivateBlock(basic::kPosterBlockId, 0);
    // A block shorter than the full poster size counts as no poster, even though PutPoster can
    // store one.
    return (p && p->dwSize >= kPosterBlockSize) ? reinterpret_cast<PosterBlock*>(p) : nullptr;
  }
  // The printer's defaults: a copy of the current DEVMODE.
  void KeepDefaults() {
    // Copies the public part and the driver's private bytes after it, so later DEVMODE changes do
    // not reach the defaults.
    const DEVMODEW* dm = GetDevModeW();
    const BYTE* p = reinterpret_cast<const BYTE*>(dm);
    defaultDevMode.assign(p, p + dm->dmSize + dm->dmDriverExtra);
  }
  PDMAIN* DefaultMain() {
    return defaultDevMode.empty()
               ? nullptr
               : reinterpret_cast<PDMAIN*>(FindPrivateBlockInW(reinterpret_cast<DEVMODEW*>(defaultDevMode.data()),
                                                               kPdMainId, kPdMainSubId));
  }

 private:
  std::vector<BYTE> model;
};

class BasicUIManager : public tabtest::RecordingUIManager {
 public:
  BYTE bPageMode = 1;
  BYTE GetPageMode() override { return bPageMode; }
};

inline HWND MakeWindow(const char16_t* cls, HWND hParent, DWORD style, int x, int y, int cx, int cy) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = cls;
  // Registering a class name again fails harmlessly, and the window is then created from the class
  // already registered.
  RegisterClassExW(&wc);
  return CreateWindowExW(WS_EX_CONTROLPARENT, cls, u"", style, x, y, cx, cy, hParent, nullptr, nullptr, nullptr);
}

// The sheet with the Basic page. Change the printer data (model header,
// setup, DEVMODE) before Open; the page reads them when it is set up.
struct World {
  BasicPrinterData pd;
  BasicUIManager manager;
  std::unique_ptr<CMainControlSets> sets;
  std::unique_ptr<CControlSetBasic2> own;  // when the collection makes none
  HWND hSheet = nullptr, hPage = nullptr;
  CControlSetBasic2* tab = nullptr;

  explicit World(const char* pszModel = "ZV-C4535.xml") : pd(pszModel) {
    zv::ui::ClearPictureDrawLog();
    zv::msgbox::Clear();
  }
  ~World() {
    // Teardown runs from the user to the used: the page is deactivated while its windows and
    // manager still exist, and the fallback tab goes before the collection that serves as its UI
    // manager. Destroying the sheet takes the child page window with it.
    if (tab && tab->GetPageWindow()) tab->DeActivate(0);
    own.reset();
    sets.reset();
    manager.hActivePage = nullptr;
    if (IsWindow(hSheet)) DestroyWindow(hSheet);
    zv::msgbox::Clear();
  }
  PDMAIN* Main() { return pd.Main(); }
  DEVMODEW* Dev() { return pd.GetDevModeW(); }
  bool Open() {
    hSheet = MakeWindow(u"ZvBasicTestSheet", nullptr, WS_POPUP | WS_VISIBLE, 10, 10, 760, 480);
    hPage = MakeWindow(u"ZvBasicTestPage", hSheet, WS_CHILD | WS_VISIBLE, 0, 0, 760, 440);
    manager.hActivePage = hPage;
    sets = std::make_unique<CMainControlSets>(nullptr);
    sets->SetPrinterData(&pd);
    sets->SetModuleIndex(1);
    sets->SetUIManager(&manager);
    const INT n = sets->GetCount(kSheetDocument);
    for (INT i = 0; i < n; ++i) {
      CApiControlSet* s = sets->GetControlSet(i, kSheetDocument);
      if (s && s->GetTabId() == basic::kTabId) tab = static_cast<CControlSetBasic2*>(s);
    }
    // Without a Basic tab in the collection, the test hosts its own, with the collection as its UI
    // manager.
    if (!tab) {
      own = std::make_unique<CControlSetBasic2>();
      own->SetUIManager(sets.get());
      tab = own.get();
    }
    // The page mode is handed over before Show, so set manager.bPageMode before calling Open.
    tab->SetState(manager.bPageMode);
    if (!tab->Show(hPage)) return false;
    const bool ok = tab->Activate(0);
    zv::ui::PumpUntilIdle();
    return ok;
  }
  HWND Page() const { return tab ? tab->GetPageWindow() : nullptr; }
  HWND Item(INT id) const { return GetDlgItem(Page(), id); }
  bool Enabled(INT id) const { return Item(id) && IsWindowEnabled(Item(id)); }
  // IsWindowVisible also needs every parent to be visible, so a hidden page makes all its controls
  // count as not visible.
  bool Visible(INT id) const { return Item(id) && IsWindowVisible(Item(id)); }
  bool Checked(INT id) const { return IsDlgButtonChecked(Page(), id) == BST_CHECKED; }
  std::string Text(INT id) const { return zv::Utf16ToUtf8(zv::ui::Text(Item(id))); }
  std::string String(UINT id) { return zv::Utf16ToUtf8(pd.strings[id]); }
  // Paints the page again and answers the pictures drawn into a control.
  std::vector<UINT> Repaint(INT nCtrlId) {
    // Clearing first limits the answer to this paint; RDW_UPDATENOW paints before the call
    // returns.
    zv::ui::ClearPictureDrawLog();
    RedrawWindow(Page(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    zv::ui::PumpUntilIdle();
    return Drawn(nCtrlId);
  }
  std::vector<UINT> Drawn(INT nCtrlId) {
    // Only immediate repeats are merged: drawing 5, 5, 7, 5 gives 5, 7, 5.
    std::vector<UINT> ids;
    for (const zv::ui::PictureDrawNote& n : zv::ui::ReadPictureDrawLog())
      if (n.nCtrlId == nCtrlId && n.bDrawn && (ids.empty() || ids.back() != n.nPictureId)) ids.push_back(n.nPictureId);
    return ids;
  }
  // The last picture drawn into the control by a fresh paint, 0 for none.
  UINT Picture(INT nCtrlId) {
    const std::vector<UINT> ids = Repaint(nCtrlId);
    return ids.empty() ? 0 : ids.front();
  }
  void Snapshot(const std::string& name) {
    RedrawWindow(hSheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    zv::ui::PumpUntilIdle();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(hSheet, false, &pixels, &w, &h)) << name;
    // Each pixel is a 32-bit value, so a row takes four bytes per pixel of width.
    const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
    EXPECT_FALSE(zv::ui::WriteSnapshotForReview("basic", name, view).empty()) << name;
  }
};

}  // namespace basictest
