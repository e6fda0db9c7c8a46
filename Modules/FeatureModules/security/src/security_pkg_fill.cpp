// The security feature set's filling of the builder's parameter block: the
// common part, the security-watermark and ID-tracking parts, the watermark
// lines, the payload items and the page mask of the verification.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/drawing_objects_api.h"
#include "framework/id_tracking_payload.h"
#include "framework/model_header.h"
#include "framework/page_rows.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/resource_handler.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "security/security_definition_store.h"
#include "security/security_image_sources.h"
#include "security/security_pkg.h"

namespace {

// FillIDTrackingParams and BuildPageMask both test this bit. Without it, a definition that asks
// for verification is filled as one that does not.
constexpr DWORD kSetupVerifyAllowed = 1u << 0;  // PRINTER_SETUP dwRasterFlags
// While this bit is set and bColorLockReleased is zero, FillParams forces colour class 0 over
// whatever the definition chose.
constexpr DWORD kAdminMonoLock = 1u << 7;       // PRINTER_SETUP sAdminFlags.dwFlags
constexpr UINT kStringEmbedCaption = 8330;
constexpr UINT kStringEmbedError = 8331;

// The bound is tested before the character is read, so a fixed field filled to its end without a
// terminator is not overrun. A null pointer gives 0.
size_t WideLength(const char16_t* p, size_t cchMax) {
  size_t n = 0;
  while (p && n < cchMax && p[n]) ++n;
  return n;
}

std::u16string Wide(const char16_t* p, size_t cchMax) { return std::u16string(p, WideLength(p, cchMax)); }

// cchOut counts the terminator and must be at least 1, since cchOut - 1 wraps around for 0. Text
// that is too long is cut: with cchOut 64 at most 63 characters are copied and the zero follows
// them.
void PutWide(char16_t* out, size_t cchOut, const std::u16string& s) {
  const size_t n = std::min(s.size(), cchOut - 1);
  if (n) std::memcpy(out, s.data(), n * sizeof(char16_t));
  out[n] = 0;
}

std::u16string Widen(const char* p, size_t cbMax) {
  std::u16string s;
  // The cast to unsigned char stops sign extension: the byte 0xE9 becomes 0x00E9, where a signed
  // char would give 0xFFE9.
  for (size_t i = 0; p && i < cbMax && p[i]; ++i) s.push_back(static_cast<unsigned char>(p[i]));
  return s;
}

std::u16string FromUtf8(const char* p, size_t cbMax) {
  size_t n = 0;
  while (p && n < cbMax && p[n]) ++n;
  if (!n) return {};
  char16_t buf[128] = {};
  // The length is passed explicitly, so k counts characters without a terminator. A failed
  // conversion falls back to Widen, which takes each byte as one character. The callers here pass
  // at most 63 bytes, which fit the 127 places.
  const int k = MultiByteToWideChar(65001, 0, p, static_cast<int>(n), buf, 127);
  return k > 0 ? std::u16string(buf, static_cast<size_t>(k)) : Widen(p, n);
}

std::u16string StripOfficePrefix(std::u16string s) {
  for (const char16_t* pre : {u"Microsoft Word - ", u"Microsoft PowerPoint - "}) {
    const std::u16string p(pre);
    // One prefix at most is removed, because the function returns at the first match: "Microsoft
    // Word - Plan.doc" becomes "Plan.doc". A string shorter than the prefix compares unequal and
    // is returned as it is.
    if (s.compare(0, p.size(), p) == 0) return s.substr(p.size());
  }
  return s;
}

// The user locale's short date and time of one moment.
std::u16string DateText(const SYSTEMTIME& st) {
  char sz[64] = {};
  // A null format string selects the locale's own short date. A failure gives an empty string,
  // which the date-and-time case of GetLineText tests for.
  if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, sz, sizeof(sz)) <= 0) return {};
  return Widen(sz, sizeof(sz));
}

std::u16string TimeText(const SYSTEMTIME& st) {
  char sz[64] = {};
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, sz, sizeof(sz)) <= 0) return {};
  return Widen(sz, sizeof(sz));
}

}  // namespace

