#include "pdl/pcl5/pdl_pcl5.h"

#include "framework/print_job_api.h"

CPdlPcl5::CPdlPcl5(DWORD dwPdlId, CPcl5Writer& writer) : m_writer(writer) { m_dwPdlId = dwPdlId; }

CPdlPcl5::~CPdlPcl5() = default;

void CPdlPcl5::SetPrintJob(CApiPrintJob* pJob) {
  m_pPrintJob = pJob;
  m_writer.m_pPrintJob = pJob;
  if (pJob) {
    m_pRender = pJob->GetRenderObject();
    m_pRenderObject = m_pRender;
  }
}

void CPdlPcl5::DevModeChanged() {
  if (!m_pPrintJob) return;
  m_pRender = m_pPrintJob->GetRenderObject();
  m_pRenderObject = m_pRender;
}

// The document and page level comes with the job frame; until then a job
// through these emitters writes nothing.
INT CPdlPcl5::EmitStartDoc(INT) { return 0; }
INT CPdlPcl5::EmitStartPage(INT, ULONGLONG) { return 0; }
INT CPdlPcl5::EmitEndPage(INT, BYTE) { return 0; }
INT CPdlPcl5::EmitEndDoc(INT) { return 0; }
INT CPdlPcl5::EmitPassThrough(INT, LPVOID) { return 0; }
bool CPdlPcl5::NotifyPlugInDraw(INT, RECTL, FLOAT, INT, LPVOID) { return true; }
