// The main feature set: object, settings changes, document and page events.
#include "uifeat/main_feature_set.h"

#include "framework/print_job_api.h"
#include "uifeat/print_window.h"

CMainFeatureSet::CMainFeatureSet() {}

CMainFeatureSet::~CMainFeatureSet() { delete m_pPreviewWindow; }

void CMainFeatureSet::SetPrintJob(CApiPrintJob* pJob) {
  m_pPrintJob = pJob;
  m_Placement.SetPrintJob(pJob);
}

void CMainFeatureSet::DevModeChanged() {}
DWORD CMainFeatureSet::StartDoc(DWORD) { return 0; }
DWORD CMainFeatureSet::StartPage(DWORD, ULONGLONG) { return 0; }
DWORD CMainFeatureSet::EndPage(DWORD, BYTE) { return 0; }
DWORD CMainFeatureSet::EndDoc(DWORD) { return 0; }
bool CMainFeatureSet::FlushSheet(bool) { return false; }
bool CMainFeatureSet::RunPrintPreview(CApiPrintJob*, CApiUserDriver*) { return false; }
DWORD* CMainFeatureSet::PageState() { return m_pPrintJob ? m_pPrintJob->GetPageState() : nullptr; }
bool CMainFeatureSet::IsPlanningPass() { return m_pPrintJob && m_pPrintJob->IsDryReplay(); }
