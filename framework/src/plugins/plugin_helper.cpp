// CPlugInFSHelper: the services a plug-in's render-time feature set reaches
// through its helper during the job's document and page events: the utility
// object, the document name and page number, page coordinates through the
// job's page transform, inserted pages, raw output and two job values. The
// drawing services are in plugin_draw.cpp.
#include <cmath>
#include <cstring>

#include "framework/byte_fields.h"
#include "framework/pdl_module_api.h"
#include "framework/plugin_wrap_fs.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "platform/devmode.h"
#include "platform/spooler.h"

namespace {

constexpr DWORD kTransformScale = 0x1;
constexpr DWORD kTransformOffset = 0x2;
constexpr DWORD kTransformTurned = 0x4;

constexpr size_t kSizedItemSize = 32;
constexpr size_t kFontItemSize = 48;

// Half away from zero.
LONG RoundHalfAway(double v) { return static_cast<LONG>(std::lround(v)); }

struct Transform {
  DWORD dwFlags = 0;
  FLOAT fScale = 1;
  LONG lOffsetX = 0, lOffsetY = 0;
  SHORT sOrientation = 1;
};

Transform TransformOf(CPlugInWrapFS* pWrap) {
  Transform t;
  CApiPrintJob* pJob = pWrap->GetPrintJob();
  if (!pJob) return t;
  if (const PageTransform* p = pJob->GetPageTransform()) {
    t.dwFlags = p->dwFlags;
    t.fScale = p->fScale;
    t.lOffsetX = p->lOffsetX;
    t.lOffsetY = p->lOffsetY;
  }
  if (CApiPrinterData* pData = pWrap->GetJobPrinterData())
    if (const DEVMODEW* pDevMode = pData->GetDevModeW()) t.sOrientation = pDevMode->dmOrientation;
  return t;
}

PlugInPoint MapPoint(const Transform& t, PlugInPoint p) {
  if (t.dwFlags & kTransformTurned) {
    p = PlugInPoint{p.y, p.x};
    if (t.sOrientation == 2) p.y = -p.y;
    else p.x = -p.x;
  }
  if (t.dwFlags & kTransformScale) {
    p.x = t.lOffsetX + RoundHalfAway(static_cast<double>(p.x) * t.fScale);
    p.y = t.lOffsetY + RoundHalfAway(static_cast<double>(p.y) * t.fScale);
  } else if (t.dwFlags & kTransformOffset) {
    p.x += t.lOffsetX;
    p.y += t.lOffsetY;
  }
  return p;
}

using zv::ReadAt;
using zv::WriteAt;

}  // namespace

CApiPlugInUtil_110* CPlugInFSHelper::GetPlugInUtil() { return m_pWrap->GetUtil(); }

LPCSTR CPlugInFSHelper::GetDocumentName() { return m_pWrap->DocumentName(); }

void CPlugInFSHelper::NotifyDevModeChanged() {
  if (!m_pWrap->GetPrintJob()) return;
  if (CApiPrinterData* pPrinterData = m_pWrap->GetJobPrinterData()) pPrinterData->DevModeChanged();
  m_pWrap->NotifyJobDevModeChanged();
}

bool CPlugInFSHelper::BeginInsertedPage(DWORD dwFlag, INT nPaperSize) {
  return m_pWrap->BeginInsertedPage(dwFlag, nPaperSize);
}

bool CPlugInFSHelper::EndInsertedPage() { return m_pWrap->EndInsertedPage(); }

const PlugInPageInfo* CPlugInFSHelper::GetPageInfo() { return m_pWrap->GetPageInfo(); }

void CPlugInFSHelper::MapPoints(const PlugInPoint* pSource, PlugInPoint* pDest, DWORD cPoints) {
  if (!pSource || !pDest) return;
  const Transform t = TransformOf(m_pWrap);
  for (DWORD i = 0; i < cPoints; ++i) pDest[i] = MapPoint(t, pSource[i]);
}

void CPlugInFSHelper::MapItem(const BYTE* pIn, BYTE* pOut, size_t cbItem, size_t atPoint, size_t atAngle,
                              size_t atWidth, size_t atHeight) {
  const Transform t = TransformOf(m_pWrap);
  std::memmove(pOut, pIn, cbItem);
  const PlugInPoint p = MapPoint(t, PlugInPoint{ReadAt<LONG>(pOut, atPoint), ReadAt<LONG>(pOut, atPoint + 4)});
  WriteAt(pOut, atPoint, p.x);
  WriteAt(pOut, atPoint + 4, p.y);
  // Sizes follow the scale, cut toward zero; without the scale bit they
  // stay as they are.
  const auto scaled = [&](size_t at) {
    const LONG v = ReadAt<LONG>(pOut, at);
    return (t.dwFlags & kTransformScale) ? static_cast<LONG>(static_cast<double>(v) * t.fScale) : v;
  };
  LONG w = scaled(atWidth);
  LONG h = atHeight ? scaled(atHeight) : 0;
  if ((t.dwFlags & kTransformTurned) && atHeight) std::swap(w, h);
  WriteAt(pOut, atWidth, w);
  if (atHeight) WriteAt(pOut, atHeight, h);
  if (t.dwFlags & kTransformTurned) {
    const LONG angle = ReadAt<LONG>(pIn, atAngle);
    WriteAt<LONG>(pOut, atAngle, t.sOrientation + angle == 1 ? -90 : 90);
  }
}

bool CPlugInFSHelper::MapSizedItem(const void* pIn, void* pOut) {
  if (!pIn || !pOut) return false;
  MapItem(static_cast<const BYTE*>(pIn), static_cast<BYTE*>(pOut), kSizedItemSize, 8, 24, 16, 20);
  return (TransformOf(m_pWrap).dwFlags & kTransformTurned) != 0;
}

bool CPlugInFSHelper::MapFontItem(const void* pIn, void* pOut) {
  if (!pIn || !pOut) return false;
  MapItem(static_cast<const BYTE*>(pIn), static_cast<BYTE*>(pOut), kFontItemSize, 16, 44, 32, 0);
  return (TransformOf(m_pWrap).dwFlags & kTransformTurned) != 0;
}

bool CPlugInFSHelper::WritePrinterData(LPCVOID pData, DWORD cbData) {
  CApiPrintJob* pJob = m_pWrap->GetPrintJob();
  return pJob && pJob->WritePrinterData(pData, cbData) != FALSE;
}

DWORD CPlugInFSHelper::QueryValue(DWORD dwKind, DWORD* pValue) {
  CApiPrintJob* pJob = m_pWrap->GetPrintJob();
  switch (dwKind) {
    case 1:
      if (pValue && pJob)
        if (CApiPDL* pPdl = pJob->GetPdlObject()) *pValue = static_cast<BYTE>(pPdl->IsColorPage() ? 1 : 0);
      return 4;
    case 2:
      if (pValue && pJob)
        if (const JOB_INFO_1W* pInfo = pJob->GetJobInfo1()) *pValue = pInfo->JobId;
      return 4;
    default:
      return 0;
  }
}
