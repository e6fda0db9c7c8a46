// The document title of the job lines and the window-title search that
// detects the application a document comes from.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "pdl/ps/pdl_tpdl.h"
#include "platform/strings.h"
#include "platform/window.h"
#include "ps_settings.h"

using ps_detail::PsSettings;
using ps_detail::ReadAt;

namespace {

constexpr size_t kTitleChars = 80;
constexpr DWORD kPlatformOther = 3;

// Copies at most cbMax bytes of a terminated text, stopping at the end of
// the source block.
void CopyBounded(char* pszOut, size_t cbOut, const BYTE* pSource, size_t cbSource) {
  size_t n = 0;
  while (n + 1 < cbOut && n < cbSource && pSource[n]) {
    pszOut[n] = static_cast<char>(pSource[n]);
    ++n;
  }
  pszOut[n] = '\0';
}

// The text after the first occurrence of a prefix becomes the title.
bool StripBefore(char* pszTitle, const char* pszPrefix) {
  char* p = std::strstr(pszTitle, pszPrefix);
  if (!p) return false;
  p += std::strlen(pszPrefix);
  std::memmove(pszTitle, p, std::strlen(p) + 1);
  return true;
}

}  // namespace

void CPdlTpdl::GetDocumentTitle(char* pszTitle, size_t cbTitle, const BYTE* pMain, DWORD cbMain) {
  if (!pszTitle || cbTitle == 0) return;
  pszTitle[0] = '\0';
  const size_t cbMax = cbTitle < kTitleChars + 1 ? cbTitle : kTitleChars + 1;
  if (ReadAt<WORD>(pMain, cbMain, offsetof(PDMAIN, JobName.bCustomJobName)) & 1u) {
    if (ReadAt<BYTE>(pMain, cbMain, offsetof(PDMAIN, JobName.szCustomJobName))) {
      CopyBounded(pszTitle, cbMax, pMain + 160, cbMain > 160 ? (cbMain - 160 < 80 ? cbMain - 160 : 80) : 0);
    } else if (cbMain > 4356) {
      CopyBounded(pszTitle, cbMax, pMain + 4356, cbMain - 4356 < 260 ? cbMain - 4356 : 260);
    }
  } else if (m_pJob) {
    const WCHAR* pszDoc = m_pJob->GetDocumentName();
    if (pszDoc && m_pJob->GetPlatform() == kPlatformOther) {
      size_t n = 0;
      while (n + 1 < cbMax && pszDoc[n]) {
        pszTitle[n] = static_cast<char>(pszDoc[n] & 0xFF);
        ++n;
      }
      pszTitle[n] = '\0';
    } else if (pszDoc) {
      char sz[kTitleChars + 1] = {};
      int n = WideCharToMultiByte(CP_ACP, 0, pszDoc, -1, sz, static_cast<int>(kTitleChars), nullptr, nullptr);
      if (n <= 0) {
        // A name longer than the buffer: the converted prefix.
        n = WideCharToMultiByte(CP_ACP, 0, pszDoc, static_cast<int>(std::char_traits<char16_t>::length(pszDoc)),
                                nullptr, 0, nullptr, nullptr);
        std::string all(n > 0 ? static_cast<size_t>(n) : 0, '\0');
        if (n > 0)
          WideCharToMultiByte(CP_ACP, 0, pszDoc, static_cast<int>(std::char_traits<char16_t>::length(pszDoc)),
                              all.data(), n, nullptr, nullptr);
        std::snprintf(sz, sizeof sz, "%s", all.c_str());
      }
      CopyBounded(pszTitle, cbMax, reinterpret_cast<const BYTE*>(sz), kTitleChars);
    }
  }
  // The first line, at most 80 characters.
  pszTitle[std::strcspn(pszTitle, "\n\r\f")] = '\0';
  if (std::strlen(pszTitle) > kTitleChars) pszTitle[kTitleChars] = '\0';
  if ((ReadAt<BYTE>(pMain, cbMain, offsetof(PDMAIN, bNoApplicationName)) & 1u) && std::strstr(pszTitle, "Microsoft")) {
    if (!StripBefore(pszTitle, "Microsoft Word - ")) StripBefore(pszTitle, "Microsoft PowerPoint - ");
  }
  const PsSettings s(m_pJob);
  if (s.header.DeviceCode() == 7 && cbTitle >= kTitleChars + 1) AppendJobNumberSuffix(pszTitle, m_pJob, FALSE);
  // A PDF document: is it printed from Acrobat?
  m_bAcrobatWindow = std::strstr(pszTitle, ".pdf") && IsWindowTitlePresent("Acrobat") ? 1 : 0;
}

BOOL CPdlTpdl::FindWindowTitleProc(HWND hWnd, LPARAM lParam) {
  auto* pSearch = reinterpret_cast<WindowSearch*>(lParam);
  if (!pSearch) return FALSE;
  char szTitle[256] = {};
  GetWindowTextA(hWnd, szTitle, 255);
  if (std::strstr(szTitle, pSearch->szText)) pSearch->dwFound = 1;
  return pSearch->dwFound ? FALSE : TRUE;
}

bool CPdlTpdl::IsWindowTitlePresent(const char* pszText) {
  WindowSearch search{};
  std::snprintf(search.szText, sizeof search.szText, "%s", pszText);
  EnumWindows(&CPdlTpdl::FindWindowTitleProc, reinterpret_cast<LPARAM>(&search));
  return search.dwFound != 0;
}
