// Status notification, colour, image-quality and device-option lines, the
// feed-edge and mixed-binding lines, the application comment and the
// collate destinations of the PostScript-compatible emitter.
//
// The notification group (address, port, lock key, status requests and
// notification job name) goes only while the address is usable: once an
// unusable address was seen the writer sends none of it again.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "framework/debug.h"
#include "framework/pjl_text.h"
#include "job_info_support.h"
#include "pdl/pdl_init.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "ticket_values.h"

namespace mh = model_header;

using pdl_detail::JobSettings;
using pdl_detail::WriteFormatted;

namespace {

constexpr char kDefaultLockKey[] = "5902417";
constexpr WORD kSecurityBlockId = 60003;
constexpr DWORD kSecurityBlockSwitch = 20;  // dword of the security block

bool IsPdlWithColorMode(DWORD dwPdlId) {
  return dwPdlId == CPDLInit::kPdlIdPclXl || dwPdlId == CPDLInit::kPdlIdPcl5c;
}

bool ForcedMonoSetup(const PRINTER_SETUP* pSetup) { return pSetup && (pSetup->sAdminFlags.dwFlags & (1u << 7)); }

// The job's pdMain for the writers that change it (the colour mode and
// the mailbox selection stay changed in the job's DEVMODE).
PDMAIN* WritableMain(const JobSettings& s) { return const_cast<PDMAIN*>(s.pMain); }

const char* EdgeText(DWORD dwEdge) { return (dwEdge & 3u) >= 2 ? "SHORTEDGE \r\n" : "LONGEDGE \r\n"; }

void WriteOnOff(CApiPrintJob* pJob, const char* pszPrefix, WORD wValue) {
  if (wValue > 1) return;
  pdljob::Write(pJob, std::string(pszPrefix) + (wValue ? "ON \r\n" : "OFF \r\n"));
}

}  // namespace

std::string CPDLInit::LockKeyNumber() {
  const std::optional<std::string> v = zv::settings::Get(kLockKeySetting);
  if (v && v->size() == 7 && CHDDUBOXDlg::IsAllDigits(v->c_str())) return *v;
  return kDefaultLockKey;
}

// ---- Status notification -------------------------------------------------------------

void CPDLInit::SendPJL_KSENDADDR(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain || !m_bSendAddrValid) return;
  const std::string address = pdljob::FieldText(s.pMain->szNotifyAddress, sizeof s.pMain->szNotifyAddress);
  bool bUsable = address.size() == 12 && CHDDUBOXDlg::IsAllDigits(address.c_str());
  for (size_t g = 0; bUsable && g < 4; ++g) bUsable = std::stoi(address.substr(3 * g, 3)) <= 255;
  if (!bUsable) {
    DebugPrint("CPDLInit::SendPJL_KSENDADDR - the notification address is not usable\n");
    m_bSendAddrValid = 0;
    return;
  }
  pdljob::Write(pJob, "@PJL SET KSENDADDR=\"" + address.substr(0, 3) + "." + address.substr(3, 3) + "." +
                          address.substr(6, 3) + "." + address.substr(9, 3) + "\"\r\n");
}

void CPDLInit::SendPJL_KSENDPORT(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain || !m_bSendAddrValid) return;
  const DWORD port = s.pMain->dwNotifyPort ? s.pMain->dwNotifyPort : 9100;
  WriteFormatted(pJob, "@PJL SET KSENDPORT=%u\r\n", static_cast<unsigned>(port));
}

void CPDLInit::SendPJL_KLOCKKEY(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain || !m_bSendAddrValid || !(s.pMain->wLockKey & 1u)) return;
  pdljob::Write(pJob, "@PJL SET KLOCKKEY=" + LockKeyNumber() + " \r\n");
}

void CPDLInit::SendPJL_USTATUSON(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain || !m_bSendAddrValid) return;
  pdljob::Write(pJob,
                "@PJL USTATUS DEVICE=KSENDON \r\n"
                "@PJL USTATUS KPAGESTAT=KSENDON \r\n"
                "@PJL USTATUS JOB=KSENDON \r\n");
}

void CPDLInit::SendPJL_USTATUSOFF(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain || !m_bSendAddrValid || !(s.pMain->wStatusNotify & 1u)) return;
  pdljob::Write(pJob,
                "@PJL USTATUS JOB=KSENDOFF \r\n"
                "@PJL USTATUS KPAGESTAT=KSENDOFF \r\n");
}

