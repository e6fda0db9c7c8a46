// The ".zvp" export file of the profile store: a header, then one block per
// profile (an entry and its four sections), written by the export and read
// by the readers and the import (jtprofzvp.h).
//
// Any user may hand a file over: the header count, every section length and
// every value size are checked against the file's size and the reader's
// buffers before anything is read or copied; a block that does not fit ends
// the walk.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/strings.h"
#include "profiles/jtprofzvp.h"

using namespace zv::profiles;

namespace {

// The structs are written as they lie in memory, so changing a field of either one changes the
// file format and shifts each offset computed below.
constexpr DWORD kHeaderSize = sizeof(ProfileFileHeader);
constexpr DWORD kEntrySize = sizeof(ProfileFileEntry);

// Both the result of WriteFile and the byte count are checked, so a short write counts as a
// failure. Zero bytes succeed without a call, which lets a record with empty data take the same
// path as the others.
bool WriteAll(HANDLE h, const void* p, DWORD cb) {
  if (cb == 0) return true;
  DWORD written = 0;
  return WriteFile(h, p, cb, &written, nullptr) && written == cb;
}

// The lengths are added in 64 bits. In 32 bits, 0xFFFFFF00 + 0x200 would wrap to 0x100 and an
// oversized block would seem to fit the file.
uint64_t BlockContentSize(const ProfileFileEntry& e) {
  uint64_t sum = 0;
  for (DWORD n : e.adwSectionLength) sum += n;
  return sum;
}

// A file can fill these arrays without a closing zero. The walks call this right after their
// bounds check, before a text is compared, copied out or printed; the export calls it before
// writing.
void TerminateEntry(ProfileFileEntry* e) {
  e->szName[sizeof(e->szName) - 1] = 0;
  e->szDescription[sizeof(e->szDescription) - 1] = 0;
  e->szModelName[sizeof(e->szModelName) - 1] = 0;
}

// The comparison stops at 32 bytes, so it stays inside the field even when the field has no
// closing zero. A null name matches nothing.
bool NameIs(const char (&field)[32], LPCSTR pszName) {
  return pszName && std::strncmp(field, pszName, sizeof(field)) == 0;
}

}  // namespace