// The common fields come first, then the part for nKind, then the colour class override. A kind
// that is neither of the two handled leaves pParams->nKind as the caller had it and still returns
// true; false means a null block or a failed part.
bool CSecurityPkg::FillParams(SecurityPackageParams* pParams, INT nPdlCode, INT nKind, bool bCalibration) {
  if (!pParams) return false;
  m_lCachedWidth = 0;
  m_lCachedHeight = 0;
  pParams->dwVersion = 1;
  pParams->nStreamType = nPdlCode == 3 ? kSecurityStreamPostScript : kSecurityStreamPclXl;
  const ModelDataRecord* pQuality = m_pPrinterData ? m_pPrinterData->GetCurrentQualityRecord() : nullptr;
  pParams->nResolution = pQuality ? ReadMDField<WORD>(pQuality, 14) : 0;

  const ModelHeader header(ModelHeaderRecord());
  if (header.IsColorDevice()) {
    // The first matching test wins, so the 0x10 flag or a colour model byte of 4 outranks the
    // security colour class. FillIDTrackingParams later replaces the result with 1.
    if ((m_pdMain && (m_pdMain->Color.wFlags & 0x10)) || header.ColorModelByte() == 4)
      pParams->nColorModel = 4;
    else if (header.SecurityColorClass() == 4 || header.SecurityColorClass() == 6)
      pParams->nColorModel = 2;
    else
      pParams->nColorModel = 1;
  } else {
    pParams->nColorModel = (m_pdMain && (m_pdMain->dwResolutionFlags & 1) && nPdlCode != 2) ? 2 : 1;
  }
  // The three contrasts are settled once: a member that is already nonzero keeps its value on
  // later calls. Black must come first because the other two fall back to it. With all three
  // header values zero, black becomes 5 and cyan and second take that 5.
  if (!m_dwContrastBlack) m_dwContrastBlack = header.SecurityContrastBlack() ? header.SecurityContrastBlack() : 5;
  if (!m_dwContrastCyan) m_dwContrastCyan = header.SecurityContrastCyan() ? header.SecurityContrastCyan() : m_dwContrastBlack;
  if (!m_dwContrastSecond)
    m_dwContrastSecond = header.SecurityContrastSecond() ? header.SecurityContrastSecond() : m_dwContrastBlack;
  // Read before the watermark part is filled, since FillWatermarkParams uses this flag to force
  // overprint.
  m_bOverprintMandatory = header.OverprintIsMandatory();
  // A zero in the header means no value of its own, so the threshold the object already holds
  // stays in force for FillIDTrackingParams.
  if (header.IDTrackingThreshold()) m_dwThreshold = header.IDTrackingThreshold();
  m_bShowVerification = header.ShowsIDTrackingVerification();

  // The mask fields start out empty on each fill. BuildPageMask sets them later, and its early
  // returns rely on this reset to leave no pointer from an earlier page in the block.
  pParams->pMaskBits = nullptr;
  pParams->cbMaskBits = 0;
  pParams->nMaskStride = 0;
  pParams->nMaskRows = 0;
  pParams->nMaskWidth = 0;
  pParams->nMaskHeight = 0;

  bool bResult = true;
  if (nKind == kSecurityTypeWatermark) {
    pParams->nKind = kSecurityPackageWatermark;
    bResult = FillWatermarkParams(pParams, nPdlCode, bCalibration);
  } else if (nKind == kSecurityTypeIDTracking) {
    pParams->nKind = kSecurityPackageIDTracking;
    bResult = FillIDTrackingParams(pParams, nPdlCode);
  }
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  // This must follow the two part fillers, because both set nColorClass from the definition's
  // colour. The class drops to 0 under an unreleased administrator lock, or when the low three
  // bits of the colour mode are 2.
  if ((pSetup && (pSetup->sAdminFlags.dwFlags & kAdminMonoLock) && m_pdMain && !m_pdMain->bColorLockReleased) ||
      (m_pdMain && (m_pdMain->Color.wColorMode & 7) == 2))
    pParams->nColorClass = 0;
  return bResult;
}

