// The escape hook: capability queries, pass-through data, the private
// escapes of the printer-interface library and tagged data.
//
// Escapes come from applications, so every input and output size is checked
// against the block the escape reads or writes before a byte of it is
// touched: a size below it is ERROR_INVALID_PARAMETER and result 0.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/debug.h"
#include "framework/escape_blocks.h"
#include "framework/model_header_words.h"
#include "framework/private_block.h"
#include "platform/errors.h"
#include "platform/wingdi_print.h"
#include "render/printer.h"

namespace {

// Permission bits of the setup word at 92.
constexpr DWORD kAllowPassThrough = 1u << 1;    // PASSTHROUGH, EPSPRINTING, the PostScript group of the query
constexpr DWORD kAllowPsPassThrough = 1u << 2;  // POSTSCRIPT_PASSTHROUGH, SPCLPASSTHROUGH2
constexpr DWORD kAllowPsData = 1u << 3;         // POSTSCRIPT_DATA
constexpr DWORD kAllowPsIgnore = 1u << 4;       // POSTSCRIPT_IGNORE
constexpr DWORD kAllowDownloadHeader = 1u << 5; // DOWNLOADHEADER

constexpr BYTE kPdlPostScript = 3;

ULONG InvalidParameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

// A field of pdMain, read or written only where the block holds it.
template <typename T>
T MainField(const CPrinter& printer, size_t offset) {
  T value{};
  const PrivateBlockHeader* pMain = printer.m_pMain;
  if (pMain && offset + sizeof(T) <= pMain->dwSize)
    std::memcpy(&value, reinterpret_cast<const BYTE*>(pMain) + offset, sizeof(T));
  return value;
}

bool MainHolds(const CPrinter& printer, size_t offset, size_t cb) {
  return printer.m_pMain && offset + cb <= printer.m_pMain->dwSize;
}

BYTE* MainAt(CPrinter& printer, size_t offset) { return reinterpret_cast<BYTE*>(printer.m_pMain) + offset; }

DWORD Permissions(const CPrinter& printer) { return printer.m_setup.dwPdlOptionFlags; }

bool PosterOn(const CPrinter& printer) { return (MainField<DWORD>(printer, 16) & (1u << 28)) != 0; }

// Poster printing off, setup option bit 22 clear and manual duplex off.
bool UsualExclusionsClear(const CPrinter& printer) {
  return !PosterOn(printer) && !(printer.m_setup.dwOptionFlags & (1u << 22)) &&
         !(MainField<WORD>(printer, 64) & 2u);
}

bool HeaderValid(const void* pvIn, DWORD dwCode) {
  EscapeBlockHeader header;
  std::memcpy(&header, pvIn, sizeof header);
  return std::memcmp(header.tag, kEscapeBlockTag, 4) == 0 && header.dwCode == dwCode;
}

template <typename T>
void Put(PVOID pvOut, size_t offset, T value) {
  std::memcpy(static_cast<BYTE*>(pvOut) + offset, &value, sizeof value);
}

const char* InjectionPointName(SHORT sPoint) {
  switch (sPoint) {
    case 1: return "PSINJECT_BEGINSTREAM";
    case 2: return "PSINJECT_PSADOBE";
    case 3: return "PSINJECT_PAGESATEND";
    case 4: return "PSINJECT_PAGES";
    case 5: return "PSINJECT_DOCNEEDEDRES";
    case 6: return "PSINJECT_DOCSUPPLIEDRES";
    case 7: return "PSINJECT_PAGEORDER";
    case 8: return "PSINJECT_ORIENTATION";
    case 9: return "PSINJECT_BOUNDINGBOX";
    case 10: return "PSINJECT_DOCUMENTPROCESSCOLORS";
    case 11: return "PSINJECT_COMMENTS";
    case 12: return "PSINJECT_BEGINDEFAULTS";
    case 13: return "PSINJECT_ENDDEFAULTS";
    case 14: return "PSINJECT_BEGINPROLOG";
    case 15: return "PSINJECT_ENDPROLOG";
    case 16: return "PSINJECT_BEGINSETUP";
    case 17: return "PSINJECT_ENDSETUP";
    case 18: return "PSINJECT_TRAILER";
    case 19: return "PSINJECT_EOF";
    case 20: return "PSINJECT_ENDSTREAM";
    case 21: return "PSINJECT_DOCUMENTPROCESSCOLORSATEND";
    case 100: return "PSINJECT_PAGENUMBER";
    case 101: return "PSINJECT_BEGINPAGESETUP";
    case 102: return "PSINJECT_ENDPAGESETUP";
    case 103: return "PSINJECT_PAGETRAILER";
    case 104: return "PSINJECT_PLATECOLOR";
    case 105: return "PSINJECT_SHOWPAGE";
    case 106: return "PSINJECT_PAGEBBOX";
    case 107: return "PSINJECT_ENDPAGECOMMENTS";
    case 108: return "PSINJECT_VMSAVE";
    case 109: return "PSINJECT_VMRESTORE";
    default: return "unknown";
  }
}

// After PostScript pass-through data: the record buffer goes out once.
void FlushOnce(CPrinter& printer) {
  if (printer.m_dwFlags & kPrinterFlagPostScriptFlushed) return;
  printer.FlushBuffer();
  printer.m_dwFlags |= kPrinterFlagPostScriptFlushed;
}

// ---- the print-policy block ----

void VqpmToBlock(const CPrinter& printer, BYTE* pBlock) {
  for (const VqpmField& f : kVqpmFields) {
    if (!MainHolds(printer, f.wMain, f.cb)) continue;
    const BYTE* pMain = reinterpret_cast<const BYTE*>(printer.m_pMain) + f.wMain;
    switch (f.kind) {
      case VqpmFieldKind::kBytes:
        std::memcpy(pBlock + f.wBlock, pMain, f.cb);
        break;
      case VqpmFieldKind::kUserName: {
        // At most 322 units, up to the first NUL.
        const size_t units = f.cb / 2;
        size_t n = 0;
        while (n < units) {
          WCHAR c;
          std::memcpy(&c, pMain + n * 2, 2);
          if (!c) break;
          ++n;
        }
        std::memset(pBlock + f.wBlock, 0, f.cb);
        std::memcpy(pBlock + f.wBlock, pMain, n * 2);
        break;
      }
      case VqpmFieldKind::kBits: {
        DWORD dwMain, dwBlock;
        std::memcpy(&dwMain, pMain, 4);
        std::memcpy(&dwBlock, pBlock + f.wBlock, 4);
        const DWORD dwMask = f.dwMask << f.bBlockShift;
        dwBlock = (dwBlock & ~dwMask) | ((dwMain & f.dwMask) << f.bBlockShift);
        std::memcpy(pBlock + f.wBlock, &dwBlock, 4);
        break;
      }
    }
  }
}

void VqpmFromBlock(CPrinter& printer, const BYTE* pBlock) {
  for (const VqpmField& f : kVqpmFields) {
    if (!MainHolds(printer, f.wMain, f.cb)) continue;
    BYTE* pMain = MainAt(printer, f.wMain);
    switch (f.kind) {
      case VqpmFieldKind::kBytes:
        std::memcpy(pMain, pBlock + f.wBlock, f.cb);
        break;
      case VqpmFieldKind::kUserName: {
        // Cut to 321 units and terminated.
        const size_t units = f.cb / 2 - 1;
        size_t n = 0;
        while (n < units) {
          WCHAR c;
          std::memcpy(&c, pBlock + f.wBlock + n * 2, 2);
          if (!c) break;
          ++n;
        }
        std::memcpy(pMain, pBlock + f.wBlock, n * 2);
        std::memset(pMain + n * 2, 0, 2);
        break;
      }
      case VqpmFieldKind::kBits: {
        DWORD dwMain, dwBlock;
        std::memcpy(&dwMain, pMain, 4);
        std::memcpy(&dwBlock, pBlock + f.wBlock, 4);
        dwMain = (dwMain & ~f.dwMask) | ((dwBlock >> f.bBlockShift) & f.dwMask);
        std::memcpy(pMain, &dwMain, 4);
        break;
      }
    }
  }
}

// ---- the DEVMODE exchange ----

// The input DEVMODE takes the PDEV's place when it has the PDEV's sizes and
// its private area is a sound chain with the main block; false (the PDEV's
// DEVMODE as it was) otherwise.
bool ExchangeDevMode(CPrinter& printer, const BYTE* pIn, ULONG cjIn) {
  DEVMODEW* pDevMode = printer.m_pDevMode;
  const DWORD cbDevMode = DWORD{pDevMode->dmSize} + pDevMode->dmDriverExtra;
  if (cjIn < offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD)) return false;
  WORD wSize, wExtra;
  std::memcpy(&wSize, pIn + offsetof(DEVMODEW, dmSize), 2);
  std::memcpy(&wExtra, pIn + offsetof(DEVMODEW, dmDriverExtra), 2);
  if (wSize != pDevMode->dmSize || wExtra != pDevMode->dmDriverExtra) {
    DebugPrint("CNtKernel::DrvEscape(): DEVMODE of another size refused (%u + %u)\n", wSize, wExtra);
    return false;
  }
  if (cjIn < cbDevMode) return false;
  std::vector<BYTE> candidate(pIn, pIn + cbDevMode);
  PrivateBlockWalk rule;
  const PrivateBlockWalkResult walk =
      WalkPrivateBlocks(candidate.data() + wSize, wExtra, kBlockIdMain, 0, rule);
  if (!walk.pBlock || walk.bDamaged) {
    DebugPrint("CNtKernel::DrvEscape(): DEVMODE with a damaged private area refused\n");
    return false;
  }
  const size_t mainOffset = reinterpret_cast<BYTE*>(walk.pBlock) - candidate.data();
  std::memcpy(pDevMode, candidate.data(), cbDevMode);
  printer.m_pMain = reinterpret_cast<PrivateBlockHeader*>(reinterpret_cast<BYTE*>(pDevMode) + mainOffset);
  return true;
}

}  // namespace

