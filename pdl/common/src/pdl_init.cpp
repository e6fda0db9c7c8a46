// CPDLInit's life cycle.
#include "pdl/pdl_init.h"

#include <cstdlib>

#include "platform/loader.h"
#include "platform/strings.h"

DWORD CPDLInit::ChooseCodePage(UINT uAcp) {
  switch (uAcp) {
    case 874: case 932: case 936: case 949: case 950: case 1250: case 1251:
    case 1253: case 1254: case 1255: case 1256:
      return uAcp;
    default:
      return 0;
  }
}

CPDLInit::CPDLInit() : m_dwCodePage(ChooseCodePage(GetACP())) {}

CPDLInit::~CPDLInit() {
  ReleasePolicyModule();
  if (m_hIpHelper) {
    FreeLibrary(m_hIpHelper);
    m_hIpHelper = nullptr;
  }
  if (m_pVmbRecords) {
    std::free(m_pVmbRecords);
    m_pVmbRecords = nullptr;
    m_dwVmbCount = 0;
  }
}