// The definition comes from the calibration copy, from the copy already held in m_watermark, or
// from the store, in that order. Once m_pWatermark points at m_watermark, later calls skip the
// store, so a changed selection takes effect only after that pointer is reset.
bool CSecurityPkg::FillWatermarkParams(SecurityPackageParams* pParams, INT /*nPdlCode*/, bool bCalibration) {
  SecurityWatermarkFields& wm = pParams->wm;
  if (bCalibration) {
    m_watermark = m_calibration;
    m_pWatermark = &m_watermark;
  } else if (!m_pWatermark || m_pWatermark != &m_watermark) {
    CSecurityPkgLinkFromToReg store(m_pdMain, m_pBlock, m_pPrinterData);
    store.LoadSWMList();
    SecurityDefinitionNode* pNode = nullptr;
    // Indexes 0 to 3 are looked up by position, and their first line can be replaced by a string
    // resource. From 4 on, the entry is found by its name in the private block.
    if (m_pBlock && m_pBlock->nSWMIndex < 4) {
      pNode = store.GetEntry(static_cast<INT>(m_pBlock->nSWMIndex));
      if (pNode && m_pStrings && pNode->Watermark()->dwNameId) {
        char16_t wsz[401] = {};
        BYTE bWide = 0;
        m_pStrings->GetString(static_cast<WORD>(pNode->Watermark()->dwNameId), wsz, 401, &bWide, 0);
        PutWide(pNode->Watermark()->wszLine[0], kSPKGTextChars, Wide(wsz, 400));
      }
    } else if (m_pBlock) {
      pNode = store.FindEntry(m_pBlock->wszDefinitionName);
    }
    if (!pNode) return false;
    // The record is copied so that m_pWatermark points at the object's own memory and not into the
    // local store's node. The changes made to d below therefore stay in this copy.
    std::memcpy(&m_watermark, pNode->Watermark(), sizeof(m_watermark));
    m_pWatermark = &m_watermark;
  }
  SecurityWmarkDefinition& d = m_watermark;
  // A COLORREF is laid out as 0x00BBGGRR, so 0x00FFFF00 is cyan. Black gives class 0, cyan class 1
  // and every other colour class 2; the class then selects the contrast below.
  pParams->nColorClass = d.crColor == 0 ? 0 : d.crColor == 0x00FFFF00 ? 1 : 2;
  // Replaces the plain watermark kind that FillParams set just before the call.
  if (d.nPattern == 21) pParams->nKind = kSecurityPackageWatermarkGuard;
  wm.nDeviceContrast = pParams->nColorClass == 1 ? m_dwContrastCyan
                       : pParams->nColorClass == 2 ? m_dwContrastSecond
                                                   : m_dwContrastBlack;
  if (d.nPattern <= 19) {
    // Designs are numbered from 1 here: patterns 0 to 19 become designs 1 to 20, which keeps 0
    // free for the cases below.
    wm.nDesign = d.nPattern + 1;
  } else if (d.nPattern == 20) {
    DWORD dwSolid = 0, cb = sizeof(dwSolid);
    bool bRead = false;
    if (m_pPrinterData) {
      // Clients read the value from the user's settings and others from the printer's. Design 0
      // needs a complete, nonzero DWORD; a missing, short or zero value gives 15, the design that
      // pattern 14 also has.
      bRead = m_pPrinterData->IsThisClient() ? m_pPrinterData->GetUserReg("Zv_SWMSolid", &dwSolid, &cb)
                                             : m_pPrinterData->GetPrinterRegData("Zv_SWMSolid", &dwSolid, &cb);
      wm.nDesign = bRead && cb == sizeof(dwSolid) && dwSolid ? 0 : 15;
    } else {
      wm.nDesign = 0;
    }
  } else if (d.nPattern == 22) {
    // Pattern 22 follows the same plus-one numbering and becomes 23 when a custom background
    // exists. Otherwise it falls back to 15, as pattern 20 does.
    wm.nDesign = m_bCustomBackground ? 23 : 15;
  } else {
    wm.nDesign = 0;
  }

  if (d.nType == 1) {
    CSPKGSettings settings(kSPKGKindWatermark);
    settings.SetPrinterData(m_pPrinterData);
    char16_t* const lines[3] = {wm.wszLine1, wm.wszLine2, wm.wszLine3};
    for (int i = 0; i < 3; ++i) {
      // Zeroed for each line because GetLineText leaves the buffer alone for a source it does not
      // know. The whole 64-character buffer is then copied, so each line field must be at least
      // that large.
      char16_t wsz[64] = {};
      GetLineText(&settings, d.nLineSource[i], wsz, d.wszLine[i]);
      std::memcpy(lines[i], wsz, sizeof(wsz));
    }
    wm.wszFooter[0] = 0;
    if (d.bFooter) {
      const char16_t* pFooter = wm.wszLine3;
      if (wm.wszLine1[0]) pFooter = wm.wszLine1;
      else if (wm.wszLine2[0]) pFooter = wm.wszLine2;
      std::memcpy(wm.wszFooter, pFooter, sizeof(wm.wszFooter));
    }
    wm.nFooterAlign = d.nFooterAlign;
    std::memset(wm.szFontName, 0, sizeof(wm.szFontName));
    // strnlen keeps the read inside the definition's field if it has no terminator, and 34 limits
    // what is copied. The memset before it leaves zeros behind the name.
    std::memcpy(wm.szFontName, d.szFontName, std::min<size_t>(34, strnlen(d.szFontName, sizeof(d.szFontName))));
    wm.nFontSize = d.nFontSize;
    wm.nAngle = d.nAngle;
    // The preview reads 4 as bold and 2 as italic. In those terms plain becomes 3, italic 2, bold
    // 0 and bold italic 1. Any other value leaves nFontStyle untouched.
    switch (d.dwFontStyle) {
      case 0: wm.nFontStyle = 3; break;
      case 2: wm.nFontStyle = 2; break;
      case 4: wm.nFontStyle = 0; break;
      case 6: wm.nFontStyle = 1; break;
      default: break;
    }
    wm.bImage = 0;
    wm.pImageBits = nullptr;
    wm.cbImageBits = 0;
    wm.nImageWidth = wm.nImageHeight = 0;
    wm.nImageStride = wm.nImageRows = 0;
  } else {
    wm.bImage = 1;
    std::u16string file = Wide(d.wszImagePath, kSPKGImagePathChars);
    if (d.bImageInDriverFolder) {
      const size_t at = file.rfind(u'\\');
      // The stored folder is dropped and only the file name is kept, with its backslash:
      // "C:\pics\logo.bmp" becomes "\logo.bmp", and a bare "logo.bmp" gets the backslash added.
      const std::u16string tail = at == std::u16string::npos ? u"\\" + file : file.substr(at);
      char16_t wszSys[MAX_PATH] = {};
      const UINT n = GetSystemDirectoryW(wszSys, MAX_PATH);
      // GetSystemDirectoryW returns the size it needs when the buffer is too small. A count of
      // MAX_PATH or more therefore means no path was written, and it is taken as empty.
      file = std::u16string(wszSys, n < MAX_PATH ? n : 0) + u"\\spool\\drivers\\x64\\3" + tail;
    }
    if (!bCalibration) {
      SecurityImage image;
      // The previous picture is freed and the member cleared before loading, so a failed load
      // leaves no stale pointer to be freed a second time.
      delete[] m_pImageBits;
      m_pImageBits = nullptr;
      if (!LoadSecurityImage(m_pPrinterData, file.c_str(), true, &image)) {
        // A picture that cannot be loaded also marks the job as cancelled, beyond returning false.
        m_bCancelled = true;
        return false;
      }
      m_pImageBits = image.pImageBits;
      // m_pImageBits keeps ownership and the block only borrows the pointer. It stays valid until
      // the next load frees the array.
      wm.pImageBits = image.pImageBits;
      wm.cbImageBits = image.cbImageBits;
      wm.nImageWidth = image.nImageWidth;
      wm.nImageHeight = image.nImageHeight;
      wm.nImageStride = static_cast<DWORD>(image.nImageStride);
      wm.nImageRows = static_cast<DWORD>(image.nImageRows);
    }
    wm.wszLine1[0] = wm.wszLine2[0] = wm.wszLine3[0] = wm.wszFooter[0] = 0;
    wm.nFooterAlign = 0;
    std::memset(wm.szFontName, 0, sizeof(wm.szFontName));
    wm.nFontSize = 0;
    wm.nAngle = 0;
    wm.nFontStyle = 3;
  }
  d.bOutline = 1;
  wm.bNoOutline = 0;
  wm.nShading = d.nShading;
  wm.bCalibration = 0;
  // The definition counts contrast from 0 and the block from 1.
  wm.nContrast = d.nContrast + 1;
  wm.bResend = 1;
  // Must precede the next line, which copies the flag into the block. A calibration goes out
  // without overprint even when the model makes it mandatory.
  if (m_bOverprintMandatory) d.bOverprint = 1;
  pParams->bOverprint = bCalibration ? 0 : d.bOverprint;
  wm.pFooterData = nullptr;
  wm.cbFooterData = 0;
  return true;
}

