// CBookletSettingsDlg: the modal dialog behind the Layout tab's booklet
// settings button. It chooses the booklet's finishing (none, saddle stitch
// or bi-fold), the sheets per booklet set and the imposition, and for the
// finishing modes that need one picks an output bin that leads to a folding
// unit. It edits pdMain +68 bits 4-15, the output bin +404, the staple word
// +430 and +16 bit 12 when OK is pressed, and tells the preview panel.
#pragma once

#include <memory>

#include "framework/pdmain.h"
#include "framework/printer_common_data.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CAPIMainControlSet;
class CPanelDlg;

namespace zv::uifeat::booklet {

inline constexpr UINT kTemplate = 61366, kTemplateRtl = 61367;
inline constexpr DWORD kHelpContext = 11710;
inline constexpr INT kNoFinishing = 1011, kSaddleStitch = 1518, kBiFold = 61368;
inline constexpr INT kCountList = 1517;
inline constexpr INT kImpositionOne = 5247, kImpositionZero = 5248;
inline constexpr INT kFinishingLabel = 5245, kCountLabel = 5144, kImpositionLabel = 5246;
inline constexpr WORD kFoldBinId = 649;
// The sheets-per-set count is 8 bits of the booklet word.
inline constexpr INT kLargestCount = 255;

// Booklet word +68 fields of the dialog.
inline constexpr WORD CountOf(WORD w) { return static_cast<WORD>((w >> 4) & 0xFFu); }
inline constexpr WORD FinishingOf(WORD w) { return static_cast<WORD>((w >> 12) & 3u); }
inline constexpr WORD ImpositionOf(WORD w) { return static_cast<WORD>((w >> 14) & 3u); }

}  // namespace zv::uifeat::booklet

class CBookletSettingsDlg : public BaseDlg {
 public:
  CBookletSettingsDlg();
  ~CBookletSettingsDlg() override;

  // Over the Layout tab (its tab-base rules and its preview panel); 0 at
  // once without a tab. 1 after OK, 0 after Cancel.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CAPIMainControlSet* pLayout);
  UINT GetTemplateId();

  // The enabled output bin that leads to a folding (else a booklet) unit and
  // passes the staple probe, or 0.
  WORD FindFoldOutputBin();
  // Some output bin's finisher is a booklet finisher.
  bool HasSaddleFinisher();

 private:
  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(WPARAM wParam);
  void LoadDlgTexts();
  void FillCountList(INT nRadioId);
  void AddCountItem(INT nCount);
  void ShowImpositionChoice();
  void ApplyFinishing();
  void ApplyImposition();
  void UpdatePanelDestination();
  PDMAIN* Main() const { return static_cast<PDMAIN*>(m_pData); }
  const BYTE* FinisherOf(const ModelDataRecord* pBin, CommonFinisherEntry* pFinishers, INT nFinishers) const;

  INT m_nResult = 0;
  std::unique_ptr<WCHAR[]> m_szTitle;
  CPanelDlg* m_pPanel = nullptr;
  std::unique_ptr<CPrinterCommonData> m_pCommonData;
  CAPIMainControlSet* m_pLayout = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  ModelDataRecord* m_pListHeader = nullptr;
  WORD m_nFinishMode = 0;
  WORD m_nImposition = 0;
  // The model tables were had at opening; without them OK writes nothing.
  bool m_bLoaded = false;
  // Covers are on: the count list shows its first entry and OK stores 0.
  bool m_bCoversOn = false;
};