BOOL CNtKernel::IsSupported(ULONG iEsc, CPrinter* pPrinter) {
  bool bYes = false;
  if (pPrinter) {
    const CPrinter& p = *pPrinter;
    const DWORD dwAllow = Permissions(p);
    const bool bGdi = p.IsGdiMode();
    const BYTE bPdl = p.GetPdlClass();
    const bool bUsual = UsualExclusionsClear(p);
    const bool bPs = bPdl == kPdlPostScript;
    switch (iEsc) {
      case QUERYESCSUPPORT:
      case SETCOPYCOUNT:
      case GETTECHNOLOGY: bYes = true; break;
      case PASSTHROUGH: bYes = (dwAllow & kAllowPassThrough) && !bGdi && bUsual; break;
      case EPSPRINTING:
      case SPCLPASSTHROUGH2:
        bYes = (dwAllow & kAllowPassThrough) && !bGdi && bPdl != 1 && bPdl != 2 && bUsual;
        break;
      case POSTSCRIPT_DATA: bYes = bPs && (dwAllow & kAllowPsData) && !bGdi && bUsual; break;
      case POSTSCRIPT_IGNORE: bYes = bPs && (dwAllow & kAllowPsIgnore) && !bGdi && bUsual; break;
      case BEGIN_PATH:
      case CLIP_TO_PATH:
      case END_PATH: bYes = bPs && !bGdi; break;
      case DOWNLOADHEADER: bYes = bPs && (dwAllow & kAllowDownloadHeader) && !bGdi && bUsual; break;
      case POSTSCRIPT_PASSTHROUGH: bYes = bPs && (dwAllow & kAllowPsPassThrough) && !bGdi && bUsual; break;
      case POSTSCRIPT_IDENTIFY:
      case POSTSCRIPT_INJECTION:
      case GET_PS_FEATURESETTING: bYes = bPs && (dwAllow & kAllowPassThrough) && !bGdi && !PosterOn(p); break;
      default: break;
    }
  }
  DebugPrint("CNtKernel::IsSupported(): %s\n", bYes ? "TRUE" : "FALSE");
  return bYes ? TRUE : FALSE;
}