// cchMax excludes the terminator, so pszOut needs cchMax + 1 places. bTail chooses which end
// survives the cut: of a 40-character name with cchMax 32, the last 32 or the first 32. Without a
// job the result is empty.
void CSecurityPkg::DocumentNameText(char16_t* pszOut, size_t cchMax, bool bTail) const {
  std::u16string s;
  if (LPWSTR pName = m_pJob ? m_pJob->GetDocumentName() : nullptr) {
    s = Wide(pName, 4096);
    if (m_bAnsiHost) {
      s = s.substr(0, 127);
      for (auto& c : s) c = static_cast<char16_t>(c & 0xFF);
    }
  }
  // The prefix is removed before the cut, so it uses up none of the cchMax characters.
  s = StripOfficePrefix(s);
  if (s.size() > cchMax) s = bTail ? s.substr(s.size() - cchMax) : s.substr(0, cchMax);
  PutWide(pszOut, cchMax + 1, s);
}

// pszOut must hold 64 characters. A source not listed leaves it unchanged. The definition's own
// text serves for the two plain sources and also stands in for the job name and job number when
// there is no job.
void CSecurityPkg::GetLineText(CSPKGSettings* pSettings, DWORD nSource, char16_t* pszOut, const char16_t* pszOwn) {
  if (!pszOut) return;
  auto own = [&] {
    std::u16string s = Wide(pszOwn, kSPKGTextChars);
    if (m_bAnsiHost && m_uCodePage == 1252)
      for (auto& c : s) c = static_cast<char16_t>(c & 0xFF);
    PutWide(pszOut, 64, s);
  };
  SYSTEMTIME st{};
  switch (nSource) {
    case kSPKGSourceNone:
    case kSPKGSourceText:
      own();
      return;
    case kSPKGSourceComputerName:
    case kSPKGSourceUserName: {
      char16_t wsz[260] = {};
      if (pSettings) {
        if (nSource == kSPKGSourceComputerName) pSettings->GetComputerName(wsz, 260, m_bAnsiHost);
        else pSettings->GetUserName(wsz, 260, m_bAnsiHost);
      }
      PutWide(pszOut, 64, Wide(wsz, 259));
      return;
    }
    case kSPKGSourceMACAddress: {
      char16_t wsz[64] = {};
      if (pSettings) pSettings->GetMACAddress(wsz);
      PutWide(pszOut, 64, Wide(wsz, 63));
      return;
    }
    case kSPKGSourceDateTime: {
      // Date and time are both formatted from this one reading, so they cannot fall on either side
      // of midnight.
      GetLocalTime(&st);
      // No date: empty; no time: the date alone.
      const std::u16string d = DateText(st), t = TimeText(st);
      PutWide(pszOut, 64, d.empty() || t.empty() ? d : d + u" " + t);
      return;
    }
    case kSPKGSourceDate:
      GetLocalTime(&st);
      PutWide(pszOut, 64, DateText(st));
      return;
    case kSPKGSourceTime:
      GetLocalTime(&st);
      PutWide(pszOut, 64, TimeText(st));
      return;
    case kSPKGSourceJobName: {
      if (m_pdMain && (m_pdMain->JobName.bCustomJobName & 1)) {
        std::u16string s;
        // With the custom-name bit set, the first non-empty of m_documentText, the custom name and
        // the extended custom name is used. The job's document name is not consulted even if all
        // of them are empty.
        if (!m_documentText.empty()) s = FromUtf8(m_documentText.c_str(), 63);
        else if (m_pdMain->JobName.szCustomJobName[0]) s = FromUtf8(m_pdMain->JobName.szCustomJobName, 63);
        else s = FromUtf8(m_pdMain->JobNameEx.szCustomJobNameEx, 63);
        PutWide(pszOut, 64, s);
        return;
      }
      if (!m_pJob) return own();
      DocumentNameText(pszOut, 63, false);
      return;
    }
    case kSPKGSourceIPAddress: {
      char16_t wsz[64] = {};
      if (pSettings) pSettings->GetIPAddress(wsz);
      PutWide(pszOut, 64, Wide(wsz, 63));
      return;
    }
    case kSPKGSourceJobNumber: {
      const JOB_INFO_1W* pInfo = m_pJob ? m_pJob->GetJobInfo1() : nullptr;
      if (!m_pJob) return own();
      char sz[16];
      // A job without job information prints "0"; only a missing job falls back to the
      // definition's text.
      std::snprintf(sz, sizeof(sz), "%d", pInfo ? static_cast<int>(pInfo->JobId) : 0);
      PutWide(pszOut, 64, Widen(sz, sizeof(sz)));
      return;
    }
    default:
      return;
  }
}

