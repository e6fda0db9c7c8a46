// PrintTicket to DEVMODE: the converter object, the entry and the dispatchers.
#include "pt2dm.h"

#include <new>

#include "framework/dm_constraint.h"
#include "pt_xml_handler.h"

IZvPT2DM::IZvPT2DM(CApiPrinterData* pPrinterData)
    : m_pSupport(new (std::nothrow) CPTPCSupport()), m_pPrinterData(pPrinterData) {
  m_pScope = new (std::nothrow) uint8_t[kScopeFamilyCount]();
  ResetReadFlags();
}

IZvPT2DM::~IZvPT2DM() {
  delete m_pSupport;
  delete[] m_pScope;
  delete m_pConstraint;
}

void IZvPT2DM::ResetReadFlags() {
  for (uint32_t& w : m_adwRead) w = 0;
}

HRESULT IZvPT2DM::PrintTicketToDevMode(IXMLDOMDocument2*, ULONG, DEVMODEW*, ULONG*, DEVMODEW**) { return E_NOTIMPL; }
HRESULT IZvPT2DM::ApplyFeature(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ApplyParameterInit(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ApplyProperty(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ApplyConstraints(DEVMODEW*) { return S_OK; }
void IZvPT2DM::CompletePaperDimensions(DEVMODEW*) {}
uint8_t IZvPT2DM::GetScopeLevel(const WCHAR*) { return 0; }
HRESULT IZvPT2DM::ReadOnOffOption(ZvPTXMLHandler*, IXMLDOMElement*, DWORD*) { return 1; }
HRESULT IZvPT2DM::ReadDevmodeSnapshot(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return 1; }
HRESULT IZvPT2DM::ReadCopies(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return 1; }
HRESULT IZvPT2DM::ReadValueText(ZvPTXMLHandler*, IXMLDOMNode*, WCHAR* pszBuffer, size_t cchBuffer) {
  if (pszBuffer && cchBuffer) pszBuffer[0] = 0;
  return 1;
}
bool IZvPT2DM::ParseReal(const WCHAR*, double* pValue) {
  *pValue = 0;
  return true;
}
bool IZvPT2DM::ParseInteger(const WCHAR*, int64_t* pValue) {
  *pValue = 0;
  return true;
}
HRESULT IZvPT2DM::EnsurePageMediaSize(ZvPTXMLHandler*, DEVMODEW*) { return 1; }
HRESULT IZvPT2DM::ReadCustomMediaSize(ZvPTXMLHandler*, IXMLDOMElement*, LONG*, LONG*) { return 1; }
HRESULT IZvPT2DM::ReadCollate(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadDuplex(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadRenderingIntent(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadColorManagement(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadOrientation(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadMediaSize(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadScaling(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadTrueTypeFontMode(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadNUp(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadPageOrder(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadMediaSizeWidth(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadMediaSizeHeight(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
bool IZvPT2DM::IsNameRead(bool, pt::Ns, const WCHAR*) const { return false; }
void IZvPT2DM::MarkNameRead(bool, pt::Ns, const WCHAR*) {}
PrivateBlockHeader* IZvPT2DM::CacheMain(DEVMODEW* pDevMode) {
  if (!m_pMain && pDevMode) m_pMain = CPTPCSupport::FindPrivateData(pDevMode, 1, 0);
  return m_pMain;
}
CDMConstraint* IZvPT2DM::EnsureConstraint() {
  if (!m_pConstraint) m_pConstraint = new (std::nothrow) CDMConstraint(m_pPrinterData);
  return m_pConstraint;
}
