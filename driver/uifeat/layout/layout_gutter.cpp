// The gutter button of the Layout page: when it can be used, the gutter a
// duplex binding makes meaningless when the pages per sheet change, and the
// opening of the gutter dialog with the limits of the dialogs' unit.
#include <memory>

#include "framework/printer_data_api.h"
#include "layout/dialogs/gutter_dlg.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "layout/layout_tab.h"

using namespace layout;

namespace {
// The limits handed to the gutter dialog, in whole display units: the
// largest is one inch (25.4 mm); the smallest 5 mm, in inches 5.127 mm.
constexpr double kGutterMaxMillimetre = 25.4, kGutterMinMillimetre = 5.0;
constexpr double kGutterMaxInch = 1.0, kGutterMinInch = 0.20185039370078742;
}  // namespace

bool CControlSetLayout2::GuttersOffered() const {
  return (!Header().Has(model_header::kNoGutter) && !Header().Has(model_header::kFeedingEdge)) || PdlClass() == 7;
}

void CControlSetLayout2::UpdateGutterButton() {
  if (!m_pdMain) return;
  HWND h = GetPageWindow();
  if ((m_pdMain->Booklet.wFlags & 1u) || m_pdMain->bNo1200Dpi) {
    m_bAdvancedButton = 0;
    DisableDlgItem(h, kGutterButton);
    m_pdMain->Binding.dGutter = 0.0;
    m_pdMain->Binding.dGutterY = 0.0;
    return;
  }
  m_bAdvancedButton = 1;
  // A page that may not be changed keeps the button disabled.
  if (GuttersOffered() && m_pPrinterData && m_pPrinterData->HasWritePermission()) EnableDlgItem(h, kGutterButton);
}

void CControlSetLayout2::ClearGutterForDuplex() {
  if (!m_pdMain || !(m_pdMain->Duplex.wFlags & 3u)) return;
  const WORD n = m_pdMain->Nup.wPagesPerSheet;
  const bool bTurned = n == 2 || n == 6 || n == 12;
  const bool bLong = GetDuplexMode(*m_pdMain) == 2;
  const bool bPortrait = m_pDevMode && m_pDevMode->dmOrientation == 1;
  // Portrait with turned pages and landscape without them bind the other
  // way round.
  const bool bFirst = (bPortrait == bTurned) ? bLong : !bLong;
  if (bFirst) m_pdMain->Binding.dGutter = 0.0;
  else m_pdMain->Binding.dGutterY = 0.0;
}

INT_PTR CControlSetLayout2::OnGutterButton() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !m_pdMain) return 0;
  // The dialog's own unit rule, so that the limits are in its unit.
  const WORD wUnit = zv::uifeat::layoutdlg::ReadDialogUnit(pd, m_pPrinterSetup, pd->GetLanguageId(),
                                                           zv::uifeat::layoutdlg::UnitRule{});
  if (wUnit != zv::uifeat::layoutdlg::kUnitInch) {
    m_dGutterMax = kGutterMaxMillimetre;
    m_dGutterMin = kGutterMinMillimetre;
  } else {
    m_dGutterMax = kGutterMaxInch;
    m_dGutterMin = kGutterMinInch;
  }
  auto dialog = std::make_unique<AdvLayoutDlg2>(m_dGutterMax, m_dGutterMin);
  const INT_PTR r = dialog->DoModal(GetPageWindow(), m_pdMain, GetUIManager(), m_pPanel);
  AfterLayoutDialog(r);
  return r;
}