// Returns 0 when the item was added or there was nothing to add. A nonzero code from the writer
// makes FillIDTrackingParams stop. Dates and times here come from GetSystemTime and are UTC,
// whereas GetLineText prints local time.
INT CSecurityPkg::AddTrackingItem(CSPKGSettings* pSettings, CIDTrackingPayload* pWriter, DWORD nKind,
                                  const char16_t* pszText) {
  if (!pWriter) return 0;
  // Custom text keeps its beginning, while computer and user names keep their end: a 20-character
  // computer name loses its first 4 characters to fit 16.
  auto cutHead = [](std::u16string s, size_t n) { return s.size() > n ? s.substr(0, n) : s; };
  auto cutTail = [](std::u16string s, size_t n) { return s.size() > n ? s.substr(s.size() - n) : s; };
  SYSTEMTIME st{};
  switch (nKind) {
    case kSPKGSourceText:
      return pWriter->AddCustomText(cutHead(Wide(pszText, kSPKGTextChars), 39).c_str());
    case kSPKGSourceComputerName: {
      char16_t wsz[260] = {};
      if (pSettings) pSettings->GetComputerName(wsz, 260, m_bAnsiHost);
      return pWriter->AddComputerName(cutTail(Wide(wsz, 259), 16).c_str());
    }
    case kSPKGSourceMACAddress: {
      char16_t wsz[64] = {};
      if (pSettings) pSettings->GetMACAddress(wsz);
      BYTE ab[6] = {};
      for (int i = 0; i < 6; ++i) {
        unsigned v = 0;
        for (int k = 0; k < 2; ++k) {
          // Byte i is read from the two characters at i * 3, which skips one separator each time:
          // "1A" gives 1 * 16 + 10 = 26. A character that is not a digit or an upper-case A to F
          // counts as 0, and bytes past the end of the text stay 0.
          const char16_t c = wsz[i * 3 + k];
          v = v * 16 + (c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : 0);
        }
        ab[i] = static_cast<BYTE>(v);
        if (!wsz[i * 3] || !wsz[i * 3 + 1]) break;
      }
      return pWriter->AddFixed6(kIDTItemMAC, ab);
    }
    case kSPKGSourceDateTime: {
      GetSystemTime(&st);
      // If the writer refuses the date, its code is returned and the time is not tried.
      if (INT r = pWriter->AddDate(st.wYear, static_cast<BYTE>(st.wMonth), static_cast<BYTE>(st.wDay))) return r;
      return pWriter->AddTime(static_cast<BYTE>(st.wHour), static_cast<BYTE>(st.wMinute),
                              static_cast<BYTE>(st.wSecond));
    }
    case kSPKGSourceUserName: {
      char16_t wsz[260] = {};
      if (pSettings) pSettings->GetUserName(wsz, 260, m_bAnsiHost);
      return pWriter->AddUserName(cutTail(Wide(wsz, 259), 20).c_str());
    }
    case kSPKGSourceJobName: {
      std::u16string s;
      if (m_pdMain && (m_pdMain->JobName.bCustomJobName & 1)) {
        const char* a = m_pdMain->JobName.szCustomJobName;
        const char* b = m_pdMain->JobNameEx.szCustomJobNameEx;
        const size_t na = strnlen(a, sizeof(m_pdMain->JobName.szCustomJobName));
        const size_t nb = strnlen(b, sizeof(m_pdMain->JobNameEx.szCustomJobNameEx));
        std::string bytes;
        // The order of the tests matters: an extended name over 32 bytes is taken ahead of a
        // shorter custom name. With lengths 10 and 40, the last 32 bytes of the extended name are
        // used.
        if (na > 32) bytes.assign(a + na - 32, 32);
        else if (nb > 32) bytes.assign(b + nb - 32, 32);
        else if (na) bytes.assign(a, na);
        else bytes.assign(b, nb);
        char16_t wsz[64] = {};
        CopyStringW(wsz, bytes.c_str());
        s = Wide(wsz, 63);
      } else {
        if (!m_pJob) return 0;
        char16_t wsz[40] = {};
        DocumentNameText(wsz, 32, true);
        s = Wide(wsz, 32);
      }
      return pWriter->AddJobName(s.c_str());
    }
    case kSPKGSourceDate:
      GetSystemTime(&st);
      return pWriter->AddDate(st.wYear, static_cast<BYTE>(st.wMonth), static_cast<BYTE>(st.wDay));
    case kSPKGSourceIPAddress: {
      char16_t wsz[64] = {};
      if (pSettings) pSettings->GetIPAddress(wsz);
      char sz[64] = {};
      for (int i = 0; i < 63 && wsz[i]; ++i) sz[i] = static_cast<char>(wsz[i] & 0x7F);
      unsigned a = 0, b = 0, c = 0, d = 0;
      BYTE ab[4] = {};
      // Unless all four numbers are found, the address goes in as four zero bytes and the item is
      // still added.
      if (std::sscanf(sz, "%u.%u.%u.%u", &a, &b, &c, &d) == 4) {
        ab[0] = static_cast<BYTE>(a);
        ab[1] = static_cast<BYTE>(b);
        ab[2] = static_cast<BYTE>(c);
        ab[3] = static_cast<BYTE>(d);
      }
      return pWriter->AddFixed4(kIDTItemIPv4, ab);
    }
    case kSPKGSourceJobNumber: {
      if (!m_pJob) return 0;
      const JOB_INFO_1W* pInfo = m_pJob->GetJobInfo1();
      return pWriter->AddJobId(pInfo ? pInfo->JobId : 0);
    }
    case kSPKGSourceTime:
      GetSystemTime(&st);
      return pWriter->AddTime(static_cast<BYTE>(st.wHour), static_cast<BYTE>(st.wMinute),
                              static_cast<BYTE>(st.wSecond));
    // An unlisted kind counts as success, so an unused slot does not trigger the caller's message
    // box.
    default:
      return 0;
  }
}

