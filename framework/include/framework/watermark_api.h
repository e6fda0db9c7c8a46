// The watermark feature set (kind 2) as the page-description modules reach
// it. The print job loads it like any "FeatureSet%d" module but sends it no
// job events; instead each PDL module calls its page hook at the start and
// at the end of every page, and the watermark draws through that module's
// device-space section C.
//
// Modules are built separately and call the hook by its position in the
// table of virtual operations: it follows the common operations (entry 7
// of the interface). Never insert, remove or reorder an entry. (Itanium C++
// ABI: the virtual destructor takes two entries.)
#pragma once

#include "framework/feature_set_api.h"
#include "platform/types.h"

class CApiPDL;
class CApiPrintJob;

// PDL ids a module passes to the hook.
inline constexpr INT kWatermarkPdlPclXl = 0;
inline constexpr INT kWatermarkPdlPcl5c = 1;
inline constexpr INT kWatermarkPdlPcl5e = 2;
inline constexpr INT kWatermarkPdlPostScript = 3;

// Page-hook phases.
inline constexpr INT kWatermarkPhaseStartPage = 1;
inline constexpr INT kWatermarkPhaseEndPage = 2;

class CApiWatermark : public CApiCommonFeatureSet {
 public:
  // The page hook. nPdlId: the calling module's PDL id; pPdl: the module's
  // object, which the hook draws through; nPhase: 1 start of page, 2 end of
  // page; prcPage: the page rectangle in device units (the hook copies it);
  // nPage: the page number counted from 1 (0 for pages the page ordering
  // adds); pPageInfo: the 8-byte page-information entry of the page, given
  // at the start of a page (null at its end). True in every case; callers
  // ignore the result.
  /* 7 */ virtual bool OnPdlEvent(INT nPdlId, CApiPDL* pPdl, CApiPrintJob* pJob, INT nPhase, const RECT* prcPage,
                                  FLOAT fScale, INT nPage, LPVOID pPageInfo) = 0;

 protected:
  CApiWatermark() = default;
};
