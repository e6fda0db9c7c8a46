// The print preview (see uifeat/print_window.h).
#include "uifeat/print_window.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "framework/drawing_objects_api.h"
#include "framework/feature_set_api.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/record_fields.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/ximage.h"
#include "preview/print_window2.h"
#include "uifeat/main_feature_set.h"

namespace {

constexpr char16_t kSwitchKey[] = u"SOFTWARE\\Morvade Quel\\Shared Files";
constexpr char16_t kSwitchValue[] = u"PrintPreview";
constexpr DWORD kPosterFlag = 1u << 28;
constexpr size_t kCaptionChars = 260;
constexpr size_t kLongestDriverFolder = 511;
constexpr char16_t kJpegBaseName[] = u"tempJobName";

// "PrintPreview", when the value is there.
bool ReadSwitch(DWORD* pValue) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSwitchKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD value = 0, cb = sizeof value, type = 0;
  const LONG rc = RegQueryValueExW(hKey, kSwitchValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS || cb != sizeof value) return false;
  *pValue = value;
  return true;
}

DWORD Stride(LONG lWidth, WORD wBits) { return ((static_cast<DWORD>(lWidth) * wBits + 31) / 32) * 4; }

DWORD ImageSize(const BITMAPINFOHEADER& h) {
  if (h.biSizeImage) return h.biSizeImage;
  const LONG lHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  return Stride(h.biWidth, h.biBitCount) * static_cast<DWORD>(lHeight);
}

// The page bitmap's pixels in an image of the kit; false without pixels.
bool LoadPage(CApiObjBitmap* pPage, CxImage* pImage) {
  BITMAPINFOHEADER* pInfo = pPage->GetBitmapInfo();
  if (!pInfo || pInfo->biWidth <= 0 || pInfo->biHeight == 0) return false;
  if (!pPage->GetBits() || ImageSize(*pInfo) == 0) pPage->CreateDIB(nullptr);
  const BYTE* pBits = static_cast<const BYTE*>(pPage->GetBits());
  if (!pBits) return false;
  const DWORD dwHeight = static_cast<DWORD>(pInfo->biHeight < 0 ? -pInfo->biHeight : pInfo->biHeight);
  const DWORD dwStride = ImageSize(*pInfo) / dwHeight;
  if (dwStride < Stride(pInfo->biWidth, pInfo->biBitCount)) return false;
  if (!pImage->CreateFromArray(pBits, static_cast<DWORD>(pInfo->biWidth), dwHeight, pInfo->biBitCount, dwStride, false))
    return false;
  if (pInfo->biBitCount <= 8 && pPage->GetColorTable()) pImage->SetPalette(pPage->GetColorTable(), 1u << pInfo->biBitCount);
  return true;
}

}  // namespace

CPrintWindow::CPrintWindow() = default;

CPrintWindow::~CPrintWindow() {
  delete m_pPreviewBitmap;
  m_pPreviewBitmap = nullptr;
  if (m_sheets.GetCount() > 0 && m_pUserDriver) m_pUserDriver->ReleaseSheetList(&m_sheets);
  m_pServer.reset();
  m_pPageImage.reset();
  m_sheets.RemoveAll();
}

INT CPrintWindow::PreviewSize(DWORD cxFullScreen, DWORD cyFullScreen) {
  auto side = [](DWORD v) {
    const INT n = static_cast<INT>(static_cast<double>(v) * 2.5);
    return n < 600 ? 1500 : n;
  };
  return std::min(side(cxFullScreen), side(cyFullScreen));
}

INT CPrintWindow::NavigationMask(INT nCurrent, INT nCount) {
  INT nMask = kNavPrint | kNavCancel;
  if (nCurrent != 0) nMask |= kNavFirst | kNavPrevious;
  if (nCurrent != nCount - 1) nMask |= kNavNext | kNavLast;
  return nMask;
}

std::u16string CPrintWindow::Caption(const char16_t* pszLabel, INT nNumber, const char16_t* pszDocument) {
  const std::u16string label = pszLabel ? pszLabel : u"";
  std::u16string caption = label + u" " + zv::Utf8ToUtf16(std::to_string(nNumber));
  if (pszDocument && *pszDocument) {
    std::u16string name = pszDocument;
    if (name.size() >= 51) name = name.substr(0, 39) + u"..." + name.substr(name.size() - 8);
    caption += u" (" + name + u")";
  }
  if (caption.size() > kCaptionChars - 1) caption.resize(kCaptionChars - 1);
  return caption;
}

WORD CPrintWindow::GetPreviewBits() const {
  BITMAPINFOHEADER* pInfo = m_pPreviewBitmap ? m_pPreviewBitmap->GetBitmapInfo() : nullptr;
  return pInfo ? pInfo->biBitCount : 0;
}

