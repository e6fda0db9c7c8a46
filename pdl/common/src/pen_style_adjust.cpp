#include "pdl/pen_style_adjust.h"

#include <algorithm>

#include "framework/byte_fields.h"
#include "framework/drawing_objects_api.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"

namespace {

constexpr DWORD kPenGeometric = 0x10000;
// The current quality record: horizontal resolution (dots per inch).
constexpr size_t kQualityResolutionX = 14;
constexpr FLOAT kThinPenFactor = 2.4f;
constexpr FLOAT kCosmeticDashFactor = 4.0f;

}  // namespace

CPenStyleAdjuster::Seen CPenStyleAdjuster::Snapshot(CApiObjPen* pPen) {
  Seen s{pPen, pPen->GetWidth(), pPen->GetStyle(), {}};
  const DWORD* pEntries = pPen->GetStyleArray();
  const DWORD count = pEntries ? pPen->GetStyleCount() : 0;
  if (count) s.entries.assign(pEntries, pEntries + count);
  return s;
}

bool CPenStyleAdjuster::Same(const Seen& a, const Seen& b) {
  return a.pPen == b.pPen && a.dwWidth == b.dwWidth && a.dwStyle == b.dwStyle && a.entries == b.entries;
}

bool CPenStyleAdjuster::Apply(CApiPrinterData* pData, CApiObjPen* pPen) {
  if (!pPen) return false;
  const ModelDataRecord* pQuality = pData ? pData->GetCurrentQualityRecord() : nullptr;
  if (!pQuality || pQuality->dwLength < kQualityResolutionX + 2 || pPen->HasHandle()) return false;
  auto it = std::find_if(m_seen.begin(), m_seen.end(), [pPen](const Seen& s) { return s.pPen == pPen; });
  if (it != m_seen.end()) {
    if (Same(*it, Snapshot(pPen))) return false;  // lengthened before, unchanged since
    m_seen.erase(it);
  }
  const ULONGLONG dpi = zv::ReadAt<WORD>(pQuality, kQualityResolutionX);
  if (!(static_cast<ULONGLONG>(pPen->GetWidth()) * 299u < dpi)) return false;
  if (pPen->GetStyle() & kPenGeometric) {
    const DWORD count = pPen->GetStyleCount();
    const DWORD* pEntries = pPen->GetStyleArray();
    bool bShort = false;
    for (DWORD i = 0; pEntries && i < count; ++i) bShort = bShort || (pEntries[i] >= 1 && pEntries[i] <= 5);
    if (!bShort) return false;
    pPen->ScaleStyles(kThinPenFactor);
  } else {
    pPen->ScaleWidth(kThinPenFactor);
    pPen->ScaleStyles(kCosmeticDashFactor);
  }
  if (m_seen.size() >= kMaxPens) m_seen.erase(m_seen.begin());
  m_seen.push_back(Snapshot(pPen));
  return true;
}