// The first call copies the definition into m_idTracking and later calls reuse it. False means
// that no definition was found; an item the writer refuses is reported to the user but still gives
// true.
bool CSecurityPkg::FillIDTrackingParams(SecurityPackageParams* pParams, INT /*nPdlCode*/) {
  SecurityIDTrackingFields& idt = pParams->idt;
  if (!m_pIDTracking || m_pIDTracking != &m_idTracking) {
    CSecurityPkgLinkFromToReg store(m_pdMain, m_pBlock, m_pPrinterData);
    store.LoadIDTList();
    SecurityDefinitionNode* pNode = nullptr;
    if (m_pBlock && m_pBlock->nIDTIndex < 2) pNode = store.GetEntry(static_cast<INT>(m_pBlock->nIDTIndex));
    else if (m_pBlock) pNode = store.FindEntry(m_pBlock->wszDefinitionName);
    if (!pNode) return false;
    std::memcpy(&m_idTracking, pNode->IDTracking(), sizeof(m_idTracking));
    m_pIDTracking = &m_idTracking;
  }
  IDTrackingDefinition& d = m_idTracking;
  // Unlike the watermark, magenta (0x00FF00FF) has its own class 2, and all remaining colours
  // share class 3.
  pParams->nColorClass = d.crColor == 0 ? 0 : d.crColor == 0x00FFFF00 ? 1 : d.crColor == 0x00FF00FF ? 2 : 3;
  idt.nThreshold = m_dwThreshold;
  idt.nDotSize = d.wDotSize == 1 ? 4 : 2;
  idt.bVerify = d.wMode == 3 ? 1 : 0;
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  // Mode 3 asks for verification. If the printer setup does not permit it, the mode in the
  // object's copy is reset to 0, so later calls see the reduced mode as well.
  if (d.wMode == 3 && !(pSetup && (pSetup->dwRasterFlags & kSetupVerifyAllowed))) {
    d.wMode = 0;
    idt.bVerify = 0;
  }
  idt.nEmbeddedCount = 0;
  pParams->bOverprint = 1;
  // Overrides the colour model FillParams worked out: ID tracking uses model 1 on every device.
  pParams->nColorModel = 1;

  CIDTrackingPayload writer;
  if (m_pPrinterData) {
    BYTE abStored[32] = {};
    DWORD cb = sizeof(abStored);
    if (m_pPrinterData->GetPrinterRegData("IDTPassword", abStored, &cb)) {
      // The size reported by the read is capped at the buffer, so no more than the 32 bytes
      // present are handed on. The text buffer has one place more for the terminator.
      const int nField = static_cast<int>(std::min<DWORD>(cb, sizeof(abStored)));
      char szPassword[33] = {};
      if (HasNonZeroByte(abStored, nField)) ReadStoredPassword(abStored, nField, szPassword, sizeof(szPassword));
      // The password goes in ahead of the nine items, so they take the space that remains. Both
      // buffers are then wiped to keep it from lingering on the stack.
      if (szPassword[0]) writer.AddAnsiText(szPassword);
      WipeSecret(szPassword, sizeof(szPassword));
    }
    WipeSecret(abStored, sizeof(abStored));
  }
  CSPKGSettings settings(kSPKGKindIDTracking);
  settings.SetPrinterData(m_pPrinterData);
  for (int i = 0; i < 9; ++i) {
    if (AddTrackingItem(&settings, &writer, d.nItemKind[i], d.wszItem[i]) != 0) {
      char16_t wszText[401] = {}, wszCaption[401] = {};
      char szText[401] = {}, szCaption[401] = {};
      BYTE bWide = 0;
      if (EnsureStrings()) {
        m_pStrings->GetString(kStringEmbedError, wszText, 401, &bWide, 0);
        m_pStrings->GetString(kStringEmbedCaption, wszCaption, 401, &bWide, 0);
      }
      CopyStringA(szText, wszText, true);
      CopyStringA(szCaption, wszCaption, true);
      MessageBoxA(GetActiveWindow(), szText, szCaption, MB_OK);
      // Stopping at the first refused item shows a single message. The items accepted before it
      // stay in the payload.
      break;
    }
  }
  const BYTE* pBytes = nullptr;
  const INT cb = writer.GetPayload(&pBytes);
  std::memset(idt.abPayload, 0, sizeof(idt.abPayload));
  // A negative size becomes 0 and one that is too large is cut to the field. The bytes are copied
  // out here because the writer, a local, is gone after the return.
  const INT n = std::clamp(cb, 0, kIDTrackingPayloadBytes);
  if (n && pBytes) std::memcpy(idt.abPayload, pBytes, static_cast<size_t>(n));
  idt.cbPayload = static_cast<WORD>(n);
  return true;
}

