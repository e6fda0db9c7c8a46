#include "framework/pjl_text.h"

namespace {

bool IsRefusedInPjl(unsigned char c) { return (c >= 1 && c <= 31) || c == '"'; }

}  // namespace

int CPTPCSupport::IsValidPJLString(const char* psz) {
  if (psz == nullptr) return 1;
  for (const char* p = psz; *p != '\0'; ++p) {
    if (IsRefusedInPjl(static_cast<unsigned char>(*p))) return 0;
  }
  return 1;
}

int CPTPCSupport::IsValidPJLString(const char* p, std::size_t cb) {
  if (p == nullptr) return 1;
  for (std::size_t i = 0; i < cb && p[i] != '\0'; ++i) {
    if (IsRefusedInPjl(static_cast<unsigned char>(p[i]))) return 0;
  }
  return 1;
}

char* CHDDUBOXDlg::CutAtBlank(char* psz) {
  if (psz == nullptr) return nullptr;
  for (char* p = psz; *p != '\0'; ++p) {
    if (*p == ' ') {
      *p = '\0';
      break;
    }
  }
  return psz;
}

int CHDDUBOXDlg::IsAllDigits(const char* psz) {
  if (psz == nullptr) return 1;
  for (const char* p = psz; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
  }
  return 1;
}
