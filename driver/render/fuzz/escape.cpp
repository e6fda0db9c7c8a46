// Feeds arbitrary escapes to the escape hook: the escape number, the input
// and output sizes and the input bytes, on a PDEV whose PDL class,
// permissions and GDI mode the input chooses, with a DEVMODE that carries
// the main settings block. Input and output are heap blocks of exactly the
// sizes claimed, as an application hands them over, so that a read or write
// past either is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/escape_blocks.h"
#include "framework/private_block.h"
#include "platform/devmode.h"
#include "platform/winddi.h"
#include "platform/wingdi_print.h"
#include "render/printer.h"

namespace {

// The escapes the hook answers; an input whose selector is beyond the list
// uses its number as it is.
constexpr ULONG kEscapes[] = {
    QUERYESCSUPPORT, GETPHYSPAGESIZE, GETPRINTINGOFFSET, GETSCALINGFACTOR, SETCOPYCOUNT, PASSTHROUGH,
    GETTECHNOLOGY, EPSPRINTING, POSTSCRIPT_DATA, POSTSCRIPT_IGNORE, GETDEVICEUNITS, BEGIN_PATH, CLIP_TO_PATH,
    END_PATH, DOWNLOADHEADER, POSTSCRIPT_PASSTHROUGH, POSTSCRIPT_IDENTIFY, POSTSCRIPT_INJECTION,
    GET_PS_FEATURESETTING, SPCLPASSTHROUGH2, ZV_TAGGEDDATA_ESC, ZV_CUSTOMBOXINFO_ESC, ZV_CUSTOMBOXSET_ESC,
    ZV_JOBRETENTION_ESC, ZV_DUPLEX_ESC, ZV_MEDIATYPE_ESC, ZV_NOTIFYMODE_ESC, ZV_BOOKLET_ESC, ZV_VQPM_GET_ESC,
    ZV_VQPM_SET_ESC, ZV_JOBPROMPT_ESC, ZV_DEVMODE_ESC, ZV_PROFILEFLAG_ESC};

BOOL Discard(void*, const BYTE*, DWORD cbBlock, DWORD* pcbWritten) {
  *pcbWritten = cbBlock;
  return TRUE;
}

constexpr size_t kHeader = 12;  // selector 4, cjIn 2, cjOut 2, PDL 1, permissions 1, GDI 1, document 1

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  uint32_t selector;
  uint16_t cjIn, cjOut;
  std::memcpy(&selector, data, 4);
  std::memcpy(&cjIn, data + 4, 2);
  std::memcpy(&cjOut, data + 6, 2);
  const ULONG iEsc = selector < std::size(kEscapes) ? kEscapes[selector] : selector;

  CPrinter printer(nullptr, nullptr, u"Fuzz");
  printer.SetBlockSink(&Discard, nullptr);
  printer.m_dwFlags |= kPrinterFlagDocumentMode;
  printer.m_setup.bPdlId = data[8];
  printer.m_setup.dwPdlOptionFlags = data[9];
  printer.m_setup.dwRasterFlags = data[10] & 1u;
  g_DocState.bDocStarted = (data[11] & 1) != 0;
  g_DocState.bPageOpen = (data[11] & 2) != 0;

  // A DEVMODE with the main block as its private area.
  const size_t cbDevMode = sizeof(DEVMODEW) + kMainBlockSize;
  auto* pDevMode = static_cast<DEVMODEW*>(std::calloc(1, cbDevMode));
  if (!pDevMode) return 0;
  pDevMode->dmSize = sizeof(DEVMODEW);
  pDevMode->dmDriverExtra = kMainBlockSize;
  auto* pMain = reinterpret_cast<PrivateBlockHeader*>(reinterpret_cast<BYTE*>(pDevMode) + sizeof(DEVMODEW));
  pMain->dwSignature = kPrivateBlockSignature;
  pMain->wMainID = kBlockIdMain;
  pMain->wVersion = kPrivateBlockVersion;
  pMain->dwSize = kMainBlockSize;
  printer.m_pDevMode = pDevMode;
  printer.m_pMain = pMain;

  const uint8_t* pBytes = data + kHeader;
  const size_t cbBytes = size - kHeader;
  std::unique_ptr<uint8_t[]> in(cjIn ? new uint8_t[cjIn]() : nullptr);
  if (cjIn) std::memcpy(in.get(), pBytes, cjIn < cbBytes ? cjIn : cbBytes);
  // What the input leaves over goes into the main settings, from +16 on.
  if (cbBytes > cjIn) {
    const size_t cbRest = cbBytes - cjIn;
    std::memcpy(reinterpret_cast<BYTE*>(pMain) + 16, pBytes + cjIn,
                cbRest < kMainBlockSize - 16 ? cbRest : kMainBlockSize - 16);
  }
  std::unique_ptr<uint8_t[]> out(cjOut ? new uint8_t[cjOut]() : nullptr);

  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(&printer);
  CNtKernel::DrvEscape(&surface, iEsc, cjIn, in.get(), cjOut, out.get());
  g_DocState.ClearInjections();
  g_DocState.bDocStarted = FALSE;
  g_DocState.bPageOpen = FALSE;
  return 0;
}
