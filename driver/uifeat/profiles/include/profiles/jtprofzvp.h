// The stored printing profiles of one printer (JTPROFZVP): the profile table
// "ZvProfileData", each profile's value list "ZVP_%04d" and values
// "ZVP_%04d_%s", the application links "ZvProfileAppData", the ".zvp"
// export file with its difference lists, and applying a profile to the
// printer's own defaults.
//
// The store in use: the per-user store of the printer-data object on a
// client of a shared printer whose profiles are kept per user, else the
// printer data (through the printer-data object when there is a UI manager,
// else through the spooler on the printer handle).
//
// This code is linked into the user-interface feature library and into the
// profile module; both hand instances out through CApiJTPROFZVP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/profile_api.h"
#include "platform/devmode.h"
#include "platform/types.h"

class CApiPrinterData;
class CApiUIManager;

namespace zv::profiles {

// The store's waits (the tries of the DEVMODE size, the pause after a
// DEVMODE became the printer's default) go through one function that tests
// replace, so that tries are counted, never timed. Null restores Sleep.
using SleepFunction = void (*)(DWORD dwMilliseconds);
void SetSleepFunction(SleepFunction pfn);
void SleepFor(DWORD dwMilliseconds);

// The language code written into export files for a LOCALE_IDEFAULTLANGUAGE
// number: Chinese variants mapped to 192 (PRC, Singapore) and 193 (Taiwan,
// Hong Kong, Macao), otherwise the primary language (low 8 bits).
DWORD LanguageCodeFromLangId(DWORD dwLangId);

// The key name of a printer in the spooler's area: backslashes become
// commas for a port that begins with "\\", "http" or "ipp"; a name still
// beginning with "\\" keeps only the part after its last backslash.
std::u16string PrinterKeyName(const std::u16string& printerName, const std::u16string& portName);

// Copies at most cbDst - 1 bytes of a text and terminates it.
inline void CopyBounded(char* pDst, size_t cbDst, const char* pSrc) {
  if (!pDst || cbDst == 0) return;
  const size_t n = pSrc ? strnlen(pSrc, cbDst - 1) : 0;
  if (n) std::memcpy(pDst, pSrc, n);
  pDst[n] = 0;
}

// Replaces each of / " < > | by _ in place.
void SanitizeFileName(char* pszName);

// ---- Difference lists of an exported profile ----------------------------------

// How a section 1 item is compared and applied.
enum class FixedItemKind : BYTE {
  kNotApplied,  // written when different, never applied
  kWord,        // the low 16 bits, zero-extended
  kShort,       // the low 16 bits, sign-extended
  kDword,       // stored whole
  kBool,        // a byte: 1 when non-zero
  kByte,        // a byte's value
  kBits,        // the masked bits of a DWORD (or WORD/byte field, by width)
};
enum class ItemArea : BYTE { kPublic, kMain };
struct FixedItemRow {
  DWORD dwCode;
  ItemArea area;
  WORD wOffset;  // of the public DEVMODE or of pdMain
  BYTE cbWidth;
  FixedItemKind kind;
  DWORD dwMask;      // kBits: the bits compared and replaced
  BYTE bShift;       // kBits: the value is (field & mask) >> shift
  bool bSection2Applies;  // not applied here: a section 2 item sets the field
};
struct VariableItemRow {
  DWORD dwCode;
  WORD wOffset;  // of pdMain
  WORD cbLength;
};
// The rows in the order they are written.
const FixedItemRow* FixedItemTable(size_t* pnRows);
const VariableItemRow* VariableItemTable(size_t* pnRows);
inline constexpr DWORD kItemFormName = 19;
inline constexpr DWORD kItemPrivateBlock = 201;
inline constexpr DWORD kFixedItemSize = 8;
inline constexpr DWORD kVariableItemHeaderSize = 8;

// Section 1 (fixed items) and section 2 (variable items) of pProfile told
// against pDefault: the length in bytes; with a buffer of at least that
// length the items are written. Both DEVMODEs hold dmSize + dmDriverExtra
// bytes (the callers check it).
DWORD EncodeFixedItems(const DEVMODEW* pDefault, const DEVMODEW* pProfile, BYTE* pOut);
DWORD EncodeVariableItems(const DEVMODEW* pDefault, const DEVMODEW* pProfile, BYTE* pOut);

// What applying the lists did.
struct DifferenceResult {
  DWORD nFixedApplied = 0;
  DWORD nVariableApplied = 0;
  bool bSectionTruncated = false;  // a section ended inside an item; the item was not applied
};
// Applies both sections to pTarget (a copy of the reading printer's default
// DEVMODE of cbTarget bytes) in place; only whole items inside their
// section, and no copy past a field or the target's private area.
DifferenceResult ApplyDifferenceLists(DEVMODEW* pTarget, DWORD cbTarget, const BYTE* pSection1, DWORD cb1,
                                      const BYTE* pSection2, DWORD cb2);

// The pdMain block of a DEVMODE of cb bytes (the first block of its private
// area when it is block 1 and lies whole inside dmDriverExtra and cb), or
// null.
BYTE* MainBlockOf(DEVMODEW* pDevMode, DWORD cb, DWORD* pcbMain);
const BYTE* MainBlockOf(const DEVMODEW* pDevMode, DWORD cb, DWORD* pcbMain);
// Whether a DEVMODE of cb bytes holds its public part and private area.
bool IsWholeDevMode(const DEVMODEW* pDevMode, DWORD cb);

// Calls fn(header, bytes) for each sound private block of the area after
// pdMain, in order; the walk stops at a bad signature, a size below the
// header or a block that runs past the area.
template <typename Fn>
void ForEachBlockAfterMain(BYTE* pArea, DWORD cbArea, Fn fn);

// The plug-in block of the given id in a DEVMODE of cb bytes, found by the
// bounded walk (headers and sizes inside dmDriverExtra), or null.
BYTE* GetPlugInAddr(DEVMODEW* pDevMode, DWORD cb, WORD wBlockId, WORD wSubId, DWORD* pcbBlock);

}  // namespace zv::profiles

