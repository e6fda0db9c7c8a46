// The job name a PDL emitter sends: built once per job from the user's own
// name or the document name, with the device's rules (custom box, job-number
// suffix, file-name characters), a date-and-time stamp and the model's byte
// budget; and the text conversions of job information.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "job_info_support.h"
#include "pdl/pdl_init.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"

using pdljob::JobView;

namespace {

constexpr size_t kNameMax = CPDLInit::kJobNameOutSize - 1;  // bytes of a built name
constexpr size_t kWorkSize = 260;
constexpr size_t kStampBuffer = 32;  // stamp or its replacement, terminator included
constexpr DWORD kPdlIdPdfFile = 7;
constexpr const char* kUnknown = "Unknown";

bool IsDayMonthYearLanguage(BYTE primary) {
  switch (primary) {
    case 0x07: case 0x0A: case 0x0C: case 0x10: case 0x13: case 0x16:
      return true;
    default:
      return false;
  }
}

WORD StampLanguage(const JobView& v) {
  if (v.pSetup->bUserSetChange) return static_cast<WORD>(v.pSetup->dwUserLangID & 0xFFFF);
  return v.pData ? v.pData->GetLanguageId() : 0;
}

// The 17-character stamp of the local time now. bJobName: the separator
// rules of the job-name builders (the PDL id counts), else those of the
// UTF-8 conversion.
std::string MakeStamp(const JobView& v, bool bJobName) {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  const BYTE primary = static_cast<BYTE>(StampLanguage(v) & 0xFF);
  const bool bPdf = v.pMain->wPdlId == kPdlIdPdfFile;
  const bool bUnderscore = IsDayMonthYearLanguage(primary) || (bJobName && bPdf);
  int a = t.wMonth, b = t.wDay, c = t.wYear % 100;
  if (IsDayMonthYearLanguage(primary)) {
    a = t.wDay;
    b = t.wMonth;
    c = t.wYear % 100;
  } else if (primary == 0x11) {
    a = t.wYear % 100;
    b = t.wMonth;
    c = t.wDay;
  }
  char stamp[kStampBuffer];
  std::snprintf(stamp, sizeof stamp, bUnderscore ? "_%02d%02d%02d_%02d%02d%02d%03d" : " %02d%02d%02d %02d%02d%02d%03d",
                a, b, c, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  return stamp;
}

// The stamp of a job name: for output to a PDF file the setup record may
// give a replacement text (at most 31 bytes; one that is not fit for a
// quoted PJL text counts as empty).
std::string JobNameStamp(const JobView& v) {
  if (v.pMain->wPdlId == kPdlIdPdfFile && (v.pSetup->wPdfSaveToFile & 1)) {
    std::string text = pdljob::FieldText(v.pSetup->szPdfJobNameStamp, kStampBuffer - 1);
    if (!pdljob::IsValidPjlText(text)) {
      DebugPrint("ValidatePJLString - replacement stamp refused\n");
      text.clear();
    }
    return text;
  }
  return MakeStamp(v, true);
}

size_t Budget(const JobView& v) {
  DebugPrint("pMdBase->wJobNameSize: %d\n", v.wJobNameSize);
  const size_t budget = v.wJobNameSize ? v.wJobNameSize : 15;
  DebugPrint("m_jobname_size: %d\n", static_cast<int>(budget));
  return budget;
}

// Places the stamp by the byte-wise rule: a name shorter than B + 2 keeps
// all its bytes, a longer one is cut at the first character boundary at or
// past B. Name and stamp together never pass `cap` bytes: the name gives
// way, at a character boundary.
void StampByBytes(std::string& name, const std::string& stamp, size_t budget, bool bUtf8, size_t cap) {
  size_t at = name.size();
  if (name.size() >= budget + 2) {
    at = 0;
    while (at < name.size() && at < budget) at = pdljob::NextCharEnd(name, at, bUtf8);
  }
  name.resize(at);
  if (stamp.size() >= cap) {
    name.clear();
  } else {
    pdljob::CutAtBoundary(name, cap - stamp.size(), bUtf8);
  }
  name += stamp.substr(0, cap);
}

std::u16string DocumentName(CApiPrintJob* pJob) {
  std::u16string name;
  if (LPWSTR p = pJob ? pJob->GetDocumentName() : nullptr) name = pdljob::FieldTextW(p, 255);
  return name;
}

// Documents with long names keep their first 64 units less the last 15 of
// them: 50 to 64 units keep their length minus 15, longer names 49.
void ShortenDocumentName(std::u16string& name) {
  if (name.size() > 49) {
    if (name.size() > 64) name.resize(64);
    name.resize(name.size() - 15);
  }
}

// Drops the office applications' prefixes: everything up to and including
// the first "Microsoft Word - ", else "Microsoft PowerPoint - ".
template <typename S>
void DropAppName(S& name, const S& word, const S& powerPoint, const S& microsoft) {
  if (name.find(microsoft) == S::npos) return;
  if (size_t at = name.find(word); at != S::npos)
    name.erase(0, at + word.size());
  else if (size_t at2 = name.find(powerPoint); at2 != S::npos)
    name.erase(0, at2 + powerPoint.size());
}

bool DropsAppNames(const JobView& v) { return pdljob::IsCustFrnMsg(v.header) || (v.pMain->bNoApplicationName & 1); }

bool IsCustomBoxJob(const JobView& v) {
  const DWORD word = v.pMain->dwJobRetention;
  return pdljob::HasCustomBox(v.header) && (word & (1u << 20)) && (word & 0xFFFFFu) == 10;
}

// The custom-box job name of the start of the document, when it is fit
// for a quoted PJL text.
std::string CustomBoxJobName(const JobView& v) {
  std::string text = pdljob::FieldText(v.pMain->szCustomBoxJobName, sizeof v.pMain->szCustomBoxJobName);
  if (!pdljob::IsValidPjlText(text)) {
    DebugPrint("ValidatePJLString - custom-box job name refused\n");
    text.clear();
  }
  return text;
}

// UTF-8 cut to its first `units` UTF-16 units (a surrogate pair stays whole).
std::string Utf8FirstUnits(const std::string& utf8, size_t units) {
  std::u16string wide = zv::Utf8ToUtf16(utf8);
  if (wide.size() > units) {
    size_t n = units;
    if (n > 0 && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) --n;
    wide.resize(n);
  }
  return zv::Utf16ToUtf8(wide);
}

void Finish(CPDLInit& self, std::string name, bool bUtf8, char* pszOut) {
  pdljob::StripUnquotable(name);
  pdljob::CutAtBoundary(name, kNameMax, bUtf8);
  pdljob::DropDanglingBackslash(name, bUtf8);
  DebugPrint("ModifyJobName after append - szString: %s\n", name.c_str());
  std::memset(self.m_szJobName, 0, sizeof self.m_szJobName);
  std::memcpy(self.m_szJobName, name.data(), name.size());
  std::memcpy(pszOut, name.c_str(), name.size() + 1);
  self.m_bJobNameBuilt = 1;
}

}  // namespace

void CPDLInit::ModifyJobName(char* pszOut, CApiPrintJob* pJob) {
  if (!pszOut) return;
  if (m_bJobNameBuilt && m_szJobName[0]) {
    const size_t n = strnlen(m_szJobName, kNameMax);
    std::memcpy(pszOut, m_szJobName, n);
    pszOut[n] = '\0';
    return;
  }
  const JobView v(pJob);
  const bool bCustomName = v.pMain->JobName.bCustomJobName & 1;
  if (m_dwCodePage != 0 && !bCustomName) {
    ModifyJobNameUTF8(pszOut, pJob);
    return;
  }

  // The source: the user's own name, else the document name.
  const std::string shortName = pdljob::FieldText(v.pMain->JobName.szCustomJobName, 80);
  const std::string longName = pdljob::FieldText(v.pMain->JobNameEx.szCustomJobNameEx, 259);
  std::string name;
  bool bUtf8 = false;
  if (bCustomName) {
    name = !shortName.empty() ? shortName : longName;
    bUtf8 = true;  // the user's own names are stored in UTF-8
  } else {
    std::u16string doc = DocumentName(pJob);
    ShortenDocumentName(doc);
    std::string utf8 = zv::Utf16ToUtf8(doc);
    if (utf8.size() > doc.size()) {
      pdljob::CutAtBoundary(utf8, kWorkSize - 1, true);
      name = utf8;
      m_bJobNameUtf8 = 1;
      bUtf8 = true;
    } else {
      name = pdljob::U16ToAnsi(doc);
    }
  }

  char work[kWorkSize] = {};
  std::memcpy(work, name.data(), std::min(name.size(), kWorkSize - 1));
  DoubleBackslashes(work, static_cast<int>(kWorkSize - 1));
  name = work;
  pdljob::CutAtBoundary(name, 256, bUtf8);  // at a character, never inside a doubled backslash
  pdljob::DropDanglingBackslash(name, bUtf8);
  if (!pdljob::IsValidPjlText(name)) {
    DebugPrint("ValidatePJLString - szString: %s\n", name.c_str());
    name.clear();
  }

  // A custom box takes the start-of-document name as it stands.
  const std::string boxName = CustomBoxJobName(v);
  if (!boxName.empty()) {
    name = boxName;
    bUtf8 = false;
    m_bJobNameUtf8 = 0;
  } else if (bCustomName) {
    pdljob::CutAtBoundary(name, !shortName.empty() ? 80 : 259, bUtf8);
  }
  bUtf8 = bUtf8 || m_bJobNameUtf8;

  if (DropsAppNames(v)) {
    DropAppName<std::string>(name, "Microsoft Word - ", "Microsoft PowerPoint - ", "Microsoft");
    DebugPrint("DisableAppName - szString: %s\n", name.c_str());
  }
  if (v.header.DeviceCode() == 7) {
    char numbered[96] = {};
    std::memcpy(numbered, name.data(), std::min<size_t>(name.size(), 80));
    AppendJobNumberSuffix(numbered, pJob, TRUE);
    name = numbered;
    DebugPrint("ModifyJobName - szString: %s\n", name.c_str());
  }
  if (IsCustomBoxJob(v)) {
    std::memset(work, 0, sizeof work);
    std::memcpy(work, name.data(), std::min(name.size(), kWorkSize - 1));
    MakeCustomBoxFileName(work, pJob);
    name = work;
    DebugPrint("ModifyJobNameInCustomBox - szString: %s\n", name.c_str());
  }

  if (v.pMain->bJobNameOverwrite == 0) {
    const std::string stamp = JobNameStamp(v);
    if (bCustomName && boxName.empty()) {
      name = Utf8FirstUnits(name, 15) + stamp;
    } else {
      pdljob::DropDanglingBackslash(name, bUtf8);
      StampByBytes(name, stamp, Budget(v), bUtf8, kNameMax);
    }
  }
  Finish(*this, std::move(name), bUtf8, pszOut);
}

void CPDLInit::ModifyJobNameUTF8(char* pszOut, CApiPrintJob* pJob) {
  if (!pszOut) return;
  const JobView v(pJob);
  const bool bStamp = v.pMain->bJobNameOverwrite == 0;
  const UINT cp = m_dwCodePage;

  std::u16string wide = DocumentName(pJob);
  if (bStamp) ShortenDocumentName(wide);
  auto ansiOf = [cp](const std::u16string& w, size_t limit) {
    std::string a = zv::U16ToMultiByte(cp, w);
    pdljob::CutAtBoundary(a, limit, false);
    return a;
  };
  std::string ansi = ansiOf(wide, 161);
  std::string utf8 = zv::Utf16ToUtf8(wide);
  pdljob::CutAtBoundary(utf8, 255, true);
  DebugPrint("nOrigWordLength before DisableAppName: %d\n", static_cast<int>(ansi.size()));
  DebugPrint("ModifyJobNameCommon after convert - szString: %s\n", utf8.c_str());
  DebugPrint("nUTF8WordLength before DisableAppName: %d\n", static_cast<int>(utf8.size()));

  if (!pdljob::IsValidPjlText(utf8) || !pdljob::IsValidPjlText(ansi)) {
    DebugPrint("ValidatePJLString - szString: %s\n", utf8.c_str());
    utf8.clear();
    ansi.clear();
  }
  // The custom-box name is a text of the system code page.
  if (const std::string boxName = CustomBoxJobName(v); !boxName.empty()) {
    ansi = boxName;
    utf8 = zv::Utf16ToUtf8(zv::MultiByteToU16(cp, boxName));
  }
  pdljob::CutAtBoundary(ansi, 80, false);
  utf8 = Utf8FirstUnits(utf8, 80);
  wide = zv::Utf8ToUtf16(utf8);

  if (DropsAppNames(v)) {
    DropAppName<std::string>(utf8, "Microsoft Word - ", "Microsoft PowerPoint - ", "Microsoft");
    DropAppName<std::u16string>(wide, u"Microsoft Word - ", u"Microsoft PowerPoint - ", u"Microsoft");
    ansi = ansiOf(wide, 80);
    DebugPrint("nUTF8WordLength after DisableAppName: %d\n", static_cast<int>(utf8.size()));
    DebugPrint("nOrigWordLength after DisableAppName: %d\n", static_cast<int>(ansi.size()));
  }
  auto remakeFromAnsi = [&](char* text) {
    ansi = text;
    WCHAR w[kCopyStringWUnits] = {};
    CopyStringW(w, text, TRUE);
    wide = w;
    utf8 = zv::Utf16ToUtf8(wide);
  };
  if (v.header.DeviceCode() == 7) {
    char numbered[96] = {};
    std::memcpy(numbered, ansi.data(), std::min<size_t>(ansi.size(), 80));
    AppendJobNumberSuffix(numbered, pJob, TRUE);
    remakeFromAnsi(numbered);
  }
  if (IsCustomBoxJob(v)) {
    char work[kWorkSize] = {};
    std::memcpy(work, ansi.data(), std::min(ansi.size(), kWorkSize - 1));
    MakeCustomBoxFileName(work, pJob);
    remakeFromAnsi(work);
  }

  if (bStamp) {
    const std::string stamp = JobNameStamp(v);
    const size_t budget = Budget(v);
    if (ansi.size() > budget) {
      // Unit by unit: take units while the ANSI count stays below B; the
      // unit that reaches B is taken too and ends the name.
      DebugPrint("ModifyJobName before convert - szString: %s\n", utf8.c_str());
      std::string running;
      size_t count = 0;
      for (size_t i = 0; i < wide.size() && count < budget; ++i) {
        size_t n = 1;
        if (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size()) n = 2;
        const std::u16string_view unit(wide.data() + i, n);
        count += std::max<size_t>(1, zv::U16ToMultiByte(cp, unit).size());
        running += zv::Utf16ToUtf8(unit);
        i += n - 1;
      }
      utf8 = running;
      DebugPrint("ModifyJobName before append - szString: %s\n", utf8.c_str());
    }
    pdljob::CutAtBoundary(utf8, stamp.size() < kNameMax ? kNameMax - stamp.size() : 0, true);
    utf8 += stamp;
  }
  Finish(*this, std::move(utf8), true, pszOut);
}

char* CPDLInit::ConvertPJLStringToUTF8(char* pszText, char* pszOut, CApiPrintJob* pJob, BOOL bNoStamp,
                                       int nWorkSize) {
  if (!pszOut) return pszOut;
  pszOut[0] = '\0';
  if (!pszText || nWorkSize <= 0) return pszOut;
  const JobView v(pJob);
  const size_t cbText = static_cast<size_t>(nWorkSize);
  std::string text(pszText, strnlen(pszText, cbText - 1));
  const bool bUtf8Name = m_bJobNameUtf8 != 0;

  if (!bNoStamp && v.pMain->bJobNameOverwrite == 0) {
    const std::string stamp = MakeStamp(v, false);
    StampByBytes(text, stamp, Budget(v), bUtf8Name, cbText - 1);
    std::memcpy(pszText, text.c_str(), text.size() + 1);
  }

  std::string utf8 = zv::Utf16ToUtf8(pdljob::AnsiToU16(text));
  if (v.pData && v.pData->GetPlatform() == 3) {
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) && info.dwMinorVersion == 0) {
      std::string kept;
      for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7F) kept += c;
      utf8 = kept.empty() ? "No JobName" : kept;
    }
  }
  pdljob::CutAtBoundary(utf8, kPjlUtf8OutSize - 1, true);
  std::memcpy(pszOut, utf8.c_str(), utf8.size() + 1);
  return pszOut;
}

