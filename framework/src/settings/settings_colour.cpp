// Colour mode, correction, adjustment, reproduction, trapping, pattern
// scaling, CIE option, image compression and text as black of the settings
// object (features 50 to 58), and GetAdjRegData, which copies an entry of the
// stored colour-adjustment list into pdMain.
//
// Where an accessor needs a colour model, a missing model header or a
// monochrome model answers false without recording (the colour-mode
// accessors record 10 and 11 instead).
#include <cstdlib>
#include <cstring>

#include "framework/byte_fields.h"
#include "framework/color_list_record.h"
#include "framework/model_header.h"
#include "framework/settings/driver_control.h"

using zv::ReadAt;
using zv::WriteAt;

namespace {

// The header's flag words that are read here (the colour model and the
// colour class) end before +198.
constexpr size_t kHdrFieldsEnd = 198;

// A flag and a field of the header's flag words (the header is known to
// reach kHdrFieldsEnd).
bool HeaderHas(const BYTE* h, ModelHeaderFlag flag) { return (ReadAt<DWORD>(h, flag.offset) >> flag.bit) & 1u; }
DWORD HeaderField(const BYTE* h, ModelHeaderBits bits) { return bits.Of(ReadAt<DWORD>(h, bits.offset)); }

// pdMain bits.
constexpr DWORD kDocNewColor = 1u << 30;     // colour mode 4 stands for the newer colour handling
constexpr DWORD kCorrCustom = 1u << 0;       // colour correction
constexpr DWORD kCorrDefault = 1u << 1;
constexpr DWORD kCorrSystem = 1u << 3;
constexpr WORD kOptOne = 1u << 4;            // colour options of mode 3
constexpr WORD kOptTwo = (1u << 5) | (1u << 13);
constexpr WORD kOptTwoRead = 1u << 5;
constexpr WORD kOptFour = 1u << 6;
constexpr WORD kImgTextBlack = 1u << 0;
constexpr WORD kPatternShift = 11;
constexpr WORD kPatternMask = 7u << kPatternShift;

constexpr DWORD kGuiLockGroupMono = 0x02;
constexpr WORD kReprodSystem = 21;
constexpr WORD kReprodDevice = 100;

const BYTE* HeaderOf(const CMDXData* pModel) {
  const ModelDataRecord* p = pModel ? pModel->GetMDBase() : nullptr;
  return p && p->dwLength >= kHdrFieldsEnd ? reinterpret_cast<const BYTE*>(p) : nullptr;
}

// The model header of a colour model, or null.
const BYTE* ColorHeader(const CMDXData* pModel) {
  const BYTE* h = HeaderOf(pModel);
  return h && HeaderHas(h, model_header::kColorDevice) ? h : nullptr;
}

// Colour mode 2 (monochrome), or mode 3 with option 4, rule out correction
// and adjustment.
bool IsColorAdjustable(const PDMAIN& pd) {
  const WORD mode = ::GetColorMode(pd);
  return mode != 2 && !(mode == 3 && (pd.Color.wFlags & kOptFour));
}

}  // namespace

// ---- Colour mode (50) --------------------------------------------------------------

