// The document events of every printer device context but the all-ones one
// (entry_document_event.cpp answers that one).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/font_sub_list.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winddiui.h"
#include "ui/document_events.h"
#include "ui/private_escapes.h"
#include "ui/process_state.h"

namespace zv::ui {
namespace {

// Answers the document events of a printer device context: HandleDocumentEvent checks the context
// and the event number, then passes the call to that event's handler. A PRE event merges the
// caller's DEVMODE into a locked global block, adds the policy state read from the device context
// and hands the block out; the matching POST event sends the outlines and frees it. Creation also
// leaves values in EventValues(), among them the reader's DEVMODE, whose print quality a later
// reset takes back. Deleting the context drops the printer object from the thread's cache.
constexpr char kReaderImage[] = "AcroRd32.exe";
// Must stay in lower case, because it is searched for in a lowered path; the reader's name above
// is matched with its exact case.
constexpr char kBridgeImage[] = "splwow64.exe";

// The policy bits of pdMain's word at 1816 that force a setting.
constexpr DWORD kForceMono = 0x2;
constexpr DWORD kForcePrintSize = 0x4;
constexpr DWORD kForceNup = 0x8;
constexpr DWORD kForceLeanPrint = 0x20;
constexpr DWORD kForceDuplex = 0x40;
constexpr DWORD kRestrictCarbonCopy = 0x100;

// These are byte offsets for MainField, which checks each one against the block's real size before
// reading.
constexpr size_t kMainPolicyBits = offsetof(PDMAIN, Vqpm.dwPolicyFlags);
constexpr size_t kMainDuplexFlags = offsetof(PDMAIN, Duplex.wFlags);
constexpr size_t kMainBookletFlags = offsetof(PDMAIN, Booklet.wFlags);
constexpr size_t kMainPreview = offsetof(PDMAIN, bPreview);

// The escape event has no name here because HandleDocumentEvent logs it separately, with its
// escape number.
const char* EventName(int iEvent) {
  switch (iEvent) {
    case DOCUMENTEVENT_CREATEDCPRE: return "DOCUMENTEVENT_CREATEDCPRE";
    case DOCUMENTEVENT_CREATEDCPOST: return "DOCUMENTEVENT_CREATEDCPOST";
    case DOCUMENTEVENT_RESETDCPRE: return "DOCUMENTEVENT_RESETDCPRE";
    case DOCUMENTEVENT_RESETDCPOST: return "DOCUMENTEVENT_RESETDCPOST";
    case DOCUMENTEVENT_STARTDOC: return "DOCUMENTEVENT_STARTDOC";
    case DOCUMENTEVENT_STARTPAGE: return "DOCUMENTEVENT_STARTPAGE";
    case DOCUMENTEVENT_ENDPAGE: return "DOCUMENTEVENT_ENDPAGE";
    case DOCUMENTEVENT_ENDDOC: return "DOCUMENTEVENT_ENDDOC";
    case DOCUMENTEVENT_ABORTDOC: return "DOCUMENTEVENT_ABORTDOC";
    case DOCUMENTEVENT_DELETEDC: return "DOCUMENTEVENT_DELETEDC";
    case DOCUMENTEVENT_ENDDOCPOST: return "DOCUMENTEVENT_ENDDOCPOST";
    case DOCUMENTEVENT_STARTDOCPOST: return "DOCUMENTEVENT_STARTDOCPOST";
    default: return "";
  }
}

// The narrow path of the process's executable.
std::string ProcessPath() {
  char sz[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, sz, MAX_PATH);
  // A path that does not fit makes the call return MAX_PATH; the cap then leaves out the last
  // byte, the terminator. On failure the length is 0, and the empty path matches neither image
  // name.
  return std::string(sz, std::min<DWORD>(n, MAX_PATH - 1));
}

// Lowers only A to Z, so the result does not depend on the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

CPrinterData* EventPrinter(HANDLE hPrinter) { return GetPrinterClass(hPrinter, nullptr, true, false); }

INT NoPrinter() {
  DebugPrint("DrvDocumentEvent(): Error getting the printer!\n");
  return DOCUMENTEVENT_UNSUPPORTED;
}

// The bytes of a caller's DEVMODE as its own header gives them.
DWORD DevModeBytes(const DEVMODEW* pdm) { return pdm ? DWORD{pdm->dmSize} + pdm->dmDriverExtra : 0; }

// Reads a field only if it lies wholly inside the block: a DWORD at 1816 needs a dwSize of at
// least 1820. Otherwise, and for a null block, the result is zero, so flags read as off.
template <typename T>
T MainField(const PrivateBlockHeader* pMain, size_t offset) {
  T v{};
  if (pMain && offset + sizeof(T) <= pMain->dwSize)
    std::memcpy(&v, reinterpret_cast<const BYTE*>(pMain) + offset, sizeof(T));
  return v;
}

// A movable global block of the object's DEVMODE size, locked; the caller's
// DEVMODE merged into it. Null (with the block freed) on failure; *pResult
// then holds the event's answer.
DEVMODEW* ProcessedDevMode(CPrinterData& pd, const DEVMODEW* pdm, const char* pszFailure, INT* pResult) {
  // The current DEVMODE is loaded on first use; its size is known after.
  const DWORD cbOut = pd.GetDevModeW() ? pd.GetDevModeSizeW() : 0;
  // The block is movable and stays locked, so the bare pointer can be handed out and
  // ReleaseHandedDevMode can find the handle from it later. A printer object without a DEVMODE
  // gives size 0, allocates nothing and takes the failure path below.
  HGLOBAL hMem = cbOut ? GlobalAlloc(GMEM_MOVEABLE, cbOut) : nullptr;
  auto* pOut = hMem ? static_cast<DEVMODEW*>(GlobalLock(hMem)) : nullptr;
  if (!pOut) {
    if (hMem) GlobalFree(hMem);
    DebugPrint("DrvDocumentEvent(): pDevModeOut is NULL.\n");
    SetLastError(ERROR_INVALID_HANDLE);
    *pResult = DOCUMENTEVENT_FAILURE;
    return nullptr;
  }
  // The last error is set only for the missing block above; a failed merge reports just the
  // event's failure. Both paths free the block, so the caller has nothing to release after a null
  // result.
  if (!pd.ProcessDevMode(pdm, DevModeBytes(pdm), pOut, cbOut, DM_IN_BUFFER | DM_OUT_BUFFER, false)) {
    DebugPrint("%s", pszFailure);
    GlobalUnlock(hMem);
    GlobalFree(hMem);
    *pResult = DOCUMENTEVENT_FAILURE;
    return nullptr;
  }
  return pOut;
}

// Unlocks and frees the block a PRE event handed out.
void ReleaseHandedDevMode(const DEVMODEW* pdm) {
  if (!pdm) return;
  // The handle was not kept when the block was handed out, so it is recovered from the pointer. If
  // none is found, nothing is freed.
  HGLOBAL hMem = GlobalHandle(pdm);
  if (!hMem) return;
  GlobalUnlock(hMem);
  GlobalFree(hMem);
}

// Carries the printer object and the DEVMODE through the void pointer of the copy's callback. It
// lives on the stack of ReadPolicyAtReset, so the callback may use it only during that call.
struct NupCall {
  CPrinterData* pd;
  DEVMODEW* pdm;
};

// CREATEDCPRE step 5: the device context's policy state into the output.
void ReadPolicyAtCreate(CPrinterData& pd, HDC hdc, DEVMODEW* pOut) {
  PrivateBlockHeader* pMain = pd.FindMainPrivateData(pOut);
  // Running out of memory skips the policy step instead of failing the event; the output then
  // stays as the merge left it.
  std::unique_ptr<VqpmEscapeBlock> block(new (std::nothrow) VqpmEscapeBlock);
  if (!pMain || !block) return;
  DebugPrint("VQUU84RE.dll: DrvDocumentEvent(): case DOCUMENTEVENT_CREATEDCPRE: JESC_VQPM_GET_ESC ExtEscape!!!\n");
  const int dwRet = GetVqpmBlock(hdc, block.get());
  DebugPrint("ZV_VQPM_GET_ESC - dwRet %d\n", dwRet);
  // Only a result of 1 means that there is a policy block to use; after any other the output
  // DEVMODE is left alone.
  if (dwRet != 1) return;
  ResetDCW(hdc, pOut);
  DebugPrint("ZV_VQPM_GET_ESC - pPdMain->Vqpm.bForcePrintSize %d\n",
             (MainField<DWORD>(pMain, kMainPolicyBits) & kForcePrintSize) ? 1 : 0);
  DebugPrint("ZV_VQPM_GET_ESC - pInfo->bForcePrintSize %d\n", (block->dwPolicyFlags & kForcePrintSize) ? 1 : 0);
  CopyVqpmBlockToMain(*block, pMain, VqpmCopy::kAll);
  // The bits are read back after the copy and kept in a local, so the operations below do not
  // depend on pMain, whose private data they may replace. Only the operations whose bit is on run,
  // but ApplyPrintMgmtPolicy runs in any case.
  const DWORD dwBits = MainField<DWORD>(pMain, kMainPolicyBits);
  if (dwBits & kForceMono) pd.ApplyForceMonoPolicy(pOut);
  if (dwBits & kForceNup) pd.ApplyForceNupPolicy(pOut);
  if (dwBits & kForcePrintSize) pd.SetPrintSizePolicy(pOut);
  if (dwBits & kForceLeanPrint) pd.ApplyForceLeanPrintPolicy(pOut);
  if (dwBits & kForceDuplex) pd.ApplyDuplexPolicy(pOut);
  if (dwBits & kRestrictCarbonCopy) pd.ApplyRestrictCarbonCopyPolicy(pOut);
  pd.ApplyPrintMgmtPolicy(pOut);
}

// RESETDCPRE step 4.
void ReadPolicyAtReset(CPrinterData& pd, HDC hdc, DEVMODEW* pOut) {
  PrivateBlockHeader* pMain = pd.FindMainPrivateData(pOut);
  std::unique_ptr<VqpmEscapeBlock> block(new (std::nothrow) VqpmEscapeBlock);
  if (!pMain || !block) return;
  DebugPrint("VQUU84RE.dll: DrvDocumentEvent(): case DOCUMENTEVENT_RESETDCPRE: JESC_VQPM_GET_ESC ExtEscape!!!\n");
  const int dwRet = GetVqpmBlock(hdc, block.get());
  DebugPrint("ZV_VQPM_GET_ESC - dwRet %d\n", dwRet);
  if (dwRet != 1) return;
  // The policy user name is a credential: only whether one is set is logged.
  DebugPrint("ZV_VQPM_GET_ESC - pPdMain->Vqpm.wszUsernameVqpm %s\n",
             MainField<WCHAR>(pMain, offsetof(PDMAIN, Vqpm.wszUsernameVqpm)) ? "(set)" : "(empty)");
  DebugPrint("ZV_VQPM_GET_ESC - pInfo->wszUsernameVqpm %s\n", VqpmUserNameEmpty(*block) ? "(empty)" : "(set)");
  DebugPrint("ZV_VQPM_GET_ESC - pPdMain->Vqpm.bForcePrintSize %d\n",
             (MainField<DWORD>(pMain, kMainPolicyBits) & kForcePrintSize) ? 1 : 0);
  DebugPrint("ZV_VQPM_GET_ESC - pInfo->bForcePrintSize %d\n", (block->dwPolicyFlags & kForcePrintSize) ? 1 : 0);
  // Without a policy user name only the directory markers are taken over and the rest of the
  // merged private data stays. With one, the whole block is copied.
  if (VqpmUserNameEmpty(*block)) {
    CopyVqpmBlockToMain(*block, pMain, VqpmCopy::kDirectoryMarkers);
    return;
  }
  // Unlike at creation, n-up is the only policy operation passed along here, and the copy routine
  // is given it as a callback.
  NupCall call{&pd, pOut};
  CopyVqpmBlockToMain(*block, pMain, VqpmCopy::kAll,
                      [](void* p) {
                        auto* c = static_cast<NupCall*>(p);
                        c->pd->ApplyForceNupPolicy(c->pdm);
                      },
                      &call);
}

INT CreateDcPre(HANDLE hPrinter, HDC hdc, ULONG cbIn, void* pvIn, void* pvOut) {
  CPrinterData* pd = EventPrinter(hPrinter);
  if (!pd) return NoPrinter();
  const DEVMODEW* pdm = nullptr;
  // An input too short for the structure is treated like a missing one, and the event goes on
  // without a caller's DEVMODE.
  if (pvIn && cbIn >= sizeof(DOCEVENT_CREATEDCPRE)) pdm = static_cast<const DOCEVENT_CREATEDCPRE*>(pvIn)->pdm;
  const std::string path = ProcessPath();
  DebugPrint("APP - %s\n", path.c_str());
  DocumentEventValues& values = EventValues();
  if (pdm && path.find(kReaderImage) != std::string::npos) {
    const DWORD cb = DevModeBytes(pdm);
    // The first creation fixes the buffer's size; later ones copy at most that much. After a first
    // DEVMODE of 400 bytes, one of 600 is cut to its first 400.
    if (values.creationDevMode.empty()) values.creationDevMode.assign(cb, 0);
    std::memcpy(values.creationDevMode.data(), pdm, std::min<size_t>(cb, values.creationDevMode.size()));
  }
  INT result = DOCUMENTEVENT_SUCCESS;
  DEVMODEW* pOut = ProcessedDevMode(*pd, pdm, "DrvDocumentEvent(DOCUMENTEVENT_CREATEDCPRE): ProcessDevMode failed.\n",
                                    &result);
  if (!pOut) return result;
  ReadPolicyAtCreate(*pd, hdc, pOut);
  // From here the receiver holds a locked block, which is freed when it comes back as the input of
  // the POST event.
  if (pvOut) *static_cast<DEVMODEW**>(pvOut) = pOut;
  DebugPrint(" *** LOG DOCUMENTEVENT_CREATEDCPRE pDevModeOut = %p\n", static_cast<void*>(pOut));
  if (pd->GetMainPrivateData()) {
    if (const PrivateBlockHeader* pMainOut = pd->FindMainPrivateData(pOut)) {
      // Moves bit 0x2 of the duplex flags down to 0 or 1: flags of 0x6 give 1, flags of 0x4 give
      // 0.
      values.dwPopupTrigger1 = (MainField<WORD>(pMainOut, kMainDuplexFlags) >> 1) & 1u;
      values.dwPopupTrigger2 = MainField<WORD>(pMainOut, kMainBookletFlags) & 1u;
      values.dwPreview = MainField<BYTE>(pMainOut, kMainPreview);
    }
    if (const PRINTER_SETUP* pSetup = pd->GetPrinterSetup()) {
      // The setup is copied by value because the printer object that owns it can be erased by
      // DeleteDc while these values live on. bSetupCopied tells a real copy from the initial
      // state.
      std::memcpy(&values.setup, pSetup, sizeof(values.setup));
      values.bSetupCopied = true;
    }
  }
  if (!pvOut) ReleaseHandedDevMode(pOut);  // nobody to hand it to
  return DOCUMENTEVENT_SUCCESS;
}

INT CreateOrResetDcPost(HANDLE hPrinter, HDC hdc, int iEvent, void* pvIn) {
  // The input is the address of a DEVMODE pointer, not the DEVMODE itself. A null input is carried
  // through, and the release at the end then does nothing.
  const DEVMODEW* pdm = pvIn ? *static_cast<DEVMODEW* const*>(pvIn) : nullptr;
  SendWatermarkOutline(hPrinter, hdc, pdm);
  // Tab text outlines are sent only from the process that hosts 64-bit drivers for 32-bit
  // applications, while the watermark outline is sent from any process.
  if (Lower(ProcessPath()).find(kBridgeImage) != std::string::npos) SendTabTextOutlines(hPrinter, hdc, pdm);
  DebugPrint(iEvent == DOCUMENTEVENT_CREATEDCPOST ? " *** LOG DOCUMENTEVENT_CREATEDCPOST pvIn = %p\n"
                                                   : " *** LOG DOCUMENTEVENT_RESETDCPOST pvIn = %p\n",
             static_cast<const void*>(pdm));
  // Font substitution data is prepared once, at creation; a reset does not repeat it.
  if (iEvent == DOCUMENTEVENT_CREATEDCPOST) {
    if (CPrinterData* pd = EventPrinter(hPrinter)) {
      const DEVMODEW* pCur = pd->GetDevModeW();
      if (pCur && (pCur->dmTTOption & 0x3)) {
        CFontSubList fonts(pd);
        fonts.InitFontSubData(0);
      }
    }
  }
  // Must come last: the outline calls above still read this DEVMODE.
  ReleaseHandedDevMode(pdm);
  return DOCUMENTEVENT_SUCCESS;
}

INT ResetDcPre(HANDLE hPrinter, HDC hdc, void* pvIn, void* pvOut) {
  CPrinterData* pd = EventPrinter(hPrinter);
  if (!pd) return NoPrinter();
  const DEVMODEW* pdm = pvIn ? *static_cast<DEVMODEW* const*>(pvIn) : nullptr;
  // The reader's print quality of the creation time goes into a copy of
  // the application's DEVMODE; the application's own stays as it is.
  std::unique_ptr<BYTE[]> adjusted;
  const DocumentEventValues& values = EventValues();
  constexpr size_t kQualityEnd = offsetof(DEVMODEW, dmPrintQuality) + sizeof(SHORT);
  // Both the saved and the current DEVMODE must reach to the end of dmPrintQuality, or the copy
  // below would read or write past one of them. An empty saved buffer, with no creation recorded,
  // fails the same test.
  if (pdm && ProcessPath().find(kReaderImage) != std::string::npos && values.creationDevMode.size() >= kQualityEnd &&
      pdm->dmSize >= kQualityEnd) {
    // The copy covers the driver's private part too, because ProcessedDevMode takes the length
    // from the DEVMODE's own header and would read beyond a shorter copy.
    const DWORD cb = DevModeBytes(pdm);
    adjusted.reset(new (std::nothrow) BYTE[cb]);
    // If there is no memory for the copy, the reset goes on with the application's own quality.
    // The copy belongs to this function and lasts until after the merge.
    if (adjusted) {
      std::memcpy(adjusted.get(), pdm, cb);
      std::memcpy(adjusted.get() + offsetof(DEVMODEW, dmPrintQuality),
                  values.creationDevMode.data() + offsetof(DEVMODEW, dmPrintQuality), sizeof(SHORT));
      pdm = reinterpret_cast<const DEVMODEW*>(adjusted.get());
    }
  }
  INT result = DOCUMENTEVENT_SUCCESS;
  DEVMODEW* pOut =
      ProcessedDevMode(*pd, pdm, "DrvDocumentEvent(DOCUMENTEVENT_RESETDCPRE): ProcessDevMode failed.\n", &result);
  if (!pOut) return result;
  ReadPolicyAtReset(*pd, hdc, pOut);
  // As at creation, the block either goes to the caller, to be freed at the POST event, or is
  // freed here because no later event would receive it.
  if (pvOut)
    *static_cast<DEVMODEW**>(pvOut) = pOut;
  else
    ReleaseHandedDevMode(pOut);
  DebugPrint(" *** LOG DOCUMENTEVENT_RESETDCPRE pDevModeOut = %p\n", static_cast<void*>(pOut));
  return DOCUMENTEVENT_SUCCESS;
}

INT DeleteDc(HANDLE hPrinter) {
  CPrinterData* pd = EventPrinter(hPrinter);
  // No printer object means there is nothing to drop, so this is a success here, while the PRE
  // events answer unsupported.
  if (!pd) return DOCUMENTEVENT_SUCCESS;
  if (PrinterCache* pCache = GetThreadPrinterCache()) {
    // The entry is found by the object's address. Erasing it gives up the cache's ownership, so pd
    // must not be used after this point.
    auto it = std::find_if(pCache->begin(), pCache->end(), [pd](const auto& e) { return e.get() == pd; });
    if (it != pCache->end()) pCache->erase(it);
  }
  return DOCUMENTEVENT_SUCCESS;
}

INT Escape(HANDLE hPrinter, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut) {
  if (!pvIn || cbIn < sizeof(DOCEVENT_ESCAPE)) return DOCUMENTEVENT_SUCCESS;
  const auto* pEscape = static_cast<const DOCEVENT_ESCAPE*>(pvIn);
  // Only an output that holds the answer's 4 bytes is written.
  if (pEscape->iEscape != CHECKJPEGFORMAT || !pvOut || cbOut < sizeof(DWORD)) return DOCUMENTEVENT_SUCCESS;
  CPrinterData* pd = EventPrinter(hPrinter);
  if (!pd) return NoPrinter();
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  if (!pSetup) return DOCUMENTEVENT_UNSUPPORTED;
  const DWORD dwZero = 0;
  // Both ways to an answer write 0. With this flag set the answer needs no private data; without
  // it, missing private data gives unsupported and leaves the output unwritten.
  if (pSetup->sAdminFlags.dwFlags & 0x20u) {
    std::memcpy(pvOut, &dwZero, sizeof(dwZero));
    return DOCUMENTEVENT_SUCCESS;
  }
  if (!pd->GetMainPrivateData()) return DOCUMENTEVENT_UNSUPPORTED;
  std::memcpy(pvOut, &dwZero, sizeof(dwZero));
  return DOCUMENTEVENT_SUCCESS;
}

INT EndDocPost(HANDLE hPrinter, HDC hdc) {
  CPrinterData* pd = EventPrinter(hPrinter);
  if (!pd || !pd->GetMainPrivateData()) return DOCUMENTEVENT_SUCCESS;
  std::unique_ptr<VqpmEscapeBlock> block(new (std::nothrow) VqpmEscapeBlock);
  if (!block) return DOCUMENTEVENT_SUCCESS;
  // The block is filled from a null source instead of this printer's pdMain, then sent to the
  // context through the counterpart of the call the PRE events read with. A failure is only
  // logged, since the document is already finished.
  FillVqpmBlock(nullptr, block.get());
  DebugPrint("VQUU84RE.dll: DrvDocumentEvent(): case DOCUMENTEVENT_STARTDOC: ZV_VQPM_SET_ESC ExtEscape!!!\n");
  const int dwRet = SetVqpmBlock(hdc, block.get());
  DebugPrint("ZV_VQPM_SET_ESC - dwRet %d\n", dwRet);
  return DOCUMENTEVENT_SUCCESS;
}

}  // namespace

// There is one set of values for the whole process, shared by its device contexts, so a later
// creation overwrites what an earlier one stored.
DocumentEventValues& EventValues() {
  static DocumentEventValues values;
  return values;
}

INT HandleDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut) {
  ZV_TRACE_SCOPE("VQUU84RE.dll: DrvDocumentEvent()", "hPrinter = %08x",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(hPrinter)));
  // Only the low 16 bits name the event, so anything in the upper half is dropped: 0x10005 is
  // handled as 5.
  const int iEvent = iEsc & 0xFFFF;
  // Creation is the one event allowed without a context, since none exists yet. This test precedes
  // the range check, so an unknown number without a context is a failure, not unsupported.
  if (iEvent != DOCUMENTEVENT_CREATEDCPRE && !hdc) {
    DebugPrint("DrvDocumentEvent(): hdc is 0.\n");
    SetLastError(ERROR_INVALID_HANDLE);
    return DOCUMENTEVENT_FAILURE;
  }
  if (iEvent < DOCUMENTEVENT_CREATEDCPRE || iEvent > DOCUMENTEVENT_STARTDOCPOST) return DOCUMENTEVENT_UNSUPPORTED;
  if (iEvent == DOCUMENTEVENT_ESCAPE) {
    // Read only for the log line, and only if the input holds the whole structure; Escape repeats
    // the size check before it acts.
    const int iEscape =
        pvIn && cbIn >= sizeof(DOCEVENT_ESCAPE) ? static_cast<const DOCEVENT_ESCAPE*>(pvIn)->iEscape : 0;
    DebugPrint("VQUU84RE.dll: DrvDocumentEvent(): case DOCUMENTEVENT_ESCAPE, Esc = %d\n", iEscape);
  } else {
    DebugPrint("VQUU84RE.dll: DrvDocumentEvent(): case %s\n", EventName(iEvent));
  }
  switch (iEvent) {
    case DOCUMENTEVENT_CREATEDCPRE: return CreateDcPre(hPrinter, hdc, cbIn, pvIn, pvOut);
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST: return CreateOrResetDcPost(hPrinter, hdc, iEvent, pvIn);
    case DOCUMENTEVENT_RESETDCPRE: return ResetDcPre(hPrinter, hdc, pvIn, pvOut);
    case DOCUMENTEVENT_STARTDOC: return StartDocumentEvent(hPrinter, hdc, cbIn, pvIn);
    case DOCUMENTEVENT_DELETEDC: return DeleteDc(hPrinter);
    case DOCUMENTEVENT_ESCAPE: return Escape(hPrinter, cbIn, pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_ENDDOCPOST: return EndDocPost(hPrinter, hdc);
    default: return DOCUMENTEVENT_SUCCESS;  // STARTPAGE, ENDPAGE, ENDDOC, ABORTDOC, STARTDOCPOST
  }
}

}  // namespace zv::ui