bool CPrintWindow::StartPreview(HINSTANCE /*hModule*/, CApiPrintJob* pJob, const SIZE* /*pPaper*/,
                                const RECT* /*pPrintable*/) {
  if (!pJob) return false;
  m_pJob = pJob;
  if (!m_pServer) {
    m_pServer.reset(new (std::nothrow) CPrintWindow2(pJob->GetPreviewPipe()));
    if (!m_pServer) {
      pJob->StopPreviewPing();
      return false;
    }
  }
  DWORD value = 0;
  if (ReadSwitch(&value)) {
    m_bPagesToFiles = value == 2;
    m_pServer->SetMode(static_cast<INT>(value));
  } else {
    m_bPagesToFiles = false;
    m_pServer->SetMode(0);
  }
  PreparePreviewBitmap();
  return true;
}

void CPrintWindow::PreparePreviewBitmap() {
  m_pPrinterData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  DWORD cx = 0, cy = 0;
  if (m_pPrinterData) {
    DWORD cb = sizeof cx;
    if (!m_pPrinterData->GetUserReg("SM_CXFULLSCREEN", &cx, &cb) || cb != sizeof cx) cx = 0;
    cb = sizeof cy;
    if (!m_pPrinterData->GetUserReg("SM_CYFULLSCREEN", &cy, &cb) || cb != sizeof cy) cy = 0;
  }
  m_nPreviewSize = PreviewSize(cx, cy);

  WORD wBits = 8;
  if (m_pPrinterData) {
    const ModelHeader header(m_pPrinterData->GetModelHeader());
    const auto* pQuality = reinterpret_cast<const MDResolutionRecord*>(m_pPrinterData->GetCurrentQualityRecord());
    const PrivateBlockHeader* pMain = m_pPrinterData->GetMainPrivateData();
    if (header.Present() && header.IsColorDevice() && pQuality && pQuality->bColorFormat == 2 && pMain &&
        GetColorMode(*MainFields(pMain)) != 2)
      wBits = 24;
  }
  if (!m_pPreviewBitmap && m_pJob) {
    m_pPreviewBitmap = m_pJob->CreateBitmapObject(0);
    if (m_pPreviewBitmap) {
      m_pPreviewBitmap->ResetFormat(m_nPreviewSize, m_nPreviewSize, wBits, 1);
      if (wBits == 8)
        if (RGBQUAD* pColors = m_pPreviewBitmap->GetColorTable())
          for (int i = 0; i < 256; ++i)
            pColors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    }
  }
  if (m_pPageImage) return;
  const DWORD dwStride = Stride(m_nPreviewSize, wBits);
  const DWORD dwImage = dwStride * static_cast<DWORD>(m_nPreviewSize);
  const size_t cbColors = wBits == 1 ? 2 * sizeof(RGBQUAD) : (wBits == 8 ? 256 * sizeof(RGBQUAD) : 0);
  const size_t cb = sizeof(BITMAPINFOHEADER) + cbColors + dwImage;
  m_pPageImage.reset(new (std::nothrow) BYTE[cb]);
  if (!m_pPageImage) return;
  m_cbPageImage = cb;
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = m_nPreviewSize;
  h.biHeight = m_nPreviewSize;
  h.biPlanes = 1;
  h.biBitCount = wBits;
  h.biSizeImage = dwImage;
  h.biClrUsed = 256;
  std::memcpy(m_pPageImage.get(), &h, sizeof h);
  std::memset(m_pPageImage.get() + sizeof h, 0, cb - sizeof h);
}

void CPrintWindow::UpdateNavigation() { m_nNavigationMask = NavigationMask(m_nCurrentPage, m_nPageCount); }

void CPrintWindow::UpdateCaption() {
  char16_t szLabel[kCaptionChars] = {};
  if (m_pPrinterData) m_pPrinterData->GetString(kPageLabelString, szLabel, kCaptionChars, nullptr, 0);
  szLabel[kCaptionChars - 1] = 0;
  const std::u16string caption = Caption(szLabel, m_nCurrentPage + 1, m_pJob ? m_pJob->GetDocumentName() : nullptr);
  std::memcpy(m_szCaption, caption.c_str(), (caption.size() + 1) * sizeof(char16_t));
}