BOOL CDriverControl::SetColorMode(INT nMode, INT nOptions) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("SetColorMode", DCERR_NOT_READY);
    return FALSE;
  }
  if (IsSettingGUILocked(kGuiLockGroupMono)) {
    SetLastError("SetColorMode", DCERR_GUI_LOCKED);
    return FALSE;
  }
  if (nMode != 0 && nMode != 2 && nMode != 3 && nMode != 4) {
    SetLastError("SetColorMode", DCERR_ARGUMENT);
    return FALSE;
  }
  const BYTE* h = HeaderOf(m_pModelData);
  if (!h) {
    SetLastError("SetColorMode", DCERR_NO_HEADER);
    return FALSE;
  }
  if (!HeaderHas(h, model_header::kColorDevice)) {
    SetLastError("SetColorMode", DCERR_UNSUPPORTED);
    return FALSE;
  }
  const DWORD dwClass = HeaderField(h, model_header::kColourUiTypeBits);
  if ((nOptions & 1) && (nOptions & 4) && (dwClass == 2 || dwClass == 4 || dwClass == 6)) return FALSE;
  PDMAIN& pd = *m_pMainBlock;
  if (nMode == 4) {
    ::SetColorMode(pd, 0);
    if (IsDriverVersion63AndAbove()) {
      pd.Graphics.wFlags &= static_cast<WORD>(~kImgTextBlack);
      pd.dwFlags |= kDocNewColor;
    }
  } else if (nMode == 0 && IsDriverVersion63AndAbove()) {
    ::SetColorMode(pd, 0);
    pd.dwFlags &= ~kDocNewColor;
  }
  if (nMode != 3) {
    ::SetColorMode(pd, static_cast<WORD>(nMode));
  } else {
    WORD w = pd.Color.wFlags & static_cast<WORD>(~(kOptOne | kOptTwo | kOptFour));
    if (nOptions & 1) w |= kOptOne;
    if (nOptions & 2) w |= kOptTwo;
    if (nOptions & 4) w |= kOptFour;
    pd.Color.wFlags = w;
  }
  SetLastError("SetColorMode", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetColorMode(INT* pnMode, INT* pnOptions) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("GetColorMode", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pnMode || !pnOptions) {
    SetLastError("GetColorMode", DCERR_ARGUMENT);
    return FALSE;
  }
  const BYTE* h = HeaderOf(m_pModelData);
  if (!h) {
    SetLastError("GetColorMode", DCERR_NO_HEADER);
    return FALSE;
  }
  if (!HeaderHas(h, model_header::kColorDevice)) {
    SetLastError("GetColorMode", DCERR_UNSUPPORTED);
    return FALSE;
  }
  const WORD w = m_pMainBlock->Color.wFlags;
  *pnMode = ::GetColorMode(*m_pMainBlock);
  *pnOptions = ((w & kOptOne) ? 1 : 0) | ((w & kOptTwoRead) ? 2 : 0) | ((w & kOptFour) ? 4 : 0);
  SetLastError("GetColorMode", DCERR_OK);
  return TRUE;
}

// ---- Colour correction (51) ---------------------------------------------------------