ULONG CNtKernel::DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  ZV_TRACE_SCOPE("CNtKernel::DrvEscape()");
  CPrinter* pPrinter = PrinterFromSurface(pso);
  if (!pPrinter) return 0;
  CPrinter& p = *pPrinter;
  if (!pvIn) cjIn = 0;
  if (!pvOut) cjOut = 0;
  const auto* pIn = static_cast<const BYTE*>(pvIn);
  const DWORD dwAllow = Permissions(p);
  const bool bGdi = p.IsGdiMode();
  const BYTE bPdl = p.GetPdlClass();
  const bool bSettings = p.m_pDevMode && p.m_pMain;

  switch (iEsc) {
    case QUERYESCSUPPORT: {
      if (cjIn < 2) return InvalidParameter();
      WORD wEsc;
      std::memcpy(&wEsc, pIn, 2);
      return IsSupported(wEsc, pPrinter);
    }
    case GETPHYSPAGESIZE:
    case GETPRINTINGOFFSET:
    case GETSCALINGFACTOR: return 0;

    case SETCOPYCOUNT: {
      if (!pvIn || !pvOut) return 1;
      if (cjIn < 4 || cjOut < 4) return InvalidParameter();
      LONG lRequested;
      std::memcpy(&lRequested, pIn, 4);
      if (lRequested > 32767) lRequested = 1;
      const LONG lLargest = ModelHeaderWords(p.m_pModelHeader).MaxCopies();
      const LONG lCopies = std::min(lRequested, lLargest);
      Put<LONG>(pvOut, 0, lCopies);
      if (p.m_pDevMode) {
        p.m_pDevMode->dmCopies = static_cast<SHORT>(lCopies);
        std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(p.m_pDevMode),
                               reinterpret_cast<const BYTE*>(p.m_pDevMode) + p.m_pDevMode->dmSize +
                                   p.m_pDevMode->dmDriverExtra);
        p.SetupDevMode(reinterpret_cast<const DEVMODEW*>(copy.data()));
      }
      return 1;
    }

    case PASSTHROUGH:
      if (!(dwAllow & kAllowPassThrough) || bGdi) return 0;
      if (bPdl == 1 || bPdl == 2) {
        // The command language only: the count word, then "!R!".
        if (cjIn < 5 || std::memcmp(pIn + 2, "!R!", 3) != 0) return 0;
      }
      return SendPassThrough(pPrinter, iEsc, pvIn, cjIn, nullptr, 0);

    case GETTECHNOLOGY:
      if (pvOut) {
        if (cjOut < 7) return InvalidParameter();
        std::memcpy(pvOut, "Raster", 7);
      }
      return 1;

    case EPSPRINTING: {
      if (!(dwAllow & kAllowPassThrough) || bGdi) return 0;
      const ULONG ulSent = SendPassThrough(pPrinter, iEsc, pvIn, cjIn, nullptr, 0);
      p.FlushBuffer();
      return ulSent;
    }

    case POSTSCRIPT_DATA:
      if (!(dwAllow & kAllowPsData) || bGdi) return 0;
      return SendPassThrough(pPrinter, iEsc, pvIn, cjIn, nullptr, 0);

    case POSTSCRIPT_IGNORE: {
      if (!(dwAllow & kAllowPsIgnore) || bGdi) return 0;
      if (cjIn < 2) return InvalidParameter();
      WORD wOn;
      std::memcpy(&wOn, pIn, 2);
      if (wOn)
        p.m_dwFlags |= kPrinterFlagIgnorePostScript;
      else
        p.m_dwFlags &= ~kPrinterFlagIgnorePostScript;
      return 1;
    }

    case GETDEVICEUNITS: return 1;

    case BEGIN_PATH:
    case END_PATH:
      if (bPdl != kPdlPostScript || bGdi) return 0;
      return SendPassThrough(pPrinter, iEsc, nullptr, 0, nullptr, 0);
    case CLIP_TO_PATH:
      if (bPdl != kPdlPostScript || bGdi) return 0;
      return SendPassThrough(pPrinter, iEsc, pvIn, cjIn, nullptr, 0);

    case DOWNLOADHEADER:
      if (!(dwAllow & kAllowDownloadHeader) || bGdi) return 0;
      // The module's base name goes to the output: 9 bytes.
      if (pvOut && cjOut < 9) return InvalidParameter();
      return SendPassThrough(pPrinter, iEsc, pvIn, cjIn, static_cast<LPSTR>(pvOut), 0);

    case POSTSCRIPT_PASSTHROUGH: {
      if (bPdl != kPdlPostScript || !(dwAllow & kAllowPsPassThrough) || bGdi) return 0;
      const ULONG ulSent = SendPassThrough(pPrinter, iEsc, pvIn, cjIn, nullptr, 0);
      FlushOnce(p);
      return ulSent;
    }

    case POSTSCRIPT_IDENTIFY: {
      if (cjIn < 4) return InvalidParameter();
      DWORD dwMode;
      std::memcpy(&dwMode, pIn, 4);
      DebugPrint("CNtKernel::DrvEscape(): POSTSCRIPT_IDENTIFY mode %u\n", static_cast<unsigned>(dwMode));
      return 1;
    }

    case POSTSCRIPT_INJECTION: {
      // The PostScript printers' escape: it needs what the query affirms it
      // for (permission bit 1, the PostScript class, GDI mode off).
      if (bPdl != kPdlPostScript || !(dwAllow & kAllowPassThrough) || bGdi) return 0;
      if (cjIn < 6) return InvalidParameter();
      SHORT sPoint;
      std::memcpy(&sPoint, pIn + 4, 2);
      DebugPrint("CNtKernel::DrvEscape(): POSTSCRIPT_INJECTION at %s\n", InjectionPointName(sPoint));
      const BYTE* pData = pIn + 6;
      const ULONG cbData = cjIn - 6;
      const DWORD dwPoint = static_cast<DWORD>(static_cast<LONG>(sPoint));
      if (g_DocState.bDocStarted && g_DocState.bPageOpen) {
        SendPassThrough(pPrinter, iEsc, pData, cbData, nullptr, dwPoint);
        FlushOnce(p);
      } else if (!g_DocState.QueueInjection(dwPoint, pData, cbData)) {
        DebugPrint("CNtKernel::DrvEscape(): no memory for the injection\n");
      }
      return 1;
    }

    case GET_PS_FEATURESETTING: {
      if (!pvOut) {
        DebugPrint("\nCNtKernel::DrvEscape(): Escape = %d, GET_PS_FEATURESETTING pvOut is NULL!\n",
                   static_cast<int>(iEsc));
        return 0;
      }
      if (cjIn < 4) return InvalidParameter();
      DWORD dwIndex;
      std::memcpy(&dwIndex, pIn, 4);
      ULONG cbAnswer = 0;
      DWORD adwAnswer[5] = {};
      switch (dwIndex) {
        case 0:  // FEATURESETTING_NUP
          adwAnswer[0] = (MainField<WORD>(p, 500) > 1 || (MainField<WORD>(p, 68) & 1u)) ? 1 : 0;
          cbAnswer = 4;
          break;
        case 1: cbAnswer = 8; break;  // FEATURESETTING_OUTPUT
        case 2:                       // FEATURESETTING_PSLEVEL
          adwAnswer[0] = 3;
          cbAnswer = 4;
          break;
        case 3:  // FEATURESETTING_CUSTPAPER
          adwAnswer[0] = 1;
          cbAnswer = 20;
          break;
        case 4:  // FEATURESETTING_MIRROR
        case 5:  // FEATURESETTING_NEGATIVE
        case 6:  // FEATURESETTING_PROTOCOL
          cbAnswer = 4;
          break;
        default: return 1;
      }
      if (cjOut < cbAnswer) return InvalidParameter();
      std::memcpy(pvOut, adwAnswer, cbAnswer);
      return 1;
    }

    case SPCLPASSTHROUGH2:
      if (!(dwAllow & kAllowPsPassThrough) || bGdi) return 0;
      if (cjIn < 4) return InvalidParameter();
      return SendPassThrough(pPrinter, iEsc, pIn + 4, cjIn - 4, nullptr, 0);

    case ZV_TAGGEDDATA_ESC: {
      if (cjIn < sizeof(EscapeBlockHeader) + 4) return InvalidParameter();
      if (HeaderValid(pIn, kEscapeCodeTaggedData)) {
        INT id;
        std::memcpy(&id, pIn + 12, 4);
        const ULONG cbData = cjIn - 16;
        if (cbData > 0x7FFFFFFFu || !p.SetTaggedData(id, pIn + 16, static_cast<INT>(cbData)))
          DebugPrint("CNtKernel::DrvEscape(): tagged data %d not kept\n", id);
      }
      return 1;
    }

    case ZV_CUSTOMBOXINFO_ESC: {
      if (!pvOut) return 0;
      if (cjIn < sizeof(EscapeBlockHeader) || cjOut < sizeof(CustomBoxEscapeBlock)) return InvalidParameter();
      if (bSettings && HeaderValid(pIn, kEscapeCodeCustomBox)) {
        const DWORD dwRetention = MainField<DWORD>(p, 240);
        Put<BYTE>(pvOut, 12, (dwRetention >> 20) & 1u);
        Put<WORD>(pvOut, 14, static_cast<WORD>(dwRetention & 0xFFFFu));
        Put<WORD>(pvOut, 16, MainField<WORD>(p, 850));
      }
      return 1;
    }

    case ZV_CUSTOMBOXSET_ESC: {
      if (!pvIn) return 0;
      if (cjIn < sizeof(CustomBoxEscapeBlock)) return InvalidParameter();
      DebugPrint("CNtKernel::DrvEscape(): custom box settings %s, own box mode %u\n",
                 HeaderValid(pIn, kEscapeCodeCustomBox) ? "received" : "with a wrong header",
                 static_cast<unsigned>(MainField<WORD>(p, 850)));
      return 1;
    }

    case ZV_JOBRETENTION_ESC:
      if (!pvOut) return 0;
      if (cjOut < 4) return InvalidParameter();
      if (bSettings) {
        Put<BYTE>(pvOut, 0, MainField<BYTE>(p, 477));
        Put<BYTE>(pvOut, 1, (MainField<DWORD>(p, 16) >> 26) & 1u);
        Put<WORD>(pvOut, 2, static_cast<WORD>(MainField<DWORD>(p, 240) & 0xFFFFu));
      }
      return 1;

    case ZV_DUPLEX_ESC:
      if (!pvOut) return 0;
      if (cjOut < 4) return InvalidParameter();
      if (bSettings) {
        const WORD wDuplex = MainField<WORD>(p, 64);
        Put<BYTE>(pvOut, 0, (wDuplex >> 1) & 1u);
        Put<BYTE>(pvOut, 1, (wDuplex >> 2) & 1u);
        Put<WORD>(pvOut, 2, MainField<WORD>(p, 66) & 0x3FFFu);
      }
      return 1;

    case ZV_MEDIATYPE_ESC:
      if (!pvOut) return 0;
      if (cjOut < 8) return InvalidParameter();
      if (bSettings) {
        Put<WORD>(pvOut, 0, MainField<WORD>(p, 370));
        Put<DWORD>(pvOut, 4, p.m_pDevMode->dmMediaType);
      }
      return 1;

    case ZV_NOTIFYMODE_ESC:
      if (!pvOut) return 0;
      if (cjOut < 4) return InvalidParameter();
      if (bSettings) {
        Put<WORD>(pvOut, 0, MainField<WORD>(p, 998) & 3u);
        Put<WORD>(pvOut, 2, MainField<WORD>(p, 2020) & 3u);
      }
      return 1;

    case ZV_VQPM_GET_ESC: {
      if (!pvIn || !pvOut) return 0;
      if (cjIn < sizeof(EscapeBlockHeader) || cjOut < sizeof(VqpmEscapeBlock)) return InvalidParameter();
      if (bSettings && HeaderValid(pIn, ZV_VQPM_GET_ESC)) VqpmToBlock(p, static_cast<BYTE*>(pvOut));
      return 1;
    }

    case ZV_VQPM_SET_ESC:
      if (!pvIn) return InvalidParameter();
      if (cjIn < sizeof(VqpmEscapeBlock)) return InvalidParameter();
      if (!HeaderValid(pIn, ZV_VQPM_SET_ESC)) return 0;
      if (bSettings) VqpmFromBlock(p, pIn);
      return 1;

    case ZV_JOBPROMPT_ESC:
      if (!pvOut) return 0;
      if (cjOut < sizeof(CustomBoxEscapeBlock)) return InvalidParameter();
      if (bSettings) Put<WORD>(pvOut, 0, MainField<WORD>(p, 2012) & 1u);
      return 1;

    case ZV_DEVMODE_ESC: {
      if (!p.m_pDevMode) return 1;
      if (pvIn && !ExchangeDevMode(p, pIn, cjIn)) return 0;
      if (pvOut) {
        const DWORD cbDevMode = DWORD{p.m_pDevMode->dmSize} + p.m_pDevMode->dmDriverExtra;
        std::memcpy(pvOut, p.m_pDevMode, std::min<DWORD>(cbDevMode, cjOut));
      }
      return 1;
    }

    case ZV_PROFILEFLAG_ESC:
      if (!pvOut) return 0;
      if (cjOut < 2) return InvalidParameter();
      if (bSettings) Put<WORD>(pvOut, 0, (MainField<WORD>(p, 2020) >> 2) & 1u);
      return 1;

    default:
      DebugPrint("CNtKernel::DrvEscape(): Escape = %d, NOT SUPPORTED\n", static_cast<int>(iEsc));
      return 0;
  }
}