// The store of one printer. Construction and Init, any number of
// operations, destruction; the default DEVMODE and the profile table are
// read once and kept for the object's life.
class JTPROFZVP : public CApiJTPROFZVP {
 public:
  JTPROFZVP();
  JTPROFZVP(HWND hParent, LPCWSTR pszPrinterName, HANDLE hPrinter, CApiUIManager* pUIManager);
  ~JTPROFZVP() override;

  INT Init(HWND hParent, LPCWSTR pszPrinterName, HANDLE hPrinter, CApiUIManager* pUIManager) override;
  bool DeletePrinterRegValue(LPCSTR pszKey, LPCSTR pszValueName) override;
  DWORD GetPrinterRegDataSize(LPCSTR pszKey, LPCSTR pszValueName) override;
  INT GetDefaultDevModeSize() override;
  DWORD GetProfileValue(LPCSTR pszProfile, INT nIndex, LPCSTR pszValueName, LPVOID pBuffer, DWORD* pcb,
                        DWORD* pdwType) override;
  INT SetProfileValue(LPCSTR pszProfile, INT nIndex, LPCSTR pszValueName, LPCVOID pData, DWORD cb,
                      DWORD dwType) override;

  // ---- The table and the values ----
  // Names (32-byte slots) and descriptions (512-byte slots) of the cached
  // table, either may be null; the number of profiles.
  INT GetProfileList(char (*pNames)[32], char (*pDescriptions)[512]);
  // With a buffer of *pnCount records (or none: the count the stored size
  // gives), reads "ZvProfileData" of the store in use (or of the per-user
  // store / printer data by nStore 1 / 0 with ReadProfileTableEx).
  bool ReadProfileTable(ProfileTableRecord* pRecords, INT* pnCount);
  bool ReadProfileTableEx(ProfileTableRecord* pRecords, INT* pnCount, INT nStore);
  INT GetDefaultDevMode(LPVOID pBuffer);
  DWORD GetPrinterRegData(LPCSTR pszKey, LPCSTR pszValueName, LPVOID pBuffer, DWORD cbBuffer);
  bool SetPrinterRegData(LPCSTR pszKey, LPCSTR pszValueName, LPCVOID pData, DWORD cb, DWORD dwType);
  INT GetProfileValueNames(LPCSTR pszProfile, INT nIndex, char (*pNames)[32], DWORD* pSizes);
  INT DeleteProfileData(LPCSTR pszProfile, INT nIndex);
  INT FindProfileIndex(LPCSTR pszProfile);
  INT FindFreeProfileIndex();
  void GetFactoryDefaultName(char* pszName32);
  // Appends a record (a first write also creates the factory default); true
  // when the table holds the name afterwards because this call added it.
  bool AddProfileRecord(LPCSTR pszName, LPCSTR pszDescription, INT nIcon, DWORD dwAttribute, INT nIndex);
  bool ReadAppLinkTable(ProfileAppLink* pLinks, INT* pnCount);
  bool AddAppLink(LPCSTR pszAppName, LPCSTR pszAppFile, LPCSTR pszProfile, LPCSTR pszDescription, INT nIndex);
  void GetDriverName(char* pszName260);