void CPrintWindow::ReplayCurrentSheet() {
  if (m_pMain && (MainFields(m_pMain)->dwFlags & kPosterFlag)) {
    m_pUserDriver->ReplayPosterSheet(static_cast<DWORD>(m_nCurrentPage), m_pJob);
    return;
  }
  INT nFirst = 0, nLast = 0;
  const INT nSheets = m_sheets.GetCount();
  if (m_nCurrentPage != m_nPageCount && nSheets > 0) {
    const SheetRange* pRange = m_sheets.GetAt(std::min(m_nCurrentPage, nSheets - 1));
    if (pRange) {
      nFirst = pRange->nFirst;
      nLast = pRange->nLast;
    }
  }
  m_bLastPageOfSheet = 0;
  m_pJob->SetPageNumber(0);
  DWORD* pState = m_pJob->GetPageState();
  if (pState) *pState |= CMainFeatureSet::kStateSheetStarts;
  for (INT i = nFirst; i <= nLast; ++i) {
    if (i == nLast) m_bLastPageOfSheet = 1;
    m_pUserDriver->ReplayPage(static_cast<DWORD>(i), m_pJob);
    if ((pState = m_pJob->GetPageState()) != nullptr) *pState &= ~CMainFeatureSet::kStateSheetStarts;
  }
  if ((pState = m_pJob->GetPageState()) != nullptr) *pState &= ~CMainFeatureSet::kStateRasterPending;
}

bool CPrintWindow::RunPreview(CApiUserDriver* pUserDriver, CApiMainFeatureSet* pMainFeatureSet) {
  m_pUserDriver = pUserDriver;
  m_pMainFeatureSet = pMainFeatureSet;
  m_pPrinterData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  m_pMain = m_pPrinterData ? m_pPrinterData->GetMainPrivateData() : nullptr;
  if (!m_pJob || !m_pPrinterData || !m_pMain || !m_pUserDriver || !m_pServer) {
    if (m_pJob) m_pJob->StopPreviewPing();
    return true;
  }
  const bool bPoster = (MainFields(m_pMain)->dwFlags & kPosterFlag) != 0;
  m_nCurrentPage = 0;
  if (bPoster) {
    m_nPageCount = static_cast<INT>(m_pUserDriver->GetPageCount(m_pJob));
  } else {
    m_nPageCount = m_pUserDriver->BuildSheetList(m_pJob, &m_sheets, &m_bLastPageOfSheet);
    if (m_nPageCount < 0) m_nPageCount = 0;
  }
  // The replay may have moved the settings block.
  m_pMain = m_pPrinterData->GetMainPrivateData();
  if (!m_pMain) {
    m_pJob->StopPreviewPing();
    return true;
  }

  const DWORD dwStarted = m_pServer->StartServer();
  m_pJob->StopPreviewPing();
  m_pServer->ForgetInstancingPipe();
  if (dwStarted != 0) return true;

  while (!m_bPrint && !m_bCancel) {
    UpdateNavigation();
    UpdateCaption();
    ReplayCurrentSheet();
    m_pMain = m_pPrinterData->GetMainPrivateData();
    if (!m_pMain) return true;
    if (m_bPagesToFiles) {
      if (++m_nCurrentPage >= m_nPageCount) m_bPrint = true;
      continue;
    }
    INT nCommand = 0;
    if (m_pServer->WaitCommand(&nCommand) != 0) {
      m_bCancel = true;
      break;
    }
    switch (nCommand) {
      case CPrintWindow2::kFirst:
        m_nCurrentPage = 0;
        break;
      case CPrintWindow2::kPrevious:
        if (m_nCurrentPage > 0) --m_nCurrentPage;
        break;
      case CPrintWindow2::kNext:
        if (m_nCurrentPage < m_nPageCount - 1) ++m_nCurrentPage;
        break;
      case CPrintWindow2::kLast:
        m_nCurrentPage = std::max(0, m_nPageCount - 1);
        break;
      case CPrintWindow2::kPrint:
        m_bPrint = true;
        break;
      case CPrintWindow2::kCancel:
        m_bCancel = true;
        break;
      default:
        break;
    }
  }
  if (auto* pFeatureSet = dynamic_cast<CMainFeatureSet*>(m_pMainFeatureSet)) pFeatureSet->SetSideCount(m_nSideCountResult);
  return m_bPrint;
}