void CPDLInit::AppendJobNumberSuffix(char* pszName, CApiPrintJob* pJob, BOOL bAdvance) {
  if (!pszName) return;
  std::string name(pszName, strnlen(pszName, 80));
  if (name.empty()) {
    std::strcpy(pszName, kUnknown);
    return;
  }
  if (name.size() > 63) name.resize(pdljob::BoundaryAtOrBelow(name, 62, m_bJobNameUtf8 != 0));

  // The job's submission time (UTC) in local time, else the local time now.
  SYSTEMTIME t{};
  JOB_INFO_1W* pInfo = pJob ? pJob->GetJobInfo1() : nullptr;
  FILETIME utc{}, local{};
  if (!(pInfo && SystemTimeToFileTime(&pInfo->Submitted, &utc) && FileTimeToLocalFileTime(&utc, &local) &&
        FileTimeToSystemTime(&local, &t)))
    GetLocalTime(&t);
  char hms[16] = {};
  if (!GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, TIME_FORCE24HOURFORMAT, &t, "HHmmss", hms, sizeof hms))
    std::strcpy(hms, "999999");

  DWORD number = GetJobNumber(pJob);
  if (bAdvance) {
    ++number;
    if (!SetJobNumber(number, pJob)) number = 0;
  }
  if (number >= 1000) number = 1;
  char suffix[40];
  std::snprintf(suffix, sizeof suffix, "-%.6s-%02u%02u%02u-%03u", hms, static_cast<unsigned>(t.wYear % 100),
                static_cast<unsigned>(t.wMonth), static_cast<unsigned>(t.wDay), static_cast<unsigned>(number));
  name += suffix;
  name.resize(std::min<size_t>(name.size(), 80));
  std::memcpy(pszName, name.c_str(), name.size() + 1);
}

