#include "pdl/pcl5c/pdl_pcl5c.h"

#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"

namespace {

constexpr WORD kColorModeMask = 7;
constexpr WORD kColorModeMono = 2;
constexpr WORD kColorModeAuto = 3;
constexpr WORD kColorFlagAutoMono = 1u << 6;
constexpr DWORD kSetupMonochrome = 1u << 10;

const PDMAIN* MainOf(CApiPrinterData* pData) {
  const PrivateBlockHeader* p = pData ? pData->GetMainPrivateData() : nullptr;
  if (!p || p->dwSize < sizeof(PDMAIN)) return nullptr;
  return reinterpret_cast<const PDMAIN*>(p);
}

bool ContainsText(LPCWSTR psz, const char* pszPart) {
  if (!psz) return false;
  for (; *psz; ++psz) {
    size_t i = 0;
    while (pszPart[i] && psz[i] == static_cast<WCHAR>(static_cast<unsigned char>(pszPart[i]))) ++i;
    if (!pszPart[i]) return true;
  }
  return false;
}

}  // namespace

CPdlPcl5C::CPdlPcl5C() : CPdlPcl5C(std::make_unique<CPcl5cPrinter>()) {}

CPdlPcl5C::CPdlPcl5C(std::unique_ptr<CPcl5cPrinter> pPrinter)
    : CPdlPcl5(kPdlIdPcl5c, "CPdlPcl5C", *pPrinter), m_pPrinter(std::move(pPrinter)) {}

CPdlPcl5C::~CPdlPcl5C() = default;

void CPdlPcl5C::DecideColorClass() {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const PDMAIN* pMain = MainOf(pData);
  const PRINTER_SETUP* pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  const WORD wMode = pMain ? static_cast<WORD>(pMain->Color.wColorMode & kColorModeMask) : 0;
  if ((pMain && (wMode == kColorModeMono || (wMode == kColorModeAuto && (pMain->Color.wFlags & kColorFlagAutoMono)))) ||
      (pSetup && (pSetup->dwOptionFlags & kSetupMonochrome)))
    m_nColorClass = 1;
}

void CPdlPcl5C::SetBlackColorEntry(const PDMAIN* pMain) {
  if (!pMain || pMain->bBlackColorEntry != 1) return;
  CPcl5cPrinter& w = *m_pPrinter;
  w.SaveColorEntryCache();
  w.SetColorEntry(1, 0, 0, 0);
  w.SetForegroundColor(1);
  w.FlushBuffer();
  w.FlushTerminator();
  w.RestoreColorEntryCache();
}

bool CPdlPcl5C::KeepsMediaKeyFor(LPCWSTR pszDocument) const { return ContainsText(pszDocument, ".xls"); }

void CPdlPcl5C::WritePageEnd(bool bRasterMark, BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaper) {
  if (bRasterMark) m_pPrinter->EndPageWithRasterMark(bComments, nFirst, nSecond, pszPaper);
  else m_pPrinter->EndPage(bComments, nFirst, nSecond, pszPaper);
}

void CPdlPcl5C::ForgetPagePosition(const PDMAIN* pMain) { m_pPrinter->ForgetPagePosition(pMain); }
