// The public DEVMODE fields that repeat a setting of pdMain, brought in line
// with it the way the settings interface leaves them. Readers of a DEVMODE
// (applications, the spooler, the print path) take duplex, collation and
// copies from the public fields; every writer of those settings ends with
// these rules so that both places always agree.
#pragma once

#include "framework/pdmain.h"
#include "platform/devmode.h"

namespace zv::settings {

inline constexpr WORD kAgreeDuplexOn = 1u << 0;
inline constexpr DWORD kAgreeCollate = 1u << 7;
inline constexpr DWORD kAgreeJobBuffered = 1u << 16;

// dmDuplex: the binding (long or short edge) while duplex is on, simplex
// otherwise; a binding that is neither counts as short edge.
inline void AgreeDuplex(DEVMODEW* pDevMode, const PDMAIN* pMain) {
  if (!pDevMode || !pMain) return;
  SHORT sDuplex = DMDUP_SIMPLEX;
  if (pMain->Duplex.wFlags & kAgreeDuplexOn)
    sDuplex = GetDuplexMode(*pMain) == DMDUP_VERTICAL ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
  pDevMode->dmDuplex = sDuplex;
  pDevMode->dmFields |= DM_DUPLEX;
}

// dmCollate from the collate bit; the job is buffered exactly when it is
// collated.
inline void AgreeCollate(DEVMODEW* pDevMode, PDMAIN* pMain) {
  if (!pMain) return;
  const bool bCollate = (pMain->dwFlags & kAgreeCollate) != 0;
  if (bCollate)
    pMain->dwFlags |= kAgreeJobBuffered;
  else
    pMain->dwFlags &= ~kAgreeJobBuffered;
  if (pDevMode) pDevMode->dmCollate = bCollate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
}

// Several pages per sheet are printed collated and buffered: the collate
// bit, bit 15 of the flags and dmCollate are set. Every writer of pages per
// sheet (the settings interface, the print policies at sheet and job time)
// ends with this rule, so that the collation a setting shows is the one the
// job prints.
inline constexpr DWORD kAgreeSeveralPagesCollated = 1u << 15;
inline void AgreeNupCollate(DEVMODEW* pDevMode, PDMAIN* pMain) {
  if (!pMain || pMain->Nup.wPagesPerSheet <= 1) return;
  pMain->dwFlags |= kAgreeCollate | kAgreeSeveralPagesCollated;
  if (pDevMode) pDevMode->dmCollate = DMCOLLATE_TRUE;
}

// dmCopies from pdMain's copies (0 counts as 1).
inline void AgreeCopies(DEVMODEW* pDevMode, const PDMAIN* pMain) {
  if (!pDevMode || !pMain) return;
  pDevMode->dmCopies = static_cast<SHORT>(pMain->wCopies ? pMain->wCopies : 1);
  pDevMode->dmFields |= DM_COPIES;
}

// The other way: pdMain's copies from the copies a DEVMODE asks for, for the
// writers that set only the public field (the settings interface, an
// application, a print ticket, the copy-count escape). The job's summary
// and the pages it shows read pdMain's copies; the job itself prints
// dmCopies. A DEVMODE without DM_COPIES, or with a count below 1, leaves
// pdMain as it is.
inline void TakeDevModeCopies(const DEVMODEW* pDevMode, PDMAIN* pMain) {
  if (!pDevMode || !pMain || !(pDevMode->dmFields & DM_COPIES) || pDevMode->dmCopies < 1) return;
  pMain->wCopies = static_cast<WORD>(pDevMode->dmCopies);
}

}  // namespace zv::settings
