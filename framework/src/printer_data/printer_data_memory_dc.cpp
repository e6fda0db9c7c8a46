// CPrinterData: the memory DC that the job's fonts and drawing objects share.
#include "framework/printer_data.h"
#include "platform/wingdi.h"

bool CPrinterData::CreateMemoryDC() {
  if (!m_hMemoryDC) m_hMemoryDC = CreateCompatibleDC(nullptr);
  return m_hMemoryDC != nullptr;
}

HGDIOBJ CPrinterData::SelectIntoMemoryDC(HGDIOBJ hObject) {
  if (!m_hMemoryDC || !hObject) return nullptr;
  HGDIOBJ hReplaced = SelectObject(m_hMemoryDC, hObject);
  if (!hReplaced) return nullptr;
  if (!m_hMemDCFirstReplaced) m_hMemDCFirstReplaced = hReplaced;
  m_hMemDCSelected = hObject;
  m_hMemDCReplaced = hReplaced;
  return hReplaced;
}

void CPrinterData::ReleaseMemoryDC() {
  if (!m_hMemoryDC) return;
  if (m_hMemDCFirstReplaced) SelectObject(m_hMemoryDC, m_hMemDCFirstReplaced);
  DeleteDC(m_hMemoryDC);
  m_hMemoryDC = nullptr;
  m_hMemDCSelected = m_hMemDCReplaced = m_hMemDCFirstReplaced = nullptr;
}
