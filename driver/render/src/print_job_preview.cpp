// CPrintJob: the print-preview ping of a job for a print preview. The first
// start of page makes the ping; later starts do nothing.
#include <new>

#include "render/preview_ping.h"
#include "render/print_job.h"

DWORD CPrintJob::StartPreviewPing() {
  if (m_pPreviewPing) return 0;
  m_pPreviewPing.reset(new (std::nothrow) PrintPreviewPing());
  if (!m_pPreviewPing) return ERROR_NOT_ENOUGH_MEMORY;
  m_pPreviewPing->Start();  // the job prints on without a preview application
  return 0;
}

void CPrintJob::StopPreviewPing() {
  if (m_pPreviewPing) m_pPreviewPing->Stop();
}

HANDLE CPrintJob::GetPreviewPipe() { return m_pPreviewPing ? m_pPreviewPing->GetPipe() : nullptr; }