void CPDLInit::SendPJL_NOTIFYJOBNAME(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain || !m_bSendAddrValid) return;
  const PDMAIN& m = *s.pMain;
  std::string name = pdljob::FieldText(m.szCustomBoxJobName, sizeof m.szCustomBoxJobName);
  bool bUtf8 = false;
  if (name.empty()) {
    if (m.JobName.bCustomJobName & 1u) {
      name = pdljob::FieldText(m.JobName.szCustomJobName, sizeof m.JobName.szCustomJobName);
      if (name.empty()) {
        name = pdljob::FieldText(m.JobNameEx.szCustomJobNameEx, sizeof m.JobNameEx.szCustomJobNameEx);
        bUtf8 = true;
      }
    } else if (const LPWSTR pszDocument = pJob->GetDocumentName()) {
      name = pdljob::U16ToAnsi(pdljob::FieldTextW(pszDocument, 4096));
      pdljob::CutAtBoundary(name, 80, false);
    }
  }
  // The name goes between the quotes unescaped: one that could leave them
  // is dropped.
  if (!pdljob::IsValidPjlText(name)) name.clear();
  pdljob::CutAtBoundary(name, 79, bUtf8);
  pdljob::DropDanglingBackslash(name, bUtf8);
  pdljob::Write(pJob, "@PJL SET JOBNAME=" + pdlticket::QuotedValue(name));
}

void CPDLInit::SendPJL_OPMSG(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain) return;
  std::string message = pdljob::FieldText(s.pMain->szPanelMessage, 32);
  if (message.empty()) return;
  for (unsigned char c : message) {
    const bool bAllowed = (c >= 0x20 && c <= 0x7F) || (c >= 0xA0 && c <= 0xDF);
    if (!bAllowed || c == '"') return;
  }
  // A message ending in a single backslash would escape its closing quote.
  std::string kept = message;
  pdljob::DropDanglingBackslash(kept, false);
  if (kept != message) return;
  pdljob::Write(pJob, "@PJL OPMSG DISPLAY=" + pdlticket::QuotedValue(message));
}

// ---- Colour ------------------------------------------------------------------------

void CPDLInit::SendPJL_KCOLORMODE(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain || !s.pSetup) return;
  PDMAIN& m = *WritableMain(s);
  const bool bForcedMono = ForcedMonoSetup(s.pSetup);
  const bool bMonoFlag = (m.Color.wFlags & (1u << 6)) != 0;
  WORD mode = GetColorMode(m);
  const char* pszValue = nullptr;
  if (s.ColorClass() >= 4) {
    if ((bForcedMono || (m.Vqpm.dwPolicyFlags & (1u << 1))) && mode != 2 && m.bColorLockReleased == 0) {
      SetColorMode(m, 2);
      mode = 2;
    }
    switch (mode) {
      case 0: case 1: case 4: pszValue = "COLOR \r\n"; break;
      case 2: pszValue = "MONO \r\n"; break;
      case 3: pszValue = bMonoFlag ? "MONO \r\n" : "COLOR \r\n"; break;
      case 5:
        if (IsPdlWithColorMode(m_dwPdlId)) {
          char sz[64] = {};
          std::snprintf(sz, sizeof sz, "@PJL SET KDUALCOLORPLANE=%d \r\n", static_cast<int>(m.dwDualColor));
          pdljob::Write(pJob, std::string("@PJL SET KCOLORMODE=COLOR \r\n@PJL SET KDUALCOLORMODE=ON \r\n") + sz);
        }
        break;
      default: break;
    }
  }
  if (s.pSetup->dwOptionFlags & (1u << 10)) pszValue = "MONO \r\n";
  if (bForcedMono && (mode == 2 || (mode == 3 && bMonoFlag))) pszValue = "MONO \r\n";
  if (pszValue && IsPdlWithColorMode(m_dwPdlId) && mode != 5)
    pdljob::Write(pJob, std::string("@PJL SET KCOLORMODE=") + pszValue + "@PJL SET KDUALCOLORMODE=OFF \r\n");
}

void CPDLInit::SendPJL_KGLOSS(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain) return;
  pdljob::Write(pJob, (s.pMain->Color.wFlags & (1u << 5)) ? "@PJL SET KGLOSS=HIGH \r\n" : "@PJL SET KGLOSS=LOW \r\n");
}

