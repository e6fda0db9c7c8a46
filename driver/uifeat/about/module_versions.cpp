#include "about/module_versions.h"

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/verinfo.h"

namespace zv::uifeat::about {

void CopyField(char* pszField, size_t cbField, const std::string& text) {
  if (!pszField || cbField == 0) return;
  const size_t n = text.size() < cbField - 1 ? text.size() : cbField - 1;
  std::memcpy(pszField, text.data(), n);
  pszField[n] = 0;
}

ModuleVersionRecord MakeVersionRecord(const std::string& name) {
  ModuleVersionRecord r{};
  CopyField(r.szFileName, sizeof(r.szFileName), name);
  return r;
}

namespace {

std::string Query(const void* pBlock, const char* pszPath) {
  LPVOID p = nullptr;
  UINT len = 0;
  if (!VerQueryValueA(pBlock, pszPath, &p, &len) || !p) return std::string();
  // The text is used only within the length the block gives.
  const char* s = static_cast<const char*>(p);
  size_t n = 0;
  while (n < len && s[n]) ++n;
  return std::string(s, n);
}

std::string DateOf(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  FILETIME ft{};
  SYSTEMTIME st{};
  const bool bOk = GetFileTime(h, nullptr, nullptr, &ft) && FileTimeToSystemTime(&ft, &st);
  CloseHandle(h);
  if (!bOk) return std::string();
  return std::to_string(st.wMonth) + "/" + std::to_string(st.wDay) + "/" + std::to_string(st.wYear);
}

}  // namespace

bool ReadVersionTexts(const void* pBlock, ModuleVersionRecord* pRecord) {
  LPVOID p = nullptr;
  UINT len = 0;
  if (!VerQueryValueA(pBlock, "\\VarFileInfo\\Translation", &p, &len) || !p || len < 4) return false;
  WORD pair[2];
  std::memcpy(pair, p, 4);
  char prefix[40];
  std::snprintf(prefix, sizeof(prefix), "\\StringFileInfo\\%04x%04x\\", pair[0], pair[1]);
  const std::string base = prefix;
  CopyField(pRecord->szFileDescription, sizeof(pRecord->szFileDescription), Query(pBlock, (base + "FileDescription").c_str()));
  CopyField(pRecord->szFileVersion, sizeof(pRecord->szFileVersion), Query(pBlock, (base + "FileVersion").c_str()));
  CopyField(pRecord->szCompanyName, sizeof(pRecord->szCompanyName), Query(pBlock, (base + "CompanyName").c_str()));
  CopyField(pRecord->szSpecialBuild, sizeof(pRecord->szSpecialBuild), Query(pBlock, (base + "SpecialBuild").c_str()));
  CopyField(pRecord->szComments, sizeof(pRecord->szComments), Query(pBlock, (base + "Comments").c_str()));
  return true;
}

void ReadVersions(std::vector<ModuleVersionRecord>* pRecords, const std::string& driverDir) {
  if (!pRecords || driverDir.empty()) return;
  for (ModuleVersionRecord& r : *pRecords) {
    const std::string name(r.szFileName);
    const std::string path = name.find('\\') != std::string::npos ? name : driverDir + name;
    CopyField(r.szDate, sizeof(r.szDate), DateOf(path));
    DWORD dwHandle = 0;
    const DWORD cb = GetFileVersionInfoSizeA(path.c_str(), &dwHandle);
    if (cb == 0) continue;  // no version resource: the name and date only
    std::vector<BYTE> block(cb);
    if (!GetFileVersionInfoA(path.c_str(), 0, cb, block.data()) || !ReadVersionTexts(block.data(), &r)) return;
  }
}

}  // namespace zv::uifeat::about
