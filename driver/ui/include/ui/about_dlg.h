// The printer selection's About box: a product picture stretched over the
// box with the version and product lines drawn onto it, and a red label for
// pre-release builds. The host builds it on its stack for one Run.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

class CApiPrinterData;

namespace zv::selection {

inline constexpr int kIdAboutArea = 1112;
inline constexpr int kIdAboutStatic = 1437;
inline constexpr INT kAboutTemplate = 1143;

// One text drawn onto the picture.
struct AboutText {
  UINT uString = 0;          // a UI string, or 0 for `text`
  std::u16string text;       // the customer text
  int x = 0, y = 0;          // in the drawing area
  COLORREF colour = 0;
  int nPoints = 8;
  int nWeight = 400;
  const char16_t* pszFace = u"Ms Sans Serif";
};

// What the box draws, from the build's state and the model header.
struct AboutFacts {
  bool bPreRelease = false;
  bool bNameMatches = false;  // "DLLname" of the ini is the driver's
  std::u16string side, customer;
  bool bOem = false;
  WORD wOemNumber = 0;
  bool bSpecialLabel = false;  // bit 18 of the model header's word at 206
  bool bHighDpi = false;
};

class CUPDAboutDlg {
 public:
  CUPDAboutDlg() = default;
  ~CUPDAboutDlg();
  CUPDAboutDlg(const CUPDAboutDlg&) = delete;
  CUPDAboutDlg& operator=(const CUPDAboutDlg&) = delete;

  // Runs the box over the owner; 1 after OK.
  INT_PTR Run(HWND hOwner, HINSTANCE hModule, CApiPrinterData* pData);

  // The "PNGS" picture of the model: 2587 for a model of ours, else by the
  // OEM number (1: 148, 2: 152, 3: 144, 26: 153, other: 149).
  static UINT PictureId(bool bOem, WORD wOemNumber);
  // The texts in drawing order over an area of W x H pixels.
  static std::vector<AboutText> Layout(const AboutFacts& facts, int nWidth, int nHeight);
  // The facts of a printer: the pre-release switches (registry, then the
  // version file "JtRX3D.ini" of the driver folder) and the model header.
  static AboutFacts ReadFacts(CApiPrinterData* pData);

  bool HasPicture() const { return m_hPicture != nullptr; }

 private:
  static INT_PTR DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnPaint();
  bool LoadPicture();
  std::u16string String(UINT id) const;

  HWND m_hWnd = nullptr;
  HWND m_hOwner = nullptr;
  HINSTANCE m_hModule = nullptr;
  CApiPrinterData* m_pData = nullptr;
  WORD m_wLanguage = 9;
  bool m_bOem = false;
  bool m_bInitialised = false;
  bool m_bPictureTried = false;
  HBITMAP m_hPicture = nullptr;
  HFONT m_hFont = nullptr;
  AboutFacts m_facts;
};

}  // namespace zv::selection
