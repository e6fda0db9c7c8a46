// CPrintWindow: the print preview of a document that asks for one. The main
// feature set makes one at the end of such a document (RunPrintPreview),
// starts it with the job, lets it run and deletes it; the preview's answer
// decides whether the document prints.
//
// The preview replays the document sheet by sheet through the user driver;
// the main feature set renders each page and hands its page bitmap to
// DrawPage, which scales it into a preview square and sends it to the
// outside preview application (CPrintWindow2), then waits for the user:
// first, previous, next or last sheet, print or cancel. The machine-wide
// value "PrintPreview" (HKLM "SOFTWARE\Morvade Quel\Shared Files") of 2
// saves every page as "tempJobName<N>.jpg" in the driver folder instead and
// prints the document.
#pragma once

#include <memory>
#include <string>

#include "framework/user_driver_api.h"
#include "platform/types.h"
#include "platform/wingdi.h"

class CApiMainFeatureSet;
class CApiObjBitmap;
class CApiPrintJob;
class CApiPrinterData;
class CPrintWindow2;
struct PrivateBlockHeader;

// The name under which the library exports CPrintWindow::WndProcedure (the
// symbol of the static member function).
inline constexpr char kExportPrintWindowProcedure[] = "_ZN12CPrintWindow12WndProcedureEP6HWND__jml";

class CPrintWindow {
 public:
  // The navigation mask's bits.
  static constexpr INT kNavFirst = 0x01, kNavPrevious = 0x02, kNavNext = 0x04, kNavLast = 0x08, kNavPrint = 0x10,
                       kNavCancel = 0x20;
  // The page label of the caption.
  static constexpr UINT kPageLabelString = 8358;

  CPrintWindow();
  CPrintWindow(const CPrintWindow&) = delete;
  CPrintWindow& operator=(const CPrintWindow&) = delete;
  virtual ~CPrintWindow();

  // Binds the job, makes the pipe server and the preview square; the module
  // handle, paper size and printable area are not used. False without a
  // job or when the pipe server cannot be made.
  bool StartPreview(HINSTANCE hModule, CApiPrintJob* pJob, const SIZE* pPaper, const RECT* pPrintable);
  // Runs the preview; true to print the document, false to cancel it.
  bool RunPreview(CApiUserDriver* pUserDriver, CApiMainFeatureSet* pMainFeatureSet);
  // The page bitmap at the end of a replayed page (an empty rectangle: the
  // whole page).
  void DrawPage(LONG x, LONG y, LONG cx, LONG cy, CApiObjBitmap* pPage);
  // Whether the page being replayed is the last of its sheet.
  bool IsLastPageOfSheet() const { return m_bLastPageOfSheet != 0; }

  // The window procedure of a preview window class. No window of this class
  // is made: every message gets 0.
  static LRESULT WndProcedure(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // The side of the preview square for the screen values (0 when missing).
  static INT PreviewSize(DWORD cxFullScreen, DWORD cyFullScreen);
  // The navigation mask of a sheet.
  static INT NavigationMask(INT nCurrent, INT nCount);
  // The caption: the label, the sheet number and the document name
  // (shortened past 50 characters), within 260 characters.
  static std::u16string Caption(const char16_t* pszLabel, INT nNumber, const char16_t* pszDocument);

  // What the preview knows, for tests.
  INT GetPreviewSize() const { return m_nPreviewSize; }
  WORD GetPreviewBits() const;
  INT GetPageCount() const { return m_nPageCount; }
  bool PagesToFiles() const { return m_bPagesToFiles; }

 private:
  void PreparePreviewBitmap();
  void UpdateNavigation();
  void UpdateCaption();
  void ReplayCurrentSheet();
  // The page scaled into the page image; false when it could not be.
  bool ScalePage(CApiObjBitmap* pPage);
  void SavePageAsJpeg(CApiObjBitmap* pPage);

  CApiObjBitmap* m_pPreviewBitmap = nullptr;
  std::unique_ptr<BYTE[]> m_pPageImage;
  size_t m_cbPageImage = 0;
  INT m_nPreviewSize = 0;
  BYTE m_bLastPageOfSheet = 0;
  INT m_nCurrentPage = 0;
  INT m_nPageCount = 0;
  SheetList m_sheets;
  std::unique_ptr<CPrintWindow2> m_pServer;
  INT m_nNavigationMask = 0;
  char16_t m_szCaption[260] = {};
  BITMAPINFOHEADER m_result{};
  CApiObjBitmap* m_pCurrentPage = nullptr;
  CApiPrintJob* m_pJob = nullptr;
  PrivateBlockHeader* m_pMain = nullptr;
  CApiUserDriver* m_pUserDriver = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  CApiMainFeatureSet* m_pMainFeatureSet = nullptr;
  // Handed to the main feature set as its side count when the user has
  // answered (the document is then replayed from its first side).
  INT m_nSideCountResult = 0;
  bool m_bPrint = false;
  bool m_bCancel = false;
  bool m_bPagesToFiles = false;
};