void CPrintWindow::DrawPage(LONG /*x*/, LONG /*y*/, LONG /*cx*/, LONG /*cy*/, CApiObjBitmap* pPage) {
  if (!pPage) return;
  m_pCurrentPage = pPage;
  if (m_bPagesToFiles) {
    SavePageAsJpeg(pPage);
    return;
  }
  if (!m_pServer) return;
  const BYTE* pPixels = nullptr;
  BITMAPINFOHEADER description{};
  if (m_pPageImage) {
    ScalePage(pPage);
    const auto* pOwn = reinterpret_cast<const BITMAPINFOHEADER*>(m_pPageImage.get());
    const bool bResult = m_result.biWidth && m_result.biHeight && m_result.biBitCount && m_result.biSizeImage;
    description = bResult ? m_result : *pOwn;
    const size_t cbColors = pOwn->biBitCount == 1 ? 2 * sizeof(RGBQUAD) : (pOwn->biBitCount == 8 ? 256 * sizeof(RGBQUAD) : 0);
    pPixels = m_pPageImage.get() + sizeof(BITMAPINFOHEADER) + cbColors;
    // Never more than the page image holds.
    const size_t cbPixels = m_cbPageImage - sizeof(BITMAPINFOHEADER) - cbColors;
    if (description.biSizeImage > cbPixels) description.biSizeImage = static_cast<DWORD>(cbPixels);
  } else {
    BITMAPINFOHEADER* pInfo = pPage->GetBitmapInfo();
    pPixels = static_cast<const BYTE*>(pPage->GetBits());
    if (!pInfo || !pPixels) return;
    description = *pInfo;
    description.biSizeImage = ImageSize(*pInfo);
  }
  if (description.biHeight == 0) return;
  const LONG lHeight = description.biHeight < 0 ? -description.biHeight : description.biHeight;
  const PreviewPageInfo info{description.biWidth, lHeight, description.biBitCount,
                             static_cast<INT>(description.biSizeImage / static_cast<DWORD>(lHeight)),
                             description.biSizeImage};
  m_pServer->SendPage(m_nNavigationMask, m_szCaption, &info, pPixels);
}

bool CPrintWindow::ScalePage(CApiObjBitmap* pPage) {
  if (!pPage || !m_pJob || !m_pJob->GetRenderObject() || !m_pPreviewBitmap) return false;
  BITMAPINFOHEADER* pInfo = pPage->GetBitmapInfo();
  if (!pInfo || pInfo->biWidth <= 0 || pInfo->biHeight == 0) return false;
  const LONG lWidth = pInfo->biWidth;
  const LONG lHeight = pInfo->biHeight < 0 ? -pInfo->biHeight : pInfo->biHeight;
  const double dScale = static_cast<double>(m_nPreviewSize) / static_cast<double>(lWidth < lHeight ? lHeight : lWidth);
  m_result = BITMAPINFOHEADER{};
  CxImage source;
  if (!LoadPage(pPage, &source)) return false;
  const LONG lTargetW = std::max<LONG>(1, static_cast<LONG>(lWidth * dScale));
  const LONG lTargetH = std::max<LONG>(1, static_cast<LONG>(lHeight * dScale));
  const WORD wBits = GetPreviewBits() == 24 ? 24 : 8;
  CxImage target;
  if (!target.Create(static_cast<DWORD>(lTargetW), static_cast<DWORD>(lTargetH), wBits)) return false;
  bool bDone;
  if (lWidth < lTargetW || lHeight < lTargetH)
    bDone = source.Resample(lTargetW, lTargetH, CxImage::RM_BICUBIC, &target);
  else
    bDone = source.QIShrink(lTargetW, lTargetH, &target);
  if (!bDone) return false;
  if (wBits == 8 && target.GetBpp() != 8 && !target.GrayScale()) return false;
  if (wBits == 24 && target.GetBpp() != 24 && !target.IncreaseBpp(24)) return false;
  const auto* pOwn = reinterpret_cast<const BITMAPINFOHEADER*>(m_pPageImage.get());
  const size_t cbColors = pOwn->biBitCount == 1 ? 2 * sizeof(RGBQUAD) : (pOwn->biBitCount == 8 ? 256 * sizeof(RGBQUAD) : 0);
  const size_t cbPixels = m_cbPageImage - sizeof(BITMAPINFOHEADER) - cbColors;
  const size_t cbCopy = std::min<size_t>(cbPixels, target.GetBitsSize());
  std::memcpy(m_pPageImage.get() + sizeof(BITMAPINFOHEADER) + cbColors, target.GetBits(), cbCopy);
  m_result.biBitCount = target.GetBpp();
  m_result.biWidth = static_cast<LONG>(target.GetWidth());
  m_result.biHeight = static_cast<LONG>(target.GetHeight());
  m_result.biSizeImage = static_cast<DWORD>(cbCopy);
  return true;
}

void CPrintWindow::SavePageAsJpeg(CApiObjBitmap* pPage) {
  m_result = BITMAPINFOHEADER{};
  LPCWSTR pszFolder = m_pPrinterData ? m_pPrinterData->GetDriverDirectory() : nullptr;
  if (!pszFolder) return;
  // The folder's characters reduced to their low bytes, as the file name is
  // made; a folder too long for it writes no file.
  std::string folder;
  for (const char16_t* p = pszFolder; *p; ++p) folder.push_back(static_cast<char>(*p & 0xFF));
  if (folder.size() > kLongestDriverFolder) return;
  const std::string path = folder + "\\" + zv::Utf16ToUtf8(kJpegBaseName) + std::to_string(m_nCurrentPage) + ".jpg";
  CxImage image;
  if (!LoadPage(pPage, &image)) return;
  std::u16string wide;
  for (char c : path) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  image.Save(wide.c_str(), CXIMAGE_FORMAT_JPG);
}