void CPDLInit::SendPJL_KHUE(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain) return;
  const auto& a = s.pMain->ColorAdj;
  const DWORD hueMode = (a.dwMode >> 2) & 7u;
  if (hueMode == 0) {
    if (a.nHue != 0) WriteFormatted(pJob, "@PJL SET KHUE=%d \r\n", static_cast<int>(a.nHue));
    return;
  }
  if (hueMode == 7) return;
  const struct {
    const char* pszFormat;
    FLOAT fValue;
  } shifts[] = {{"@PJL SET KHUER=%f \r\n", a.fHueRed},  {"@PJL SET KHUEG=%f \r\n", a.fHueGreen},
                {"@PJL SET KHUEB=%f \r\n", a.fHueBlue}, {"@PJL SET KHUEC=%f \r\n", a.fHueCyan},
                {"@PJL SET KHUEM=%f \r\n", a.fHueMagenta}, {"@PJL SET KHUEY=%f \r\n", a.fHueYellow}};
  for (const auto& h : shifts)
    if (h.fValue != 0.0f) WriteFormatted(pJob, h.pszFormat, static_cast<double>(h.fValue));
}

namespace {

void WriteAdjustValue(CApiPrintJob* pJob, const char* pszFormat, FLOAT fValue) {
  if (fValue != 0.0f) WriteFormatted(pJob, pszFormat, static_cast<double>(fValue));
}

}  // namespace

void CPDLInit::SendPJL_KSATURATION(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (s.pMain) WriteAdjustValue(pJob, "@PJL SET KSATURATION=%f \r\n", s.pMain->ColorAdj.fSaturation);
}

void CPDLInit::SendPJL_KLIGHTNESS(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (s.pMain) WriteAdjustValue(pJob, "@PJL SET KLIGHTNESS=%f \r\n", s.pMain->ColorAdj.fLightness);
}

void CPDLInit::SendPJL_KCONTRAST(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (s.pMain) WriteAdjustValue(pJob, "@PJL SET KCONTRAST=%f \r\n", s.pMain->ColorAdj.fContrast);
}

void CPDLInit::SendPJL_KRGBLEVEL(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain) return;
  const auto& a = s.pMain->ColorAdj;
  WriteFormatted(pJob, "@PJL SET KRGBLEVELR=%f \r\n", static_cast<double>(a.fRed));
  WriteFormatted(pJob, "@PJL SET KRGBLEVELG=%f \r\n", static_cast<double>(a.fGreen));
  WriteFormatted(pJob, "@PJL SET KRGBLEVELB=%f \r\n", static_cast<double>(a.fBlue));
}

void CPDLInit::SendPJL_COLORADJUST(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain || !s.pSetup) return;
  const PDMAIN& m = *s.pMain;
  if (m.ColorAdj.nCustomId == 0 || GetColorMode(m) == 2) return;
  const bool bOverprintRoute = s.header.Has(mh::kColorTunerOverprint) && s.header.Has(mh::kColorDevice) && m.wOverPrint != 0 &&
                               s.pSetup->bPdlId == 3 && (s.pSetup->wTpdlOptions & (1u << 2)) &&
                               !(m.dwFlags & (1u << 28)) && !(s.pSetup->dwRasterFlags & 1u) &&
                               !(m.dwFlags & (1u << 30));
  if (bOverprintRoute) return;
  if (ForcedMonoSetup(s.pSetup) && m.bColorLockReleased == 0) return;
  switch (m.ColorAdj.dwMode & 3u) {
    case 3:
      SendPJL_KHUE(pJob);
      SendPJL_KSATURATION(pJob);
      SendPJL_KLIGHTNESS(pJob);
      SendPJL_KCONTRAST(pJob);
      break;
    case 1:
      SendPJL_KRGBLEVEL(pJob);
      break;
    default:
      break;
  }
}

// ---- On/off and number lines ---------------------------------------------------------

void CPDLInit::SendPJL_KPRINTGRAYS(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain) return;
  const PDMAIN& m = *s.pMain;
  if (s.header.Has(mh::kColorDevice) && GetColorMode(m) != 2 && m.wColorTableId != 14 && (m.dwFlags & (1u << 30)) &&
      s.header.Has(mh::kAutoColorAndGrays))
    pdljob::Write(pJob, "@PJL SET KPRINTGRAYS=ON \r\n");
}

