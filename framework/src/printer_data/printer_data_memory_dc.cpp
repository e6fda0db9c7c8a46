// CPrinterData: the memory DC that the job's fonts and drawing objects share.
#include "framework/printer_data.h"
#include "platform/wingdi.h"

bool CPrinterData::CreateMemoryDC() {
  if (!m_hMemoryDC) m_hMemoryDC = CreateCompatibleDC(nullptr);
  return m_hMemoryDC != nullptr;
}

HDC CPrinterData::SelectFontIntoDC(HGDIOBJ hObject, bool bRelease) {
  if (bRelease) {
    if (!m_hMemoryDC || !hObject || hObject != m_hMemDCSelected) return nullptr;
    // What the object replaced may have been deleted since; the DC's own
    // first object is then put back, so that the released object can go.
    if (m_hMemDCReplaced && !SelectObject(m_hMemoryDC, m_hMemDCReplaced) && m_hMemDCFirstReplaced)
      SelectObject(m_hMemoryDC, m_hMemDCFirstReplaced);
    m_hMemDCReplaced = nullptr;
    m_hMemDCSelected = nullptr;
    return nullptr;
  }
  if (!CreateMemoryDC()) return nullptr;
  if (hObject && hObject == m_hMemDCSelected) return m_hMemoryDC;
  HGDIOBJ hReplaced = hObject ? SelectObject(m_hMemoryDC, hObject) : nullptr;
  m_hMemDCReplaced = hReplaced;
  if (!hReplaced) return nullptr;
  if (!m_hMemDCFirstReplaced) m_hMemDCFirstReplaced = hReplaced;
  m_hMemDCSelected = hObject;
  return m_hMemoryDC;
}

void CPrinterData::ReleaseMemoryDC() {
  if (!m_hMemoryDC) return;
  if (m_hMemDCFirstReplaced) SelectObject(m_hMemoryDC, m_hMemDCFirstReplaced);
  DeleteDC(m_hMemoryDC);
  m_hMemoryDC = nullptr;
  m_hMemDCSelected = m_hMemDCReplaced = m_hMemDCFirstReplaced = nullptr;
}