DWORD CPDLInit::GetJobNumber(CApiPrintJob* pJob) {
  CApiPrinterData* pd = pJob ? pJob->GetPrinterData() : nullptr;
  DWORD value = 0;
  DWORD cb = sizeof value;
  if (!pd || !pd->GetUserReg("JtJobNumber", &value, &cb) || cb != sizeof value) return 0;
  return value;
}

BOOL CPDLInit::SetJobNumber(DWORD dwNumber, CApiPrintJob* pJob) {
  CApiPrinterData* pd = pJob ? pJob->GetPrinterData() : nullptr;
  if (!pd) return FALSE;
  const DWORD value = dwNumber >= 1000 ? 1 : dwNumber;
  return pd->SetUserReg("JtJobNumber", &value, 4 /* REG_DWORD */, sizeof value) ? TRUE : FALSE;
}

void CPDLInit::MakeCustomBoxFileName(char* pszName, CApiPrintJob* pJob) {
  if (!pszName) return;
  const JobView v(pJob);
  const size_t cbWork = v.pMain->JobName.szCustomJobName[0] ? 81 : kWorkSize;
  std::string name(pszName, strnlen(pszName, cbWork - 1));
  if (name.empty()) name = kUnknown;
  for (size_t at = 0; at < name.size();) {
    const size_t next = pdljob::NextCharEnd(name, at, false);
    if (next == at + 1 && std::strchr("\"*/:<>?\\|", name[at])) name[at] = '_';
    at = next;
  }
  std::memcpy(pszName, name.c_str(), name.size() + 1);
}

