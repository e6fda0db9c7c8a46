// What the colour and quality dialogs' tests host a dialog with: a printer
// over the stand-in resource module (the layout dialogs' printer-data
// object) whose stored colour list lives in memory and whose writes can be
// refused, a model header the test sets bit by bit, a control-set
// collection, the modal script of the layout dialogs' tests and PNG
// snapshots into <build>/snapshots/colour. Later dialogs of the Imaging page
// add their own cases on top of this.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/color_list_record.h"
#include "framework/ui/dialog_helpers.h"
#include "colour/color_adj_list.h"
#include "layout/dialogs/tests/layout_dialog_fixture.h"
#include "platform/commctrl_trackbar.h"
#include "platform/ui_snapshot.h"
#include "platform/winuser_combobox.h"

namespace colourtest {

// Printer data whose per-user values (where a client's colour list goes)
// are kept in memory; bRefuseWrites fails every write.
class ColourPrinterData : public dlgtest::DialogPrinterData {
 public:
  bool bRefuseWrites = false;
  ColourPrinterData() { bClient = true; }
  bool SetUserReg(LPCSTR name, LPCVOID pData, DWORD, DWORD cb) override {
    if (bRefuseWrites) return false;
    const BYTE* p = static_cast<const BYTE*>(pData);
    userValues[name].assign(p, p + cb);
    return true;
  }
  bool SetPrinterReg(LPCSTR, DWORD, LPCVOID, DWORD, HANDLE) override { return false; }
  // The stored list's entries (empty without a list).
  std::vector<ColorAdjEntry> StoredList() const {
    std::vector<ColorAdjEntry> out;
    auto it = userValues.find(kColorListName);
    if (it == userValues.end()) return out;
    for (size_t at = 0; at + sizeof(ColorAdjEntry) <= it->second.size(); at += sizeof(ColorAdjEntry)) {
      ColorAdjEntry e;
      std::memcpy(&e, it->second.data() + at, sizeof(e));
      out.push_back(e);
    }
    return out;
  }
  void StoreList(const std::vector<ColorAdjEntry>& entries) {
    std::vector<BYTE> bytes(entries.size() * sizeof(ColorAdjEntry));
    if (!bytes.empty()) std::memcpy(bytes.data(), entries.data(), bytes.size());
    userValues[kColorListName] = bytes;
    SetUserDword(kColorListLengthName, static_cast<DWORD>(entries.size()));
    SetUserDword(kColorListCheckName, 1);
  }
};

// A printer of a test: model header, printer data, DEVMODE and collection.
struct Printer {
  Printer() {
    header = image.AddHeader();
    devmode = mdtest::MakeDevMode();
  }
  void Header(DWORD offset, DWORD value) { image.Put(header + offset, value); }
  DWORD HeaderAt(DWORD offset) {
    DWORD v = 0;
    std::memcpy(&v, image.Bytes().data() + header + offset, 4);
    return v;
  }
  void HeaderWord(DWORD offset, WORD value) { image.Put(header + offset, value); }
  // Colour device, colour UI type (+194 bits 26-29) and the newer engine (+210 bit 26).
  void Model(bool colour, DWORD uiType, bool newEngine) {
    Header(190, (HeaderAt(190) & ~1u) | (colour ? 1u : 0u));
    Header(194, (HeaderAt(194) & ~(0xFu << 26)) | (uiType << 26));
    Header(210, (HeaderAt(210) & ~(1u << 26)) | (newEngine ? (1u << 26) : 0u));
  }
  void Load() {
    pd.UseImage(image);
    pd.UseDevMode(devmode);
    sets.SetPrinterData(&pd);
    sets.SetModuleIndex(1);
    if (PDMAIN* m = Main()) {
      std::memset(&m->ColorAdj, 0, sizeof(m->ColorAdj));
      m->Color.wColorMode = 0;
      m->Color.wFlags = 0;
    }
  }
  PDMAIN* Main() { return pd.Main(); }
  PRINTER_SETUP& Setup() { return pd.setup; }

  mdtest::ModelImage image;
  size_t header = 0;
  std::vector<BYTE> devmode;
  ColourPrinterData pd;
  CMainControlSets sets{nullptr};
};

inline ColorAdjEntry Entry(INT id, FLOAT brightness, INT mode = 3, INT sample = 1) {
  ColorAdjEntry e;
  CColorAdjList::InitEntry(&e);
  e.nId = id;
  e.nMode = mode;
  e.nSample = sample;
  e.values.fBrightness = brightness;
  return e;
}

// Writes <build>/snapshots/colour/<name>.png of the dialog as it shows now.
inline void Snapshot(HWND dlg, const std::string& name) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &pixels, &w, &h)) << name;
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("colour", name, view).empty()) << name;
}

// A button's command, as the dialog gets it from the button.
inline void Press(HWND dlg, INT id) {
  SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  zv::ui::PumpUntilIdle();
}
// A user's click: a radio button checks itself and tells the dialog.
inline void Click(HWND dlg, INT id) {
  SendMessageW(GetDlgItem(dlg, id), BM_CLICK, 0, 0);
  zv::ui::PumpUntilIdle();
}

// Chooses a combo box item as a user does (selection and notification).
inline void Choose(HWND dlg, INT id, INT item) {
  HWND h = GetDlgItem(dlg, id);
  SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
  zv::ui::PumpUntilIdle();
}
// Moves a slider to a position and tells the dialog, as a drag ends.
inline void Slide(HWND dlg, INT id, INT pos) {
  HWND h = GetDlgItem(dlg, id);
  SendMessageW(h, TBM_SETPOS, TRUE, pos);
  SendMessageW(dlg, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(h));
  zv::ui::PumpUntilIdle();
}
inline INT SliderPos(HWND dlg, INT id) { return static_cast<INT>(SendDlgItemMessageW(dlg, id, TBM_GETPOS, 0, 0)); }
inline RECT ItemRect(HWND dlg, INT id) {
  RECT rc{};
  zv::ui::GetDlgItemClientRect(dlg, id, &rc);
  return rc;
}

}  // namespace colourtest
