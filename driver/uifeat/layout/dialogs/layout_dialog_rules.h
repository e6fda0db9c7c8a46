// Rules shared by the Layout tab's settings dialogs (gutters, poster,
// booklet) and the Layout tab: the decimal-comma languages of each dialog,
// the rounding of accelerated up-down steps, the measurement unit of the
// dialogs, the staple probe of an output bin, and the settings dialogs'
// one tooltip.
#pragma once

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiPrinterData;
class CAPIMainControlSet;

namespace zv::uifeat::layoutdlg {

// The language lists that decide where a decimal comma is written or read.
// Each dialog keeps its own list; they differ on purpose.
enum class CommaList {
  kPosterSizeAndCustomPaper,  // the poster size list and the custom paper sizes
  kGutterRead,                // typed gutter widths
  kPosterOverlapWrite,        // the overlap the poster dialog shows
  kPosterOverlapRead,         // typed overlaps (also every language it writes)
};
// The primary language (low byte of the language id) is in the list.
bool UsesDecimalComma(CommaList list, WORD wLanguageId);

// An up-down step of `delta` from `value`: value + delta; an accelerated step
// (delta neither +1 nor -1) off the step grid goes to the nearest multiple of
// 10, halves away from zero. Off the grid means a last digit other than 0 and
// 5 for a delta of +5 or -5, and other than 0 for any other delta. The caller
// clamps.
INT RoundSpinStep(INT value, INT delta);

// Measurement units of the dialogs.
inline constexpr WORD kUnitInch = 0;
inline constexpr WORD kUnitMillimetre = 2;

// How a dialog reads the user's unit choice "IsUserSetChange".
struct UnitRule {
  bool bPerUserOnClient = true;  // per-user value when this process is a client
  bool bStoreDefault = false;    // without a choice, write the unit into setup +234 in memory
};
// The dialogs' unit: setup +234 when "IsUserSetChange" reads 1, else inches
// for language 1033 and millimetres for any other; a unit other than 0 and 2
// counts as millimetres.
WORD ReadDialogUnit(CApiPrinterData* pPrinterData, PRINTER_SETUP* pSetup, WORD wLanguageId, const UnitRule& rule);

// Whether stapling is available at output bin `wBin`: pdMain +404 is set to
// the bin for the test and the bin that was there is put back.
bool ProbeStapleAtBin(CAPIMainControlSet* pTab, PDMAIN* pMain, WORD wBin);

// The tooltip of a settings dialog: one "tooltips_class32" window per dialog,
// made on first use, with the dialogs' colours, delay, margins and widths.
class CDialogToolTip {
 public:
  static constexpr COLORREF kBackground = 0x00FDE6BE;  // RGB(190, 230, 253)
  static constexpr COLORREF kText = 0x00113237;        // RGB(55, 50, 17)
  static constexpr INT kAutoPopMs = 2000;
  static constexpr INT kMargin = 5;
  static constexpr INT kWidth = 200, kWidthThai = 300;

  CDialogToolTip() = default;
  CDialogToolTip(const CDialogToolTip&) = delete;
  CDialogToolTip& operator=(const CDialogToolTip&) = delete;

  // Shows string uStringId (at most 260 characters, through the printer
  // data) as the tip of control hControl of hDlg; a tip that already shows
  // this text is left alone. Nothing when the tooltip cannot be made.
  void Show(HWND hDlg, CApiPrinterData* pPrinterData, UINT uStringId, HWND hControl, bool bRightToLeft,
            WORD wLanguageId);
  HWND Window() const { return m_hToolTip; }

 private:
  bool Create(HWND hDlg, bool bRightToLeft);
  HWND m_hToolTip = nullptr;
};

// The dialog object of a settings dialog's procedure: handed over with
// WM_INITDIALOG and kept in the window's user data (null before that).
template <class Dialog>
Dialog* DialogOf(HWND hDlg, UINT uMsg, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG && lParam && !GetWindowLongPtrW(hDlg, GWLP_USERDATA))
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  return reinterpret_cast<Dialog*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
}

}  // namespace zv::uifeat::layoutdlg