void CPDLInit::DoubleBackslashes(char* pszText, int nLimit) {
  if (!pszText) return;
  std::string doubled;
  for (const char* p = pszText; *p && doubled.size() < 2 * kWorkSize; ++p) {
    doubled += *p;
    if (*p == '\\') doubled += '\\';
  }
  const size_t limit = std::min<size_t>(nLimit > 0 ? static_cast<size_t>(nLimit) : 0, kWorkSize - 1);
  if (doubled.size() > limit) {
    doubled.resize(limit);
    // A pair of backslashes is never cut in half.
    pdl_detail::DropEscapingBackslash(doubled);
  }
  std::memcpy(pszText, doubled.c_str(), doubled.size() + 1);
}

char* CPDLInit::EscapePJLString(const char* pszSource, char* pszDest, size_t cbDest) {
  if (!pszDest || cbDest == 0) return pszDest;
  size_t at = strnlen(pszDest, cbDest - 1);
  pszDest[at] = '\0';
  for (const char* p = pszSource; p && *p; ++p) {
    const bool bEscape = *p == '"' || *p == '\\';
    if (at + (bEscape ? 2 : 1) > cbDest - 1) break;
    if (bEscape) pszDest[at++] = '\\';
    pszDest[at++] = *p;
  }
  pszDest[at] = '\0';
  return pszDest;
}

