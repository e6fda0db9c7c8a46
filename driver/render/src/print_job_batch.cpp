// CPrintJob: batch copies. A job that buffers on the host and has batch copy
// on collects its whole printer stream in a hidden temporary file; at the
// end of the document the stream goes out once per set of pdMain's batch
// part, each set after its cover page: once with the PJL copy count of the
// job header replaced by the set's copies, or as many times as the set has
// copies when the header carries no count.
//
// The batch name and the set titles come from the settings: in the built-in
// cover page they lose the quote that delimits them, ';' and control
// characters, and a line too long for its 260 bytes is cut on a character
// boundary; in a template's placeholders they lose control characters.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/file_checks.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/identity.h"
#include "render/batch_cover.h"
#include "render/print_job.h"

namespace zv::batch {

std::u16string WithoutCharacters(std::u16string_view text, std::u16string_view alsoRemoved) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c < 0x20 || c == 0x7F) continue;
    if (alsoRemoved.find(c) != std::u16string_view::npos) continue;
    out.push_back(c);
  }
  return out;
}

void ExpandTemplate(const BYTE* pText, size_t cbText, const CoverFields& f,
                    const std::function<void(const void*, size_t)>& write) {
  struct Placeholder {
    const char* name;
    std::string value;
  };
  const Placeholder placeholders[] = {
      {"%PAPERSOURCE%", "PSRC " + std::to_string(f.wSource)},
      {"%MEDIATYPE%", "MTYP " + std::to_string(f.wMediaType)},
      {"%PAPERSIZE%", "SPSZ " + std::to_string(f.wPaperSize)},
      {"%ORIENTATION%", std::string("SPO ") + (f.wOrientation == 1 ? "P" : "L")},
      {"%BATCHJOBNAME%", f.jobName},
      {"%COVERPAGETITLE%", f.title},
      {"%NUMCOPIES%", std::to_string(f.wCopies)},
  };
  size_t at = 0;
  while (at < cbText) {
    const void* pPercent = std::memchr(pText + at, '%', cbText - at);
    if (!pPercent) {
      write(pText + at, cbText - at);
      return;
    }
    const size_t p = static_cast<size_t>(static_cast<const BYTE*>(pPercent) - pText);
    if (p > at) write(pText + at, p - at);
    at = p;
    const Placeholder* found = nullptr;
    for (const Placeholder& ph : placeholders) {
      const size_t n = std::strlen(ph.name);
      if (n <= cbText - at && std::memcmp(pText + at, ph.name, n) == 0) {
        found = &ph;
        break;
      }
    }
    if (found) {
      if (!found->value.empty()) write(found->value.data(), found->value.size());
      at += std::strlen(found->name);
    } else {
      write("%", 1);
      ++at;
    }
  }
}

}  // namespace zv::batch