void CPDLInit::SendPJL_KMANUALDUPLEX(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (s.pMain && (s.pMain->Duplex.wFlags & (1u << 1)) && s.header.Has(mh::kTwoPassManualDuplex))
    pdljob::Write(pJob, "@PJL SET KMANUALDUPLEX=ON \r\n");
}

void CPDLInit::SendPJL_KJOBSPOOLPRINT(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain || !s.pSetup || !(s.pSetup->dwOptionFlags & 6u)) return;
  pdljob::Write(pJob, (s.pMain->wPdlOptions & (1u << 1)) ? "@PJL SET KJOBSPOOLPRINT=ON \r\n"
                                                        : "@PJL SET KJOBSPOOLPRINT=OFF \r\n");
}

void CPDLInit::SendPJL_KTRAPPING(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (s.pMain && s.header.Has(mh::kColorTrapping))
    WriteFormatted(pJob, "@PJL SET KTRAPPING=%d \r\n", static_cast<int>(s.pMain->Trapping.wLevel));
}

void CPDLInit::SendPJL_KPAGESPERSHEET(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain || !s.header.Has(mh::kNupCount)) return;
  const WORD wBooklet = s.pMain->Booklet.wFlags;
  const int n = ((wBooklet & 1u) && (wBooklet >> 14) == 1) ? 1 : s.pMain->Nup.wPagesPerSheet;
  WriteFormatted(pJob, "@PJL SET KPAGESPERSHEET=%d \r\n", n);
}

void CPDLInit::SendPJL_KSECURITYWATERMARK(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain || GetColorMode(*s.pMain) == 5) return;
  const PrivateBlockHeader* pBlock = s.pData->FindPrivateBlock(kSecurityBlockId, 0);
  if (!pBlock || pBlock->dwSize < kSecurityBlockSwitch + sizeof(DWORD)) return;
  DWORD dwOn = 0;
  std::memcpy(&dwOn, reinterpret_cast<const BYTE*>(pBlock) + kSecurityBlockSwitch, sizeof dwOn);
  if (dwOn) pdljob::Write(pJob, "@PJL SET KSECURITYWATERMARK=ON \r\n");
}

void CPDLInit::SendPJL_KHALFSPEEDMODE(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (s.pMain && s.pMain->bHalfSpeed) pdljob::Write(pJob, "@PJL SET KHALFSPEEDMODE=ON \r\n");
}

void CPDLInit::SendPJL_KBARCODEWIDTHADJMODE(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (s.pMain && s.pMain->bBarcodeWidthAdjust) pdljob::Write(pJob, "@PJL SET KBARCODEWIDTHADJMODE=ON \r\n");
}

void CPDLInit::SendPJL_KSCREENMODE(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain) return;
  static const char* const kModes[] = {"NORMAL \r\n", "GRADATION \r\n", "RESOLUTION \r\n", "HIGHDEFINITION \r\n"};
  const WORD mode = s.pMain->wScreenMode & 0xFu;
  if (mode < 4) pdljob::Write(pJob, std::string("@PJL SET KSCREENMODE=") + kModes[mode]);
}

void CPDLInit::SendPJL_KMOIREPREVENTION(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (s.pMain) WriteOnOff(pJob, "@PJL SET KMOIREPREVENTION=", s.pMain->wMoirePrevention);
}

void CPDLInit::SendPJL_KSUPERRESOLUTION(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (s.pMain) WriteOnOff(pJob, "@PJL SET KSUPERRESOLUTION=", s.pMain->wSuperResolution);
}

// ---- Feed edge and mixed binding --------------------------------------------------------

namespace {

// Feed edge on, and no finishing that the model cannot feed by edge.
bool FeedEdgeApplies(const JobSettings& s) {
  if (!s.pMain || !(s.pMain->wFeedingEdge & (1u << 9))) return false;
  const bool bFinishing = (s.pMain->Staple.wStaple & (1u << 9)) || (s.pMain->Punch.wPunch & (1u << 15));
  return !(bFinishing && s.pData->CheckModelCapability());
}

bool IsMixedBinding(const PDMAIN& m) { return (m.wFeedingEdge & 0xFFu) == 4 && (m.dwFold2 & (1u << 2)); }

}  // namespace