LPWSTR CPDLInit::CopyStringW(LPWSTR pszDest, const char* pszSource, BOOL bForce) {
  if (!pszDest) return pszDest;
  pszDest[0] = 0;
  if (!pszSource) return pszDest;
  if (bForce || m_dwCodePage != 0) {
    const int n = MultiByteToWideChar(m_dwCodePage, 0, pszSource, -1, pszDest, static_cast<int>(kCopyStringWUnits));
    if (n <= 0) {
      DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
      pszDest[0] = 0;
    }
    return pszDest;
  }
  size_t i = 0;
  for (; pszSource[i] && i < kCopyStringWUnits - 1; ++i)
    pszDest[i] = static_cast<WCHAR>(static_cast<unsigned char>(pszSource[i]));
  pszDest[i] = 0;
  return pszDest;
}

char* CPDLInit::CopyStringA(char* pszDest, LPCWSTR pszSource, BOOL bForce) {
  if (!pszDest) return pszDest;
  pszDest[0] = '\0';
  if (!pszSource) return pszDest;
  if (bForce || m_dwCodePage != 0) {
    const int n = WideCharToMultiByte(m_dwCodePage, 0, pszSource, -1, pszDest, static_cast<int>(kCopyStringABytes),
                                      nullptr, nullptr);
    if (n <= 0) {
      DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
      pszDest[0] = '\0';
    }
    return pszDest;
  }
  size_t i = 0;
  for (; pszSource[i] && i < kCopyStringABytes - 1; ++i) pszDest[i] = static_cast<char>(pszSource[i] & 0xFF);
  pszDest[i] = '\0';
  return pszDest;
}