BOOL CDriverControl::SetColorCorrect(INT nCorrection, INT nIntent) {
  if (!m_pMainBlock || !m_pModelData || !m_pDevMode) {
    SetLastError("SetColorCorrect", DCERR_NOT_READY);
    return FALSE;
  }
  if (!ColorHeader(m_pModelData)) return FALSE;
  PDMAIN& pd = *m_pMainBlock;
  if (nIntent < 0 || nIntent > 2 || !IsColorAdjustable(pd)) return FALSE;
  DWORD& corr = pd.Color.dwColorCorrection;
  switch (nCorrection) {
    case 0:
      corr = (corr & ~(kCorrCustom | kCorrSystem)) | kCorrDefault;
      m_pDevMode->dmICMMethod = DMICMMETHOD_NONE;
      pd.wColorTableId = kReprodDevice;
      break;
    case 1:
      corr = (corr & ~(kCorrDefault | kCorrSystem)) | kCorrCustom;
      m_pDevMode->dmICMMethod = DMICMMETHOD_NONE;
      if (pd.wColorTableId == kReprodSystem || pd.wColorTableId == kReprodDevice) pd.wColorTableId = 0;
      break;
    case 2:
      corr = (corr & ~(kCorrCustom | kCorrDefault)) | kCorrSystem;
      m_pDevMode->dmICMMethod = DMICMMETHOD_SYSTEM;
      pd.wColorTableId = kReprodSystem;
      m_pDevMode->dmICMIntent = static_cast<DWORD>(nIntent + 1);
      break;
    default:
      return FALSE;
  }
  SetLastError("SetColorCorrect", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetColorCorrect(INT* pnCorrection, INT* pnIntent) {
  if (!m_pMainBlock || !m_pModelData || !m_pDevMode) {
    SetLastError("GetColorCorrect", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pnCorrection || !pnIntent) {
    SetLastError("GetColorCorrect", DCERR_ARGUMENT);
    return FALSE;
  }
  if (!ColorHeader(m_pModelData)) return FALSE;
  const DWORD dwIntent = m_pDevMode->dmICMIntent;
  if (dwIntent < 1 || dwIntent > 3) return FALSE;
  const DWORD corr = m_pMainBlock->Color.dwColorCorrection;
  if (corr & kCorrCustom)
    *pnCorrection = 1;
  else if (corr & kCorrSystem)
    *pnCorrection = 2;
  else if (corr & kCorrDefault)
    *pnCorrection = 0;
  *pnIntent = static_cast<INT>(dwIntent) - 1;
  SetLastError("GetColorCorrect", DCERR_OK);
  return TRUE;
}

// ---- Colour adjustment and reproduction (52, 53) --------------------------------------

BOOL CDriverControl::SetColorAdj(INT nValue) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("SetColorAdj", DCERR_NOT_READY);
    return FALSE;
  }
  if (!ColorHeader(m_pModelData) || !IsColorAdjustable(*m_pMainBlock) || nValue < 0 || nValue > 3) return FALSE;
  m_pMainBlock->ColorAdj.nCustomId = nValue;
  SetLastError("SetColorAdj", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetColorAdj(void* pRecord) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("GetColorAdj", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetColorAdj", DCERR_ARGUMENT);
    return FALSE;
  }
  if (!ColorHeader(m_pModelData)) return FALSE;
  WriteAt<INT>(pRecord, 0, m_pMainBlock->ColorAdj.nCustomId);
  SetLastError("GetColorAdj", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetColorReprod(INT nValue) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("SetColorReprod", DCERR_NOT_READY);
    return FALSE;
  }
  if (!ColorHeader(m_pModelData)) return FALSE;
  if (!((nValue >= 0 && nValue <= 3) || (nValue >= 10 && nValue <= 12))) return FALSE;
  if (m_pMainBlock->Color.dwColorCorrection & kCorrCustom) m_pMainBlock->wColorTableId = static_cast<WORD>(nValue);
  SetLastError("SetColorReprod", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetColorReprod(void* pRecord) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("GetColorReprod", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetColorReprod", DCERR_ARGUMENT);
    return FALSE;
  }
  if (!ColorHeader(m_pModelData)) return FALSE;
  WriteAt<INT>(pRecord, 0, m_pMainBlock->wColorTableId);
  SetLastError("GetColorReprod", DCERR_OK);
  return TRUE;
}

// ---- Trapping, pattern scaling, CIE option, image compression (54-57) -----------------

BOOL CDriverControl::SetTrapping(INT nValue) {
  if (!m_pMainBlock) {
    SetLastError("SetTrapping", DCERR_NOT_READY);
    return FALSE;
  }
  m_pMainBlock->Trapping.wLevel = static_cast<WORD>(nValue >= 1 && nValue <= 4 ? nValue : 0);
  SetLastError("SetTrapping", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetTrapping(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetTrapping", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetTrapping", DCERR_ARGUMENT);
    return FALSE;
  }
  const WORD w = m_pMainBlock->Trapping.wLevel;
  WriteAt<INT>(pRecord, 0, w >= 1 && w <= 4 ? w : 0);
  SetLastError("GetTrapping", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetPatternScaling(INT nValue) {
  if (!m_pMainBlock) {
    SetLastError("SetPatternScaling", DCERR_NOT_READY);
    return FALSE;
  }
  const WORD wValue = static_cast<WORD>(nValue >= 1 && nValue <= 3 ? nValue : 0);
  WORD& w = m_pMainBlock->Graphics.wFlags;
  w = static_cast<WORD>((w & ~kPatternMask) | (wValue << kPatternShift));
  SetLastError("SetPatternScaling", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetPatternScaling(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetPatternScaling", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetPatternScaling", DCERR_ARGUMENT);
    return FALSE;
  }
  const INT n = (m_pMainBlock->Graphics.wFlags & kPatternMask) >> kPatternShift;
  WriteAt<INT>(pRecord, 0, n >= 1 && n <= 3 ? n : 0);
  SetLastError("GetPatternScaling", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetCIEoption(INT nFlag) {
  if (!m_pMainBlock) {
    SetLastError("SetCIEoption", DCERR_NOT_READY);
    return FALSE;
  }
  m_pMainBlock->wPdlOptions = static_cast<WORD>((m_pMainBlock->wPdlOptions & ~1u) | (nFlag ? 1u : 0u));
  SetLastError("SetCIEoption", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetCIEoption(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetCIEoption", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetCIEoption", DCERR_ARGUMENT);
    return FALSE;
  }
  WriteAt<INT>(pRecord, 0, m_pMainBlock->wPdlOptions & 1);
  SetLastError("GetCIEoption", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetImageCompression(INT nFlag) {
  if (!m_pMainBlock) {
    SetLastError("SetImageCompression", DCERR_NOT_READY);
    return FALSE;
  }
  m_pMainBlock->bImageCompression = nFlag ? 1 : 0;
  SetLastError("SetImageCompression", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetImageCompression(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetImageCompression", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetImageCompression", DCERR_ARGUMENT);
    return FALSE;
  }
  WriteAt<INT>(pRecord, 0, m_pMainBlock->bImageCompression ? 1 : 0);
  SetLastError("GetImageCompression", DCERR_OK);
  return TRUE;
}

// ---- Text as black (58) ------------------------------------------------------------

BOOL CDriverControl::SetPrintTextAsBlack(BOOL bFlag) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("SetPrintTextAsBlack", DCERR_NOT_READY);
    return FALSE;
  }
  PDMAIN& pd = *m_pMainBlock;
  const WORD mode = ::GetColorMode(pd);
  const bool bNewColor = pd.dwFlags & kDocNewColor;
  if (bFlag) {
    if (mode == 5) {
      SetLastError("SetPrintTextAsBlack", DCERR_COLOR_MODE);
      return FALSE;
    }
    if (mode == 4 && bNewColor) ::SetColorMode(pd, 0);
  } else if (mode == 0 && bNewColor) {
    ::SetColorMode(pd, 4);
  }
  pd.Graphics.wFlags = static_cast<WORD>((pd.Graphics.wFlags & ~kImgTextBlack) | (bFlag ? kImgTextBlack : 0));
  SetLastError("SetPrintTextAsBlack", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetPrintTextAsBlack(void* pRecord) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("GetPrintTextAsBlack", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetPrintTextAsBlack", DCERR_ARGUMENT);
    return FALSE;
  }
  WriteAt<BYTE>(pRecord, 0, (m_pMainBlock->Graphics.wFlags & kImgTextBlack) ? 1 : 0);
  SetLastError("GetPrintTextAsBlack", DCERR_OK);
  return TRUE;
}

// ---- The stored colour-adjustment list ------------------------------------------------

BOOL CDriverControl::GetAdjRegData(INT nId) {
  if (!m_hPrinter || !m_pMainBlock) {
    SetLastError("GetAdjRegData", DCERR_NOT_READY);
    return FALSE;
  }
  DWORD dwType = 0, cbNeeded = 0, dwCheck = 0, dwCount = 0;
  if (ReadPrinterValue(m_hPrinter, kColorListCheckName, &dwType, reinterpret_cast<BYTE*>(&dwCheck), sizeof(dwCheck),
                       &cbNeeded) != ERROR_SUCCESS)
    return FALSE;
  if (dwCheck == 0) {
    SetLastError("GetAdjRegData", DCERR_OK);
    return TRUE;
  }
  if (ReadPrinterValue(m_hPrinter, kColorListLengthName, &dwType, reinterpret_cast<BYTE*>(&dwCount), sizeof(dwCount),
                       &cbNeeded) != ERROR_SUCCESS ||
      dwCount == 0)
    return FALSE;
  DWORD cbList = 0;
  ReadPrinterValue(m_hPrinter, kColorListName, &dwType, nullptr, 0, &cbList);
  if (ColorListStride(cbList, dwCount) == 0) return FALSE;
  BYTE* pList = static_cast<BYTE*>(std::malloc(cbList));
  if (!pList) {
    SetLastError("GetAdjRegData", DCERR_MEMORY);
    return FALSE;
  }
  DWORD cbRead = 0;
  const bool bRead = ReadPrinterValue(m_hPrinter, kColorListName, &dwType, pList, cbList, &cbRead) == ERROR_SUCCESS;
  ColorAdjEntry entry;
  // The value may have shrunk since its size was asked: walk what was read.
  if (bRead && FindColorListEntry(pList, std::min(cbRead, cbList), dwCount, nId, &entry))
    ApplyColorAdjEntry(entry, *m_pMainBlock);
  std::free(pList);
  if (!bRead) return FALSE;
  SetLastError("GetAdjRegData", DCERR_OK);
  return TRUE;
}
