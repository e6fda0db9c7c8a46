// CPrintWindow: the print preview of a document that asks for one. The main
// feature set makes one at the end of such a document (RunPrintPreview),
// starts it with the job, lets it run and deletes it; the preview's answer
// decides whether the document prints.
//
// This build has no preview pipe to an outside preview application, so the
// preview runs as it does when no application connects: it stops the job's
// keep-alive towards the application and answers "print" at once, without
// replaying or showing a page.
#pragma once

#include "platform/types.h"

class CApiMainFeatureSet;
class CApiObjBitmap;
class CApiPrintJob;
class CApiUserDriver;

// The name under which the library exports CPrintWindow::WndProcedure (the
// symbol of the static member function).
inline constexpr char kExportPrintWindowProcedure[] = "_ZN12CPrintWindow12WndProcedureEP6HWND__jml";

class CPrintWindow {
 public:
  CPrintWindow() = default;
  CPrintWindow(const CPrintWindow&) = delete;
  CPrintWindow& operator=(const CPrintWindow&) = delete;
  virtual ~CPrintWindow() = default;

  // Binds the job; the module handle, paper size and printable area are not
  // used. False without a job.
  bool StartPreview(HINSTANCE hModule, CApiPrintJob* pJob, const SIZE* pPaper, const RECT* pPrintable);
  // Runs the preview; true to print the document, false to cancel it.
  bool RunPreview(CApiUserDriver* pUserDriver, CApiMainFeatureSet* pMainFeatureSet);
  // The page bitmap at the end of a replayed page (an empty rectangle: the
  // whole page).
  void DrawPage(LONG x, LONG y, LONG cx, LONG cy, CApiObjBitmap* pPage);
  // Whether the page being replayed is the last of its sheet.
  bool IsLastPageOfSheet() const { return m_bLastPageOfSheet; }

  // The window procedure of a preview window class. No window of this class
  // is made: every message gets 0.
  static LRESULT WndProcedure(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

 private:
  CApiPrintJob* m_pJob = nullptr;
  bool m_bLastPageOfSheet = false;
};