namespace {

constexpr DWORD kChunk = 5120;
constexpr DWORD kMaxSets = 10;
constexpr DWORD kLineBytes = 260;            // each built-in piece, its terminator included
constexpr DWORD kTemplateValueBytes = 1040;  // "JtBatchCopyTemplate", UTF-16
constexpr DWORD kTemplateMaxBytes = 1u << 20;
constexpr DWORD kConvertBytes = 16384;        // what the printer data's conversion may write
constexpr char kTemplateValue[] = "JtBatchCopyTemplate";

// One set of pdMain's batch part.
struct BatchSet {
  std::u16string title;
  WORD wCopies, wPaperSize, wSource, wMediaType, wOrientation;
};

BatchSet ReadSet(const BYTE* p) {
  BatchSet s{};
  const auto* pTitle = reinterpret_cast<const char16_t*>(p);
  size_t n = 0;
  while (n < 41 && pTitle[n]) ++n;
  s.title.assign(pTitle, n);
  std::memcpy(&s.wCopies, p + 82, 2);
  std::memcpy(&s.wPaperSize, p + 84, 2);
  std::memcpy(&s.wSource, p + 86, 2);
  std::memcpy(&s.wMediaType, p + 88, 2);
  std::memcpy(&s.wOrientation, p + 90, 2);
  return s;
}

std::u16string Text(LPCWSTR psz) { return psz ? std::u16string(psz) : std::u16string(); }

// The text in the printer's code page.
std::string ToPrinterText(CApiPrinterData* pPd, const std::u16string& text) {
  if (!pPd || text.empty()) return {};
  std::vector<char> out(kConvertBytes + 1, 0);
  pPd->CopyStringToMultiByte(out.data(), text.c_str(), false);
  out.back() = 0;
  return std::string(out.data());
}

bool Rewind(HANDLE h) { return SetFilePointer(h, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER; }

}  // namespace

// ---- the decision and the collection file ------------------------------------

bool CPrintJob::IsBatchCollecting() {
  if (m_nBatchState == -1) {
    const PrivateBlockHeader* pMain = m_pPrinterData ? m_pPrinterData->GetMainPrivateData() : nullptr;
    const bool bBatch = pMain && pMain->dwSize >= kPdMainSize && reinterpret_cast<const PDMAIN*>(pMain)->bBatchCopy == 1;
    m_nBatchState = bBatch && IsBufferingReq() ? 1 : 0;
  }
  return m_nBatchState == 1;
}

HANDLE CPrintJob::CreateBatchFile() {
  WCHAR szPath[MAX_PATH] = {};
  WCHAR szFile[MAX_PATH] = {};
  if (!GetTempPathW(MAX_PATH, szPath) || !GetTempFileNameW(szPath, u"buf", 0, szFile)) {
    DebugPrint("CPrintJob::CreateBatchFile(): no temporary file name\n");
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = CreateFileW(szFile, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    DebugPrint("CPrintJob::CreateBatchFile(): Error# %d - Could not create the collection file!\n",
               static_cast<int>(GetLastError()));
  return h;
}

INT CPrintJob::WriteBatchFile(const void* pData, DWORD cbData) {
  if (m_hBatchFile == INVALID_HANDLE_VALUE || m_hBatchFile == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  DWORD cbWritten = 0;
  return WriteFile(m_hBatchFile, pData, cbData, &cbWritten, nullptr) && cbWritten == cbData ? 1 : 0;
}

// ---- the replay ---------------------------------------------------------------

bool CPrintJob::FindPjlQty(const BYTE* pData, DWORD cbData, DWORD* pStart, DWORD* pEnd) {
  *pStart = *pEnd = cbData;
  if (!pData || cbData <= 31) return false;
  static constexpr char kLine[] = "@PJL SET QTY";
  constexpr DWORD kLength = sizeof(kLine) - 1;
  for (DWORD i = 0; i + kLength <= cbData; ++i) {
    if (pData[i] != '@') continue;
    DWORD k = 0;
    while (k < kLength && std::toupper(pData[i + k]) == kLine[k]) ++k;
    if (k < kLength) continue;
    // The count begins after the separator; a line at the very end has none.
    const DWORD dwStart = std::min(i + kLength + 1, cbData);
    DWORD dwEnd = dwStart;
    while (dwEnd < cbData && pData[dwEnd] >= '0' && pData[dwEnd] <= '9') ++dwEnd;
    *pStart = dwStart;
    *pEnd = dwEnd;
    return true;
  }
  *pStart = *pEnd = 0;
  return false;
}

INT CPrintJob::ReplayBatchCopies() {
  m_nBatchState = 2;
  HANDLE h = m_hBatchFile;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[kChunk]);
  const PrivateBlockHeader* pMainHeader = m_pPrinterData ? m_pPrinterData->GetMainPrivateData() : nullptr;
  const PDMAIN* pMain =
      pMainHeader && pMainHeader->dwSize >= kPdMainSize ? reinterpret_cast<const PDMAIN*>(pMainHeader) : nullptr;
  if (!buffer || !pMain || h == INVALID_HANDLE_VALUE || h == nullptr) {
    DebugPrint("CPrintJob::ReplayBatchCopies(): nothing to replay\n");
  } else {
    // The copy count of the job header, in the first chunk.
    DWORD cbFirst = 0, dwStart = 0, dwEnd = 0;
    bool bFound = false;
    if (Rewind(h) && ReadFile(h, buffer.get(), kChunk, &cbFirst, nullptr) && cbFirst)
      bFound = FindPjlQty(buffer.get(), cbFirst, &dwStart, &dwEnd);

    const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
    bool bCovers = pMain->bBatchCopyCovers != 0;
    if (pSetup && ((pSetup->sAdminFlags.dwFlags & 0x4) || pSetup->sAdminFlags2.bUserLogin == 1)) bCovers = false;

    // Everything the replay needs from pdMain, before writing moves nothing.
    size_t cchName = 0;
    while (cchName < 260 && pMain->wszBatchJobName[cchName]) ++cchName;
    const std::u16string jobName(pMain->wszBatchJobName, cchName);
    DWORD dwSets = pMain->dwBatchSetCount;
    if (dwSets > kMaxSets) {
      DebugPrint("CPrintJob::ReplayBatchCopies(): %u sets, the first %u printed\n", static_cast<unsigned>(dwSets),
                 static_cast<unsigned>(kMaxSets));
      dwSets = kMaxSets;
    }
    std::vector<BatchSet> sets;
    for (DWORD i = 0; i < dwSets; ++i) sets.push_back(ReadSet(pMain->BatchCopySet[i]));

    // Nothing more goes out after a lost write: the copies after it would
    // be cut, and the job fails with the write's cause.
    auto put = [&](const void* pData, DWORD cbData) {
      return m_dwOutputError == 0 && WritePrinterData(pData, cbData) && m_dwOutputError == 0;
    };
    auto sendFile = [&](const BatchSet* pCount) {
      if (!Rewind(h)) return;
      bool bFirst = true;
      DWORD cb = 0;
      while (m_dwOutputError == 0 && ReadFile(h, buffer.get(), kChunk, &cb, nullptr) && cb) {
        if (bFirst && pCount) {
          const std::string copies = std::to_string(pCount->wCopies);
          if (!put(buffer.get(), std::min(dwStart, cb)) || !put(copies.data(), static_cast<DWORD>(copies.size())) ||
              (dwEnd < cb && !put(buffer.get() + dwEnd, cb - dwEnd)))
            break;
        } else if (!put(buffer.get(), cb)) {
          break;
        }
        bFirst = false;
      }
      if (m_dwOutputError == 0) FlushPrinterData();
    };
    for (const BatchSet& s : sets) {
      if (m_dwOutputError != 0) break;
      if (bCovers &&
          WriteBatchCoverPage(jobName.c_str(), s.title.c_str(), s.wCopies, s.wSource, s.wMediaType, s.wPaperSize,
                              s.wOrientation) == kCoverPageLost)
        break;
      // A set without copies has its cover page alone: a count of 0 is none
      // the device takes.
      if (s.wCopies == 0) {
        if (m_dwOutputError == 0) FlushPrinterData();
      } else if (bFound) {
        sendFile(&s);
      } else {
        for (WORD n = 0; n < s.wCopies && m_dwOutputError == 0; ++n) sendFile(nullptr);
      }
    }
  }
  if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
  m_hBatchFile = INVALID_HANDLE_VALUE;
  return 0;
}

// ---- cover pages --------------------------------------------------------------

INT CPrintJob::WriteBatchCoverPage(LPCWSTR pszJobName, LPCWSTR pszTitle, WORD wCopies, WORD wSource,
                                   WORD wMediaType, WORD wPaperSize, WORD wOrientation) {
  if (HasBatchCopyTemplate())
    return WriteTemplateCoverPage(pszJobName, pszTitle, wCopies, wSource, wMediaType, wPaperSize, wOrientation);
  const bool bSmall = wPaperSize >= 45 && wPaperSize <= 48;
  const bool bCompact = bSmall && wOrientation == 2;
  // Every piece is checked: after one that did not go out (or once the
  // job's output was lost) the rest of the page is not written.
  bool bLost = m_dwOutputError != 0;
  auto put = [&](const std::string& s) {
    if (!bLost && !WritePrinterData(s.data(), static_cast<DWORD>(s.size()))) bLost = true;
    if (m_dwOutputError != 0) bLost = true;
  };
  char line[kLineBytes];
  // A text line: "<prefix><quote><text><quote>, N;\n" in 260 bytes, the text
  // in single quotes when it holds a double quote; the delimiting quote,
  // ';' and control characters go, and a text too long is cut on a
  // character boundary.
  auto textLine = [&](const char* pszPrefix, LPCWSTR pszText) {
    const std::u16string raw = Text(pszText);
    const bool bSingle = raw.find(u'"') != std::u16string::npos;
    const char quote = bSingle ? '\'' : '"';
    std::u16string clean = zv::batch::WithoutCharacters(raw, bSingle ? u"';" : u"\";");
    static constexpr char kEnd[] = ", N;\n";
    const size_t room = kLineBytes - 1 - std::strlen(pszPrefix) - 2 - (sizeof(kEnd) - 1);
    std::string text = ToPrinterText(m_pPrinterData, clean);
    while (text.size() > room && !clean.empty()) {
      clean.pop_back();
      if (!clean.empty() && clean.back() >= 0xD800 && clean.back() <= 0xDBFF) clean.pop_back();
      text = ToPrinterText(m_pPrinterData, clean);
    }
    put(std::string(pszPrefix) + quote + text + quote + kEnd);
  };

  put("\n!R! PAGE; EXIT;");
  put(bSmall ? "\n!R!SEM6;SFNT 'Arial', 14;\n" : "\n!R!SEM6;SFNT 'Arial', 20;\n");
  std::snprintf(line, sizeof line, "PSRC %d; MTYP %d; SPSZ %d; SPO %s;\n", wSource, wMediaType, wPaperSize,
                wOrientation == 1 ? "P" : "L");
  put(line);
  textLine(bCompact ? "MAP 1, 0.5; TEXT " : "MAP 1, 1; TEXT ", pszJobName);
  textLine(bCompact ? "MAP 1, 1; TEXT " : "MAP 1, 2; TEXT ", pszTitle);
  std::snprintf(line, sizeof line, bCompact ? "MAP 1, 1.5; TEXT \"# of copies: %d\", N;\n"
                                            : "MAP 1, 3; TEXT \"# of copies: %d\", N;\n",
                wCopies);
  put(line);
  put("EXIT;\n");
  put("!R!SEM6;EXIT;@PJL SET USERNAME=\"");
  // The setup record's user name, else the printing thread's; a name that
  // would end the PJL line early is sent empty.
  std::string user;
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (pSetup) user.assign(pSetup->szUserName, strnlen(pSetup->szUserName, sizeof(pSetup->szUserName)));
  if (user.empty()) {
    char szUser[261] = {};
    DWORD cch = 261;
    if (GetUserNameA(szUser, &cch)) user.assign(szUser, strnlen(szUser, 260));
  }
  if (std::any_of(user.begin(), user.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == 0x7F; }))
    user.clear();
  put(user);
  put("\"\n");
  put("!R! PAGE; EXIT;\n");
  return bLost ? kCoverPageLost : 0;
}

bool CPrintJob::HasBatchCopyTemplate() {
  if (!m_pPrinterData) return false;
  char16_t szPath[kTemplateValueBytes / 2 + 1] = {};
  DWORD cb = kTemplateValueBytes;
  if (!m_pPrinterData->GetPrinterRegData(kTemplateValue, szPath, &cb)) return false;
  return zv::fw::CanReadFile(szPath);
}

INT CPrintJob::WriteTemplateCoverPage(LPCWSTR pszJobName, LPCWSTR pszTitle, WORD wCopies, WORD wSource,
                                      WORD wMediaType, WORD wPaperSize, WORD wOrientation) {
  char16_t szPath[kTemplateValueBytes / 2 + 1] = {};
  DWORD cb = kTemplateValueBytes;
  if (!m_pPrinterData || !m_pPrinterData->GetPrinterRegData(kTemplateValue, szPath, &cb)) return 5;
  HANDLE h = CreateFileW(szPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 6;
  DWORD dwHigh = 0;
  const DWORD cbFile = GetFileSize(h, &dwHigh);
  if (dwHigh != 0 || cbFile > kTemplateMaxBytes) {
    DebugPrint("CPrintJob::WriteTemplateCoverPage(): the template is larger than 1 MB: no cover page\n");
    CloseHandle(h);
    return 8;
  }
  std::unique_ptr<BYTE[]> text(new (std::nothrow) BYTE[cbFile ? cbFile : 1]);
  if (!text) {
    CloseHandle(h);
    return 8;
  }
  DWORD cbRead = 0;
  while (cbRead < cbFile) {
    DWORD n = 0;
    if (!ReadFile(h, text.get() + cbRead, cbFile - cbRead, &n, nullptr) || n == 0) break;
    cbRead += n;
  }
  CloseHandle(h);
  zv::batch::CoverFields fields;
  fields.jobName = ToPrinterText(m_pPrinterData, zv::batch::WithoutCharacters(Text(pszJobName)));
  fields.title = ToPrinterText(m_pPrinterData, zv::batch::WithoutCharacters(Text(pszTitle)));
  fields.wCopies = wCopies;
  fields.wSource = wSource;
  fields.wMediaType = wMediaType;
  fields.wPaperSize = wPaperSize;
  fields.wOrientation = wOrientation;
  // As the built-in page: nothing more is written after a write that did
  // not go out.
  bool bLost = m_dwOutputError != 0;
  zv::batch::ExpandTemplate(text.get(), cbRead, fields, [&](const void* p, size_t n) {
    if (!bLost && !WritePrinterData(p, static_cast<DWORD>(n))) bLost = true;
    if (m_dwOutputError != 0) bLost = true;
  });
  return bLost ? kCoverPageLost : 0;
}