void CPDLInit::SendPJL_KFEEDEDGE(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!FeedEdgeApplies(s)) return;
  const WORD w = s.pMain->wFeedingEdge;
  const char* pszValue = "LONGEDGE \r\n";
  switch (w & 0xFFu) {
    case 2: case 3: pszValue = "SHORTEDGE \r\n"; break;
    case 4:
      if (IsMixedBinding(*s.pMain))
        pszValue = "MIXED \r\n";
      else if (((w >> 12) & 3u) >= 2 && ((w >> 14) & 3u) >= 2)
        pszValue = "SHORTEDGE \r\n";
      break;
    default: break;
  }
  pdljob::Write(pJob, std::string("@PJL SET KFEEDEDGE=") + pszValue);
}

void CPDLInit::WriteEdgeValue(CApiPrintJob* pJob, DWORD dwEdge) { pdljob::Write(pJob, EdgeText(dwEdge)); }

void CPDLInit::SendPJL_KMIXEDBIND(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!FeedEdgeApplies(s) || !IsMixedBinding(*s.pMain)) return;
  const WORD w = s.pMain->wFeedingEdge;
  const WORD w2 = s.pMain->wFeedingEdge2;
  const struct {
    const char* pszPrefix;
    DWORD dwEdge;
  } lines[] = {{"@PJL SET KMIXEDBINDSMALLPORTRAIT=", (w >> 12) & 3u},
               {"@PJL SET KMIXEDBINDSMALLLANDSCAPE=", (w >> 14) & 3u},
               {"@PJL SET KMIXEDBINDLARGEPORTRAIT=", w2 & 3u},
               {"@PJL SET KMIXEDBINDLARGELANDSCAPE=", (w2 >> 2) & 3u}};
  for (const auto& l : lines) {
    pdljob::Write(pJob, l.pszPrefix);
    WriteEdgeValue(pJob, l.dwEdge);
  }
}

// ---- Application comment -------------------------------------------------------------

void CPDLInit::SendPJL_APPCOMMENT(CApiPrintJob* pJob) {
  char szPath[MAX_PATH + 1] = {};
  const DWORD cch = GetModuleFileNameA(nullptr, szPath, MAX_PATH);
  if (cch == 0 || cch >= MAX_PATH) return;
  std::string path(szPath, cch);
  const JobSettings s(pJob);
  if (s.header.Has(mh::kUnicodeTitle) && IsUnicodeModel(pJob)) path = zv::Utf16ToUtf8(pdljob::AnsiToU16(path));
  if (!pdljob::IsValidPjlText(path)) {
    DebugPrint("CPDLInit::SendPJL_APPCOMMENT - the application path cannot be quoted\n");
    return;
  }
  pdljob::Write(pJob, "@PJL COMMENT=\"APP:" + path + ";\"\r\n");
}

// ---- Collate destinations ------------------------------------------------------------

void CPDLInit::SendUICollateDetails(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain) return;
  PDMAIN& m = *WritableMain(s);
  if (pJob->GetPlatform() == 3 && (m.dwFlags & (1u << 26))) {
    m.Vmb.dwBoxBits[0] |= 1u;
    m.dwFlags &= ~(1u << 26);
  }
  std::memset(m_dwMailboxMask, 0, sizeof m_dwMailboxMask);
  if (LoadVirtualMailboxes(pJob)) {
    for (DWORD i = 0; i < m_dwVmbCount; ++i) {
      if (!IsVirtualMailboxSelected(i, &m)) continue;
      const char* pszList = reinterpret_cast<const char*>(m_pVmbRecords + i * kVmbRecordSize + 64);
      ParseMailboxList(std::string(pszList, strnlen(pszList, kVmbRecordSize - 64)).c_str());
    }
  }
  const bool bNumeric = s.header.Has(mh::kTpdlNewVmbCopy);
  std::string text = "    userdict /UICollateDetails g @ /Mode 8 put /Destination [\n";
  bool bAny = false;
  for (DWORD group = 0; group < 8; ++group) {
    if (!m_dwMailboxMask[group]) continue;
    bAny = true;
    text += "      ";
    for (DWORD bit = 0; bit < 32; ++bit) {
      if (!(m_dwMailboxMask[group] & (1u << bit))) continue;
      const unsigned bin = group * 32 + bit + 1;
      char sz[24] = {};
      std::snprintf(sz, sizeof sz, bNumeric ? "%u " : "(User %u)", bin);
      text += sz;
    }
    text += "\r\n";
  }
  text += bAny ? "    ] put" : "      1 ] put";
  text += "\r\n";
  pdljob::Write(pJob, text);
}