  // ---- The export file ----
  bool OpenProfileFile(LPCSTR pszPath, DWORD dwFlags);
  void CloseProfileFile();
  void ExportProfiles(const char (*pNames)[32], INT nCount);
  INT ExportProfile(LPCSTR pszProfile);
  // The whole profile blocks of the open file (at most the header's count;
  // names, descriptions and models of at most nMax of them are copied).
  INT ReadProfileFileIndex(char (*pNames)[32], char (*pDescriptions)[512]);
  INT ReadProfileFileIndexEx(char (*pNames)[32], char (*pDescriptions)[512], char (*pModels)[128],
                             INT nMax = 0x7FFFFFFF);
  bool GetFileHeader(ProfileFileHeader* pHeader);
  INT FindProfileInFile(LPCSTR pszProfile, ProfileFileEntry* pEntry);
  INT ReadEntryLists(LPCSTR pszProfile, BYTE* pSection1, DWORD cb1, BYTE* pSection2, DWORD cb2);
  INT SeekToEntrySection(LPCSTR pszProfile, INT nSections);
  DWORD ReadFile(LPVOID pBuffer, DWORD cb);
  // Fills pBuffer (at least GetDefaultDevModeSize bytes) with the default
  // DEVMODE and applies the named block's sections 1 and 2.
  bool ReadProfileDevModeFromFile(LPCSTR pszProfile, LPVOID pBuffer);
  static INT ListProfileFiles(LPCSTR pszFolder, char (*pNames)[260], INT nMax);
  // Imports the named profiles of a file; mode 1 into the factory default.
  // The number of names for which a profile was imported. pSkipped, when
  // given, receives one line per block or value that was not stored.
  INT ImportProfiles(LPCSTR pszPath, const char (*pNames)[32], INT nCount, INT nMode,
                     std::vector<std::string>* pSkipped = nullptr);

  // ---- Applying ----
  INT ApplyProfileToPrinter(LPCSTR pszProfile, INT nIndex);
  INT SetPrinterDefaultDevMode(DEVMODEW* pProfile, DWORD cbProfile);
  void ConvertMediaIndexes(DEVMODEW* pDevMode, DWORD cb);
  static void CopyProfileSettings(BYTE* pTargetMain, DWORD cbTarget, const BYTE* pSourceMain, DWORD cbSource);
  static bool WriteRegistryBinary(HKEY hRoot, LPCSTR pszSubKey, LPCSTR pszValueName, LPCVOID pData, DWORD cb);
  static bool DeleteRegistryValue(HKEY hRoot, LPCSTR pszSubKey, LPCWSTR pszValueName);

  // ---- State the tests look at ----
  bool UsesUserStore() const { return m_bUserStore; }
  const std::u16string& KeyName() const { return m_keyName; }
  DWORD LanguageCode() const { return m_dwLanguage; }
  bool IsFileOpen() const { return m_hFile != nullptr; }
  const ProfileFileHeader& FileHeader() const { return m_header; }

 private:
  class ScopedPrinter;
  void Reset();
  INT ResolveIndex(LPCSTR pszProfile, INT nIndex);
  bool ReadStoreValue(LPCSTR pszName, std::vector<BYTE>* pData, DWORD* pdwType, INT nStore = -1);
  DWORD StoreValueSize(LPCSTR pszName, INT nStore = -1);
  bool WriteStoreValue(LPCSTR pszName, DWORD dwType, LPCVOID pData, DWORD cb);
  bool ReadTableRecords(std::vector<ProfileTableRecord>* pRecords, INT nStore = -1);
  bool ReadProfileDevMode(LPCSTR pszProfile, INT nIndex, std::vector<BYTE>* pDevMode);
  bool ImportProfile(LPCSTR pszName, INT nMode, std::vector<std::string>* pSkipped);
  bool WalkFileTo(LPCSTR pszProfile, ProfileFileEntry* pEntry, DWORD* pdwSectionsAt);
  bool ReadAt(DWORD dwOffset, void* pBuffer, DWORD cb);
  DWORD FileSize();
  void FillModelName(char* pszModel128, bool bHeader);

  std::u16string m_keyName;
  HWND m_hParent = nullptr;
  DWORD m_dwLanguage = 0;
  bool m_bUserStore = false;
  HANDLE m_hPrinter = INVALID_HANDLE_VALUE;
  bool m_bOwnHandle = false;
  std::u16string m_printerName;
  std::string m_driverName;
  HANDLE m_hFile = nullptr;
  ProfileFileHeader m_header{};
  DWORD m_dwOpenFlags = 0;
  SHORT m_nDefaultReads = 0;
  bool m_bUserStoreOff = false;
  INT m_cbDefault = 0;
  std::vector<BYTE> m_defaultDevMode;
  std::vector<ProfileTableRecord> m_table;
  bool m_bTableRead = false;
  ProfileFileEntry m_entry{};
  DWORD m_dwEntryOffset = 0;
  CApiUIManager* m_pUIManager = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
};

// ---- Inline template ------------------------------------------------------------

#include "framework/private_block.h"

template <typename Fn>
void zv::profiles::ForEachBlockAfterMain(BYTE* pArea, DWORD cbArea, Fn fn) {
  DWORD off = 0;
  bool bFirst = true;
  while (static_cast<uint64_t>(off) + kPrivateBlockHeaderSize <= cbArea) {
    PrivateBlockHeader h;
    std::memcpy(&h, pArea + off, sizeof(h));
    if (h.dwSignature != kPrivateBlockSignature || h.dwSize < kPrivateBlockHeaderSize ||
        static_cast<uint64_t>(off) + h.dwSize > cbArea)
      return;
    if (!bFirst) fn(h, pArea + off);
    bFirst = false;
    off += h.dwSize;
  }
}
