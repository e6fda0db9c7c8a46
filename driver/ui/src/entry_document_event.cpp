#include <cstring>

#include "framework/debug.h"
#include "platform/errors.h"
#include "platform/wingdi.h"
#include "ui/document_events.h"
#include "ui/entry_points.h"

namespace zv::ui {
namespace {

// The events the library wants: CREATEDCPRE to STARTDOCPOST. A filter
// without room for all of them gets those that fit and the answer 0 (the
// engine then calls every event).
INT AnswerFilter(ULONG cbOut, void* pvOut) {
  if (!pvOut || cbOut < offsetof(DOCEVENT_FILTER, aDocEventCall)) return DOCUMENTEVENT_UNSUPPORTED;
  auto* pFilter = static_cast<DOCEVENT_FILTER*>(pvOut);
  size_t room = (cbOut - offsetof(DOCEVENT_FILTER, aDocEventCall)) / sizeof(DWORD);
  if (pFilter->cElementsAllocated < room) room = pFilter->cElementsAllocated;
  const size_t n = room < DOCUMENTEVENT_FILTER_COUNT ? room : DOCUMENTEVENT_FILTER_COUNT;
  for (size_t i = 0; i < n; ++i) pFilter->aDocEventCall[i] = static_cast<DWORD>(DOCUMENTEVENT_FIRST + i);
  pFilter->cElementsReturned = static_cast<UINT>(n);
  if (n < DOCUMENTEVENT_FILTER_COUNT) {
    DebugPrint("VQUU84RE.dll: DrvDocumentEvent(): the filter holds %u of %u events\n", static_cast<unsigned>(n),
               static_cast<unsigned>(DOCUMENTEVENT_FILTER_COUNT));
    pFilter->cElementsNeeded = DOCUMENTEVENT_FILTER_COUNT;
    return DOCUMENTEVENT_UNSUPPORTED;
  }
  return DOCUMENTEVENT_SUCCESS;
}

}  // namespace

INT DocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut) {
  if (hdc == kAllOnesDc) {
    switch (iEsc) {
      case DOCUMENTEVENT_QUERYFILTER:
        return AnswerFilter(cbOut, pvOut);
      case DOCUMENTEVENT_ENDPAGE:
      case DOCUMENTEVENT_ENDDOC:
      case DOCUMENTEVENT_ABORTDOC:
        if (pvOut && cbOut >= 8) std::memset(pvOut, 0, 8);
        return DOCUMENTEVENT_SUCCESS;
      case DOCUMENTEVENT_CREATEDCPRE:
      case DOCUMENTEVENT_CREATEDCPOST:
      case DOCUMENTEVENT_RESETDCPRE:
      case DOCUMENTEVENT_RESETDCPOST:
      case DOCUMENTEVENT_STARTDOC:
      case DOCUMENTEVENT_DELETEDC:
      case DOCUMENTEVENT_ESCAPE:
      case DOCUMENTEVENT_ENDDOCPOST:
      case DOCUMENTEVENT_STARTDOCPOST:
        return DOCUMENTEVENT_SUCCESS;
      default:
        return DOCUMENTEVENT_UNSUPPORTED;
    }
  }
  return HandleDocumentEvent(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut);
}

}  // namespace zv::ui