// Builds a one-bit picture of the page in which 1 means white and 0 means marked. Each early
// return switches verification off and leaves m_pMask as it was, so a page without a usable
// surface goes on without the check.
void CSecurityPkg::BuildPageMask(SecurityPackageParams* pParams) {
  if (!pParams) return;
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  CApiObjBitmap* pPage = m_pJob ? m_pJob->GetPageSurface() : nullptr;
  const BITMAPINFOHEADER* pInfo = pPage ? pPage->GetBitmapInfo() : nullptr;
  // Only read: the page's row marks stay as its drawing left them.
  const BYTE* pBits = pPage ? static_cast<const BYTE*>(BitsToRead(pPage)) : nullptr;
  if (!(pSetup && (pSetup->dwRasterFlags & kSetupVerifyAllowed)) || !pInfo || !pBits || pInfo->biWidth <= 0 ||
      pInfo->biHeight == 0) {
    pParams->idt.bVerify = 0;
    return;
  }
  const size_t W = static_cast<size_t>(pInfo->biWidth);
  // Height is negative for a top-down bitmap. Widening before the negation matters for the
  // smallest LONG, whose positive value does not fit a LONG.
  const size_t H = static_cast<size_t>(pInfo->biHeight < 0 ? -static_cast<LONGLONG>(pInfo->biHeight) : pInfo->biHeight);
  // Rows are padded to whole 32-bit words and the row count to a multiple of 32. A page of 100 by
  // 100 pixels gets 16 bytes a row and 128 rows, 2048 bytes in all.
  const size_t stride = (W + 31) / 32 * 4;
  const size_t rows = (H + 31) / 32 * 32;
  const size_t cbMask = stride * rows;
  // cbMaskBits is a DWORD, so a larger mask could not be described to the receiver.
  if (cbMask > 0xFFFFFFFFu) {
    pParams->idt.bVerify = 0;
    return;
  }
  BYTE* pMask = new (std::nothrow) BYTE[cbMask];
  if (!pMask) {
    pParams->idt.bVerify = 0;
    return;
  }
  // Everything starts white; the loop below only clears bits. The padding right of and below the
  // page therefore reads as white for 8 and 24 bit pages.
  std::memset(pMask, 0xFF, cbMask);
  const WORD wBits = pInfo->biBitCount;
  // The image is read within its own size, row by row at its DIB stride.
  const size_t srcStride = (W * wBits + 31) / 32 * 4;
  // biSizeImage may be 0 for an uncompressed bitmap, in which case the size is computed. A stated
  // size above the computed one is cut back so that no read runs past the rows.
  size_t cbImage = pInfo->biSizeImage ? pInfo->biSizeImage : srcStride * H;
  if (cbImage > srcStride * H) cbImage = srcStride * H;
  if (wBits == 24 || wBits == 8) {
    const size_t bpp = wBits / 8;
    for (size_t i = 0; i < H && i * srcStride + W * bpp <= cbImage; ++i) {
      const BYTE* pRow = pBits + i * srcStride;
      BYTE* pOut = pMask + i * stride;
      for (size_t j = 0; j < W; ++j) {
        const BYTE* px = pRow + j * bpp;
        const bool bWhite = bpp == 3 ? (px[0] == 255 && px[1] == 255 && px[2] == 255) : px[0] == 255;
        // The leftmost pixel is the highest bit: pixel 10 clears 0x20 in byte 1.
        if (!bWhite) pOut[j / 8] &= static_cast<BYTE>(~(0x80u >> (j % 8)));
      }
    }
  } else {
    // Other depths are copied as raw bytes. For a one-bit page the source stride equals the mask
    // stride, so the rows line up.
    const size_t n = std::min(cbImage, cbMask);
    std::memcpy(pMask, pBits, n);
    std::memset(pMask + n, 0, cbMask - n);
  }
  // The old mask is released only once the new one is complete. m_pMask owns the array and the
  // block borrows it until the next successful call.
  delete[] m_pMask;
  m_pMask = pMask;
  pParams->pMaskBits = pMask;
  pParams->cbMaskBits = static_cast<DWORD>(cbMask);
  // This stride is in bits, 128 for the 16-byte rows of a 100-pixel page. nMaskRows includes the
  // padding rows, while width and height give the real page.
  pParams->nMaskStride = static_cast<DWORD>(stride * 8);
  pParams->nMaskRows = static_cast<DWORD>(rows);
  pParams->nMaskWidth = static_cast<INT>(W);
  pParams->nMaskHeight = static_cast<INT>(H);
}