// Reads exactly cb bytes at dwOffset or fails; a partial read is a failure too. The file pointer
// moves as a side effect, so a writer must seek again before it writes.
bool JTPROFZVP::ReadAt(DWORD dwOffset, void* pBuffer, DWORD cb) {
  if (!m_hFile) return false;
  // The sum is made in 64 bits: an offset near 4 GB plus cb could otherwise wrap and pass the
  // test.
  if (static_cast<uint64_t>(dwOffset) + cb > FileSize()) return false;
  // Without a high part the distance is a signed 32-bit number, so an offset of 2 GB or more turns
  // negative and the seek fails.
  if (SetFilePointer(m_hFile, static_cast<LONG>(dwOffset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    return false;
  if (cb == 0) return true;
  DWORD read = 0;
  return ::ReadFile(m_hFile, pBuffer, cb, &read, nullptr) && read == cb;
}

// Gives 0 for no file, for an error and for a file of 4 GB or more. A size of 0 makes each walk
// end before its first entry, so callers need no error case of their own.
DWORD JTPROFZVP::FileSize() {
  if (!m_hFile) return 0;
  DWORD high = 0;
  const DWORD low = GetFileSize(m_hFile, &high);
  if (low == INVALID_FILE_SIZE || high) return 0;
  return low;
}

// The caller's buffer must hold 128 bytes. With the universal driver flag set the text is the
// selected model, otherwise the driver's name.
void JTPROFZVP::FillModelName(char* pszModel128, bool bHeader) {
  std::memset(pszModel128, 0, 128);
  if (m_pPrinterData && m_pPrinterData->GetUniversalDriverFlag()) {
    std::u16string model;
    if (LPCWSTR p = m_pPrinterData->GetSelectedUniversalModel()) model = p;
    // Only the file header falls back to the stored model name; an entry without a selected model
    // keeps an empty text.
    if (model.empty() && bHeader) {
      WCHAR wsz[128] = {};
      // The size passed in leaves the last character out, so the text still ends when the value is
      // stored without its zero.
      DWORD cb = sizeof(wsz) - sizeof(WCHAR);
      if (m_pPrinterData->GetPrinterRegData("UniversalModelName", wsz, &cb)) {
        wsz[127] = 0;
        model = wsz;
      }
    }
    WideCharToMultiByte(CP_ACP, 0, model.c_str(), -1, pszModel128, 127, nullptr, nullptr);
    pszModel128[127] = 0;
    return;
  }
  char szDriver[260];
  GetDriverName(szDriver);
  CopyBounded(pszModel128, 128, szDriver);
}

// Bit 2 opens for reading, bit 1 for writing, and bit 4 makes writing replace an old file instead
// of appending. So 2 reads, 1 appends or creates, and 5 starts afresh.
bool JTPROFZVP::OpenProfileFile(LPCSTR pszPath, DWORD dwFlags) {
  // Must come first: closing a file that was open for writing still needs the old m_header and
  // m_dwOpenFlags, which are overwritten next.
  CloseProfileFile();
  if (!pszPath) return false;
  m_dwOpenFlags = dwFlags;
  std::memset(&m_header, 0, sizeof(m_header));
  if (dwFlags & 2) {
    HANDLE h = CreateFileA(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    m_hFile = h;
    // A header that cannot be read does not fail the open. It is left zeroed, and
    // ReadProfileFileIndexEx later answers 0 for such a file.
    if (!ReadAt(0, &m_header, kHeaderSize)) std::memset(&m_header, 0, sizeof(m_header));
    if (!(dwFlags & 1)) return true;
    CloseHandle(m_hFile);
    m_hFile = nullptr;
  }
  if (!(dwFlags & 1)) return false;
  HANDLE hOld = CreateFileA(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hOld != INVALID_HANDLE_VALUE) {
    if (dwFlags & 4) {
      CloseHandle(hOld);
      if (!DeleteFileA(pszPath)) return false;
    } else {
      // Appending: the count goes on from the old header.
      m_hFile = hOld;
      // ReadAt works on m_hFile, so the old handle is lent to it for this read. The header stays
      // in m_header: with an old count of 3, the next exported block makes it 4.
      const bool bHeader = ReadAt(0, &m_header, kHeaderSize) && std::memcmp(m_header.szSignature, "ZVP", 3) == 0;
      CloseHandle(m_hFile);
      m_hFile = nullptr;
      if (!bHeader) {
        DebugPrint("JTPROFZVP::OpenProfileFile(): %s is not a profile file; nothing is appended\n", pszPath);
        return false;
      }
      // The first handle could only read; appending needs one that can write as well.
      HANDLE h = CreateFileA(pszPath, GENERIC_WRITE | GENERIC_READ, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h == INVALID_HANDLE_VALUE) return false;
      m_hFile = h;
      if (SetFilePointer(m_hFile, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER) {
        CloseHandle(m_hFile);
        m_hFile = nullptr;
        return false;
      }
      return true;
    }
  }
  HANDLE h = CreateFileA(pszPath, GENERIC_WRITE | GENERIC_READ, FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  m_hFile = h;
  std::memcpy(m_header.szSignature, "ZVP", 4);
  const auto* pDefault = reinterpret_cast<const DEVMODEW*>(m_defaultDevMode.data());
  m_header.wDriverVersion = m_defaultDevMode.size() >= sizeof(DEVMODEW) ? pDefault->dmDriverVersion : 0;
  m_header.wLanguage = static_cast<WORD>(m_dwLanguage);
  m_header.nCount = 0;
  FillModelName(m_header.szModelName, true);
  // This first header holds a count of 0 and reserves the space in front of the blocks.
  // CloseProfileFile writes it again with the final count.
  if (!WriteAll(m_hFile, &m_header, kHeaderSize)) {
    CloseHandle(m_hFile);
    m_hFile = nullptr;
    return false;
  }
  return true;
}

// For a file opened for writing, this is where the block count reaches the disk. Without this call
// the file keeps the count it had when it was opened. A second call does nothing.
void JTPROFZVP::CloseProfileFile() {
  if (!m_hFile) return;
  if (m_dwOpenFlags & 1) {
    if (SetFilePointer(m_hFile, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !WriteAll(m_hFile, &m_header, kHeaderSize))
      DebugPrint("JTPROFZVP::CloseProfileFile(): the header could not be written\n");
  }
  CloseHandle(m_hFile);
  m_hFile = nullptr;
  m_dwOpenFlags = 0;
}

void JTPROFZVP::ExportProfiles(const char (*pNames)[32], INT nCount) {
  if (!pNames) return;
  for (INT i = 0; i < nCount; ++i) {
    // The copy is cut to 31 characters, so a name without a closing zero cannot run into the next
    // array element.
    char szName[32];
    std::memcpy(szName, pNames[i], 32);
    szName[31] = 0;
    ExportProfile(szName);
  }
}

// Returns -1 only when there is no default DEVMODE, and 0 in the other cases, whether or not a
// block was written. What tells them apart is m_header.nCount, which rises only for a whole block.
INT JTPROFZVP::ExportProfile(LPCSTR pszProfile) {
  if (GetDefaultDevModeSize() == 0) return -1;
  if (!m_hFile || !(m_dwOpenFlags & 1) || !pszProfile) return 0;
  const ProfileTableRecord* pRecord = nullptr;
  for (const auto& r : m_table) {
    if (NameIs(r.szName, pszProfile)) pRecord = &r;  // the last record of the name
  }
  if (!pRecord) return 0;
  std::vector<BYTE> devMode;
  if (!ReadProfileDevMode(pszProfile, pRecord->nRegNum, &devMode)) {
    // Without a stored DEVMODE the profile is the default: no differences.
    devMode = m_defaultDevMode;
  }
  const DWORD dwEnd = SetFilePointer(m_hFile, 0, nullptr, FILE_END);
  if (dwEnd == INVALID_SET_FILE_POINTER) return 0;
  // The section lengths are known only after the sections are written, so the entry goes out
  // twice: now to take its place, and at the end, at this offset, with the lengths filled in.
  m_dwEntryOffset = dwEnd;
  std::memset(&m_entry, 0, sizeof(m_entry));
  std::memcpy(m_entry.szName, pRecord->szName, sizeof(m_entry.szName));
  m_entry.nIcon = pRecord->nIcon;
  m_entry.dwIconColor = pRecord->dwIconColor;
  std::memcpy(m_entry.szDescription, pRecord->szDescription, sizeof(m_entry.szDescription));
  FillModelName(m_entry.szModelName, false);
  TerminateEntry(&m_entry);
  if (!WriteAll(m_hFile, &m_entry, kEntrySize)) return 0;

  const auto* pDefault = reinterpret_cast<const DEVMODEW*>(m_defaultDevMode.data());
  const auto* pProfile = reinterpret_cast<const DEVMODEW*>(devMode.data());
  // Both DEVMODEs must be whole before the encoders walk them. If one is not, sections 1 and 2
  // stay empty and the values are still exported.
  const bool bBoth = IsWholeDevMode(pDefault, static_cast<DWORD>(m_defaultDevMode.size())) &&
                     IsWholeDevMode(pProfile, static_cast<DWORD>(devMode.size()));
  bool bOk = true;
  for (int section = 0; section < 2 && bBoth; ++section) {
    auto encode = section == 0 ? EncodeFixedItems : EncodeVariableItems;
    // The first call, without a buffer, only gives the size; the second fills a buffer of that
    // size.
    const DWORD cb = encode(pDefault, pProfile, nullptr);
    if (cb == 0) continue;
    std::vector<BYTE> items(cb, 0);
    encode(pDefault, pProfile, items.data());
    bOk = bOk && WriteAll(m_hFile, items.data(), cb);
    m_entry.adwSectionLength[section] = cb;
  }

  const INT nValues = GetProfileValueNames(pszProfile, pRecord->nRegNum, nullptr, nullptr);
  std::vector<char[32]> names(static_cast<size_t>(nValues));
  if (nValues > 0) GetProfileValueNames(pszProfile, pRecord->nRegNum, names.data(), nullptr);
  // Writes one value as a record header followed by its data and returns the bytes of both, for
  // the section length. Once bOk is false, the short circuit stops further writes.
  auto writeRecord = [&](const char* pszName, DWORD dwType, const std::vector<BYTE>& data) {
    ProfileValueEntry e{};
    CopyBounded(e.szName, sizeof(e.szName), pszName);
    e.dwType = dwType;
    e.dwSize = static_cast<DWORD>(data.size());
    bOk = bOk && WriteAll(m_hFile, &e, sizeof(e)) && WriteAll(m_hFile, data.data(), e.dwSize);
    return static_cast<DWORD>(sizeof(e) + data.size());
  };
  for (const auto& name : names) {
    // The DEVMODE already travels as differences in sections 1 and 2, and the setup record has
    // section 4 to itself.
    if (std::strcmp(name, kProfileDevModeValue) == 0 || std::strcmp(name, kProfileSetupValue) == 0) continue;
    const DWORD cb = GetProfileValue(pszProfile, pRecord->nRegNum, name, nullptr, nullptr, nullptr);
    std::vector<BYTE> data(cb, 0);
    DWORD cbRead = cb;
    DWORD dwType = 0;
    if (cb && GetProfileValue(pszProfile, pRecord->nRegNum, name, data.data(), &cbRead, &dwType) == 0) continue;
    // The value may have come back smaller than the size asked for first; the record must carry
    // the length actually read.
    data.resize(cbRead);
    m_entry.adwSectionLength[2] += writeRecord(name, dwType, data);
  }
  std::vector<BYTE> setup;
  const DWORD cbSetup = GetProfileValue(pszProfile, pRecord->nRegNum, kProfileSetupValue, nullptr, nullptr, nullptr);
  if (cbSetup) {
    setup.resize(cbSetup);
    DWORD cbRead = cbSetup;
    DWORD dwType = 0;
    GetProfileValue(pszProfile, pRecord->nRegNum, kProfileSetupValue, setup.data(), &cbRead, &dwType);
    setup.resize(cbRead);
  }
  // Section 4 is written even when the profile has no setup record: its length is then that of one
  // record header with a dwSize of 0.
  m_entry.adwSectionLength[3] = writeRecord(kProfileSetupValue, REG_BINARY, setup);

  // Back to the reserved entry to store the lengths, then to the end of the file again.
  if (SetFilePointer(m_hFile, static_cast<LONG>(m_dwEntryOffset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !WriteAll(m_hFile, &m_entry, kEntrySize) || SetFilePointer(m_hFile, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER)
    bOk = false;
  if (!bOk) {
    DebugPrint("JTPROFZVP::ExportProfile(): %s was not written whole\n", pszProfile);
    return 0;
  }
  ++m_header.nCount;
  return 0;
}

// Walks the blocks from offset 144 until the entry of pszProfile (null: no
// name matches, the walk only counts); *pdwSectionsAt is where its sections
// begin. Only whole blocks within the file and within the header's count
// are walked.
bool JTPROFZVP::WalkFileTo(LPCSTR pszProfile, ProfileFileEntry* pEntry, DWORD* pdwSectionsAt) {
  const DWORD cbFile = FileSize();
  uint64_t off = kHeaderSize;
  while (off + kEntrySize <= cbFile) {
    ProfileFileEntry e;
    if (!ReadAt(static_cast<DWORD>(off), &e, kEntrySize)) return false;
    // The end is checked before the entry is used, so the offsets handed to the caller lie within
    // the file and fit a DWORD.
    const uint64_t end = off + kEntrySize + BlockContentSize(e);
    if (end > cbFile) return false;  // a block that does not fit ends the walk
    TerminateEntry(&e);
    if (pszProfile && NameIs(e.szName, pszProfile)) {
      if (pEntry) *pEntry = e;
      if (pdwSectionsAt) *pdwSectionsAt = static_cast<DWORD>(off + kEntrySize);
      return true;
    }
    // Each pass moves on by at least one entry size, even when all lengths are 0, so the loop
    // ends.
    off = end;
  }
  return false;
}

INT JTPROFZVP::ReadProfileFileIndex(char (*pNames)[32], char (*pDescriptions)[512]) {
  return ReadProfileFileIndexEx(pNames, pDescriptions, nullptr);
}

// Returns -1 without an open file and 0 for a wrong signature. Otherwise it returns the number of
// whole blocks, which can be larger than nMax: only the first nMax are copied out. Each array may
// be null.
INT JTPROFZVP::ReadProfileFileIndexEx(char (*pNames)[32], char (*pDescriptions)[512], char (*pModels)[128],
                                      INT nMax) {
  if (!m_hFile) return -1;
  ProfileFileHeader h;
  if (!ReadAt(0, &h, kHeaderSize) || std::memcmp(h.szSignature, "ZVP", 3) != 0) return 0;
  // The count is signed in the file; a negative one is taken as no blocks.
  const INT nCount = std::max<INT>(h.nCount, 0);
  const DWORD cbFile = FileSize();
  uint64_t off = kHeaderSize;
  INT n = 0;
  while (n < nCount && off + kEntrySize <= cbFile) {
    ProfileFileEntry e;
    if (!ReadAt(static_cast<DWORD>(off), &e, kEntrySize)) break;
    const uint64_t end = off + kEntrySize + BlockContentSize(e);
    if (end > cbFile) break;
    TerminateEntry(&e);
    if (n < nMax) {
      if (pNames) std::memcpy(pNames[n], e.szName, 32);
      if (pDescriptions) std::memcpy(pDescriptions[n], e.szDescription, 512);
      if (pModels) std::memcpy(pModels[n], e.szModelName, 128);
    }
    ++n;
    off = end;
  }
  if (n < nCount) DebugPrint("JTPROFZVP: the file holds %d whole blocks of the %d its header counts\n", n, nCount);
  return n;
}

// Answers from the header kept in memory, not from the disk, so while writing it already includes
// the blocks exported so far.
bool JTPROFZVP::GetFileHeader(ProfileFileHeader* pHeader) {
  if (!m_hFile || !pHeader) return false;
  *pHeader = m_header;
  pHeader->szModelName[sizeof(pHeader->szModelName) - 1] = 0;
  return true;
}

INT JTPROFZVP::FindProfileInFile(LPCSTR pszProfile, ProfileFileEntry* pEntry) {
  ProfileFileEntry e;
  if (!pszProfile || !WalkFileTo(pszProfile, &e, nullptr)) return 0;
  // The entry found also replaces m_entry, the member ExportProfile fills. A name that is not
  // found leaves it as it was.
  m_entry = e;
  if (pEntry) *pEntry = e;
  return 1;
}

// A buffer smaller than its section gets only the first part and the call still returns 1. The
// full lengths are in the entry from FindProfileInFile.
INT JTPROFZVP::ReadEntryLists(LPCSTR pszProfile, BYTE* pSection1, DWORD cb1, BYTE* pSection2, DWORD cb2) {
  ProfileFileEntry e;
  DWORD at = 0;
  if (!pszProfile || !WalkFileTo(pszProfile, &e, &at)) return 0;
  const DWORD n1 = std::min(cb1, e.adwSectionLength[0]);
  const DWORD n2 = std::min(cb2, e.adwSectionLength[1]);
  if (pSection1 && !ReadAt(at, pSection1, n1)) return 0;
  if (pSection2 && !ReadAt(at + e.adwSectionLength[0], pSection2, n2)) return 0;
  return 1;
}

// Leaves the file pointer after nSections sections of the profile, for ReadFile to go on from: 0
// is the start of section 1, 2 the start of section 3, 4 the end of the block.
INT JTPROFZVP::SeekToEntrySection(LPCSTR pszProfile, INT nSections) {
  ProfileFileEntry e;
  DWORD at = 0;
  if (!pszProfile || !WalkFileTo(pszProfile, &e, &at)) return 0;
  uint64_t pos = at;
  for (INT i = 0; i < std::clamp(nSections, 0, 4); ++i) pos += e.adwSectionLength[i];
  if (SetFilePointer(m_hFile, static_cast<LONG>(pos), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return 0;
  return 1;
}

// Reads from the current position and does not stop at the end of a section; the caller limits cb
// by the section length.
DWORD JTPROFZVP::ReadFile(LPVOID pBuffer, DWORD cb) {
  if (!m_hFile || !pBuffer) return 0;
  DWORD read = 0;
  if (!::ReadFile(m_hFile, pBuffer, cb, &read, nullptr)) return 0;
  return read;
}

// pBuffer must hold GetDefaultDevModeSize() bytes. It receives this printer's default first, so
// after a failed search it holds that default although the result is false.
bool JTPROFZVP::ReadProfileDevModeFromFile(LPCSTR pszProfile, LPVOID pBuffer) {
  const INT cbDefault = GetDefaultDevModeSize();
  if (!pBuffer || cbDefault <= 0) return false;
  const INT cb = GetDefaultDevMode(pBuffer);
  if (cb <= 0) return false;
  ProfileFileEntry e;
  DWORD at = 0;
  if (!WalkFileTo(pszProfile, &e, &at)) return false;
  std::vector<BYTE> s1(e.adwSectionLength[0]);
  std::vector<BYTE> s2(e.adwSectionLength[1]);
  if (!ReadAt(at, s1.data(), static_cast<DWORD>(s1.size())) ||
      !ReadAt(at + e.adwSectionLength[0], s2.data(), static_cast<DWORD>(s2.size())))
    return false;
  ApplyDifferenceLists(static_cast<DEVMODEW*>(pBuffer), static_cast<DWORD>(cb), s1.data(),
                       static_cast<DWORD>(s1.size()), s2.data(), static_cast<DWORD>(s2.size()));
  return true;
}

INT JTPROFZVP::ListProfileFiles(LPCSTR pszFolder, char (*pNames)[260], INT nMax) {
  if (!pszFolder) return 0;
  std::string pattern = std::string(pszFolder) + "\\*.zvp";
  WIN32_FIND_DATAA fd{};
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  INT n = 0;
  do {
    std::string lower(fd.cFileName, strnlen(fd.cFileName, sizeof(fd.cFileName)));
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // The search pattern alone can also match other names on Windows, through short file names.
    // The test is for ".zvp" anywhere in the lowercased name.
    if (lower.find(".zvp") == std::string::npos) continue;
    if (pNames && n < nMax) {
      std::memset(pNames[n], 0, 260);
      CopyBounded(pNames[n], 260, fd.cFileName);
    }
    // Files beyond nMax are still counted, so a call with a null pNames gives the number of names
    // to make room for.
    ++n;
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return n;
}

INT JTPROFZVP::ImportProfiles(LPCSTR pszPath, const char (*pNames)[32], INT nCount, INT nMode,
                              std::vector<std::string>* pSkipped) {
  if (!pNames || !OpenProfileFile(pszPath, 2)) return 0;
  INT n = 0;
  for (INT i = 0; i < nCount; ++i) {
    char szName[32];
    std::memcpy(szName, pNames[i], 32);
    szName[31] = 0;
    // Each name walks the file again from its first block, so the order of the names need not
    // follow the file.
    if (ImportProfile(szName, nMode, pSkipped)) ++n;
  }
  CloseProfileFile();
  return n;
}

// nMode 1 puts the values into the factory default at index 0 and adds no record; other modes
// store a new profile. The result is true when at least one block of the name was taken over.
bool JTPROFZVP::ImportProfile(LPCSTR pszName, INT nMode, std::vector<std::string>* pSkipped) {
  auto skip = [&](const std::string& why) {
    DebugPrint("JTPROFZVP::ImportProfile(): %s\n", why.c_str());
    if (pSkipped) pSkipped->push_back(why);
  };
  const DWORD cbFile = FileSize();
  const INT cbDefault = GetDefaultDevModeSize();
  bool bImported = false;
  uint64_t off = kHeaderSize;
  while (off + kEntrySize <= cbFile) {
    ProfileFileEntry e;
    if (!ReadAt(static_cast<DWORD>(off), &e, kEntrySize)) break;
    const uint64_t at = off + kEntrySize;
    const uint64_t end = at + BlockContentSize(e);
    if (end > cbFile) {
      skip("a block runs past the end of the file; the rest of the file is not read");
      break;
    }
    // Moved on before the tests below, so that each "continue" goes to the next block. This also
    // passes over section 4, which is not read here.
    off = end;
    TerminateEntry(&e);
    if (!NameIs(e.szName, pszName)) continue;
    if (nMode != 1 && FindProfileIndex(pszName) != 0) {
      // Its values would go under a free index that no record names.
      skip(std::string(pszName) + ": a profile of that name is already stored");
      continue;
    }
    const INT index = nMode == 1 ? 0 : FindFreeProfileIndex();
    // A full table shows as an index above the highest one, so this test must come before anything
    // is stored.
    if (index > kMaxProfileIndex) {
      skip(std::string(pszName) + ": the store holds 25 profiles");
      continue;
    }
    const char* pszProfile = nMode == 1 ? kFactoryDefaultProfileName : pszName;

    // The file holds only differences, so they are laid over this printer's own default. Settings
    // that the profile did not change therefore follow the importing printer.
    std::vector<BYTE> devMode(static_cast<size_t>(std::max(cbDefault, 0)), 0);
    const INT cbDm = devMode.empty() ? 0 : GetDefaultDevMode(devMode.data());
    std::vector<BYTE> s1(e.adwSectionLength[0]);
    std::vector<BYTE> s2(e.adwSectionLength[1]);
    if (cbDm <= 0 || !ReadAt(static_cast<DWORD>(at), s1.data(), static_cast<DWORD>(s1.size())) ||
        !ReadAt(static_cast<DWORD>(at + s1.size()), s2.data(), static_cast<DWORD>(s2.size()))) {
      skip(std::string(pszName) + ": no default DEVMODE to apply the profile to");
      continue;
    }
    devMode.resize(static_cast<size_t>(cbDm));
    ApplyDifferenceLists(reinterpret_cast<DEVMODEW*>(devMode.data()), static_cast<DWORD>(cbDm), s1.data(),
                         static_cast<DWORD>(s1.size()), s2.data(), static_cast<DWORD>(s2.size()));
    SetProfileValue(pszProfile, index, kProfileDevModeValue, devMode.data(), static_cast<DWORD>(devMode.size()),
                    REG_BINARY);

    // Section 3: only the values a profile keeps (the allow-list).
    uint64_t v = at + s1.size() + s2.size();
    const uint64_t vEnd = v + e.adwSectionLength[2];
    while (v + sizeof(ProfileValueEntry) <= vEnd) {
      ProfileValueEntry ve;
      if (!ReadAt(static_cast<DWORD>(v), &ve, sizeof(ve))) break;
      ve.szName[sizeof(ve.szName) - 1] = 0;
      const uint64_t dataAt = v + sizeof(ve);
      // Compared with what is left of the section. The loop condition keeps dataAt at or below
      // vEnd, so the subtraction cannot go below 0.
      if (ve.dwSize > vEnd - dataAt) {
        skip(std::string(pszName) + ": the value " + ve.szName + " runs past its section; the rest is not read");
        break;
      }
      v = dataAt + ve.dwSize;
      const char* pszTarget = ProfileValueRestoreTarget(ve.szName, ve.dwSize, kPrinterSetupSize);
      if (!pszTarget && std::strcmp(ve.szName, "Setup") == 0 && ve.dwSize == kPrinterSetupSize) pszTarget = "Setup";
      if (!pszTarget) {
        skip(std::string(pszName) + ": the value " + ve.szName + " is not a profile value; not stored");
        continue;
      }
      // A setup record is kept under the profile's own value name, not under the name the printer
      // uses.
      const char* pszStored = std::strcmp(pszTarget, "Setup") == 0 ? kProfileSetupValue : ve.szName;
      std::vector<BYTE> data(ve.dwSize);
      if (!ReadAt(static_cast<DWORD>(dataAt), data.data(), ve.dwSize)) break;
      // The type is REG_BINARY whatever the record in the file says.
      SetProfileValue(pszProfile, index, pszStored, data.data(), ve.dwSize, REG_BINARY);
    }
    // The record comes after the values, under the index they were stored with.
    if (nMode != 1 && !AddProfileRecord(pszName, e.szDescription, e.nIcon, e.dwIconColor, index))
      skip(std::string(pszName) + ": the table record was not added (the name is taken or the table is full)");
    bImported = true;
  }
  return bImported;
}
