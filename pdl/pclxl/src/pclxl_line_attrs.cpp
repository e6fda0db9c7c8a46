// Line attributes of the PCL XL emitter: the Windows pen's end cap, join,
// width, miter limit and line style as PCL XL line settings, with the
// driver's thin-line rules and its dash lengths for the standard styles.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "framework/byte_fields.h"
#include "framework/drawing_objects_api.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

// Pen style word.
constexpr DWORD kPenStyleMask = 0xF;
constexpr DWORD kPenEndCapMask = 0xF00;
constexpr DWORD kPenEndSquare = 0x100;
constexpr DWORD kPenJoinMask = 0xF000;
constexpr DWORD kPenJoinBevel = 0x1000;
constexpr DWORD kPenStartsWithGap = 0x200000;
enum : DWORD { kStyleDash = 1, kStyleDot = 2, kStyleDashDot = 3, kStyleDashDotDot = 4, kStyleUser = 7 };

// PCL XL line settings.
enum : BYTE { kCapButt = 0, kCapRound = 1, kCapSquare = 2 };
enum : BYTE { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2 };

constexpr size_t kMainThinLine = offsetof(PDMAIN, wThinLine);

// Widths above this are sent as 0.
constexpr DWORD kMaxPenWidth = 65530;
// The reference resolution, for a DEVMODE that names none.
constexpr SHORT kReferenceDpi = 600;
// Room for a user style and its two gap entries in a 16-bit count.
constexpr DWORD kMaxUserStyles = 65533;

}  // namespace

UINT CPdlPclXL::GetThinLine() const {
  CApiPrinterData* pData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  const PrivateBlockHeader* pMain = pData ? pData->GetMainPrivateData() : nullptr;
  return zv::BlockField<WORD>(pMain, kMainThinLine) & 0xFu;
}

INT CPdlPclXL::SendLineCap(DWORD dwStyle) {
  const DWORD cap = dwStyle & kPenEndCapMask;
  m_pWriter->SetLineCap(cap == 0 ? kCapRound : cap == kPenEndSquare ? kCapSquare : kCapButt);
  return 0;
}

INT CPdlPclXL::SendLineJoin(DWORD dwStyle) {
  const DWORD join = dwStyle & kPenJoinMask;
  m_pWriter->SetLineJoin(join == 0 ? kJoinRound : join == kPenJoinBevel ? kJoinBevel : kJoinMiter);
  return 0;
}

INT CPdlPclXL::SendPenWidth(DWORD dwWidth) {
  DWORD w = dwWidth > kMaxPenWidth ? 0 : dwWidth;
  const UINT thin = GetThinLine();
  if (thin == 3 && w > 0) --w;
  if (thin == 2 && w == 1) w = 0;
  m_pWriter->SetPenWidth(static_cast<WORD>(w));
  return 0;
}

INT CPdlPclXL::SendMiterLimit(FLOAT fLimit, DWORD) {
  // A limit beyond the 16-bit value (or not a number) is clamped.
  const double v = std::isnan(fLimit) ? 0.0 : std::clamp(static_cast<double>(fLimit), 0.0, 65535.0);
  m_pWriter->SetMiterLimit(static_cast<WORD>(v));
  return 0;
}

INT CPdlPclXL::SendLineDash(CApiObjPen* pPen) {
  if (!pPen) return 0;
  CApiPrinterData* pData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  const DEVMODEW* pDevMode = pData ? pData->GetDevModeW() : nullptr;
  const SHORT quality = pDevMode && pDevMode->dmPrintQuality > 0 ? pDevMode->dmPrintQuality : kReferenceDpi;
  const double u = quality / 40.0;
  auto units = [u](double n) { return static_cast<WORD>(static_cast<INT>(n * u)); };
  const DWORD dwStyle = pPen->GetStyle();
  std::vector<WORD> dashes;
  switch (dwStyle & kPenStyleMask) {
    case kStyleDash:
      dashes = {units(4), units(2)};
      break;
    case kStyleDot:
      dashes = {units(1), units(2)};
      break;
    case kStyleDashDot:
      dashes = {units(4), units(2), units(1), units(2)};
      break;
    case kStyleDashDotDot:
      dashes = {units(4), units(2), units(1), units(2), units(1), units(2)};
      break;
    case kStyleUser: {
      // Thin pens get longer dashes, once per pen object.
      m_penStyles.Apply(pData, pPen);
      const DWORD* pEntries = pPen->GetStyleArray();
      const DWORD count = pEntries ? std::min(pPen->GetStyleCount(), kMaxUserStyles) : 0;
      if (count == 0) return 0;
      const bool bGap = (dwStyle & kPenStartsWithGap) != 0;
      dashes.reserve(count + 2);
      if (bGap) dashes.push_back(0);
      for (DWORD i = 0; i < count; ++i) {
        const WORD v = static_cast<WORD>(pEntries[i]);
        dashes.push_back(v == 0 ? 1 : v);
      }
      if (bGap) dashes.push_back(0);
      break;
    }
    default:
      break;
  }
  m_pWriter->SetLineDash(static_cast<WORD>(dashes.size()), dashes.empty() ? nullptr : dashes.data(), 0);
  return 0;
}
