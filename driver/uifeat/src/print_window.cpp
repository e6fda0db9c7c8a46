#include "uifeat/print_window.h"

#include "framework/print_job_api.h"

bool CPrintWindow::StartPreview(HINSTANCE /*hModule*/, CApiPrintJob* pJob, const SIZE* /*pPaper*/,
                                const RECT* /*pPrintable*/) {
  if (!pJob) return false;
  m_pJob = pJob;
  return true;
}

bool CPrintWindow::RunPreview(CApiUserDriver* /*pUserDriver*/, CApiMainFeatureSet* /*pMainFeatureSet*/) {
  // No preview application takes the pages: its keep-alive ends and the
  // document prints.
  if (m_pJob) m_pJob->StopPreviewPing();
  return true;
}

void CPrintWindow::DrawPage(LONG /*x*/, LONG /*y*/, LONG /*cx*/, LONG /*cy*/, CApiObjBitmap* /*pPage*/) {}
