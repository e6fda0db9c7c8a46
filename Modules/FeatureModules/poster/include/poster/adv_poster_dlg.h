// CAdvPosterDlg: the poster tab's modal dialog for what the tab does not
// show: overlapping edges with the overlap width, crop marks and assembly
// marks. The width is edited in tenths of a millimetre (0 to 304) or in
// hundredths of an inch (0 to 120); the block keeps thousandths of an inch
// (0 to 1200). The block is written only when the dialog ends with OK.
// The dialog's templates are the module's own resources.
#pragma once

#include "framework/private_block.h"
#include "platform/types.h"

class CApiCtrlSetCollection;
class CApiPrinterData;
struct PDMAIN;
struct PRINTER_SETUP;

// What a width text reads as.
enum class PosterWidthText { kIncomplete, kInvalid, kValid };

// Reads a width text (at most 5 characters): an optional "-", digits with
// at most one point ("." or, with bComma, ","). Valid texts give the width
// in display units (tenths of a millimetre with bMm, else hundredths of an
// inch), truncated, and clamped to lo..hi.
PosterWidthText ReadPosterWidth(const WCHAR* pszText, bool bMm, bool bComma, INT lo, INT hi, INT* pWidth);
// The width as the dialog shows it: "030.4" (millimetres), "01.20" (inches).
void FormatPosterWidth(INT nWidth, bool bMm, WCHAR* pszOut, size_t cchOut);
// Whether the language (its primary code) writes a decimal comma.
bool PosterUsesDecimalComma(WORD wLanguage);

// The poster module's own, reduced dialog base: the caller's data, the
// collection and the settings it reaches through it, the dialog's instance
// and language, and the string loading of the dialog's texts.
class CPosterBaseDlg {
 public:
  CPosterBaseDlg();
  virtual ~CPosterBaseDlg() = default;
  CPosterBaseDlg(const CPosterBaseDlg&) = delete;
  CPosterBaseDlg& operator=(const CPosterBaseDlg&) = delete;

  virtual bool LoadResString(UINT nStringId, LPWSTR pszWide, UINT cch);
  void Init(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);

 protected:
  struct ControlText {
    int nControl;
    UINT nString;
  };
  void LoadDlgStrings(HWND hDlg, const ControlText* pTexts, size_t nTexts);

  HWND m_hParent = nullptr;
  PDMAIN* m_pMain = nullptr;
  CApiCtrlSetCollection* m_pCollection = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  HINSTANCE m_hInstance = nullptr;
  WORD m_wLanguage = 9;
  UINT m_uCodePage = 0;
  bool m_bNewSystem = true;
};

class CAdvPosterDlg : public CPosterBaseDlg {
 public:
  explicit CAdvPosterDlg(PosterBlock* pBlock);
  ~CAdvPosterDlg() override;

  // Runs the dialog over the parent; the answer of the modal loop (IDOK
  // when it ended with OK, else 0).
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  // The template the dialog's language chooses.
  UINT ChooseTemplate() const;

  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // The dialog running now, or null.
  static CAdvPosterDlg* Current();
  INT GetWidth() const { return m_nWidth; }
  bool IsMillimetres() const { return m_bMm; }

 private:
  bool OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, WORD wId, WORD wCode);
  void OnWidthChanged(HWND hDlg, bool bKillFocus);
  void WriteWidth(HWND hDlg);
  void EnableWidth(HWND hDlg);
  void OnDestroy();

  PosterBlock* m_pBlock;
  bool m_bOverlap = false;
  INT m_nWidth = 0;
  bool m_bCropMarks = false;
  bool m_bAssemblyMarks = false;
  bool m_bEndedByOk = false;
  bool m_bUpdating = false;
  bool m_bInitialized = false;
  INT m_nLower = 0, m_nUpper = 0;
  bool m_bMm = true;
  WCHAR m_szCaption[400] = {};
};
