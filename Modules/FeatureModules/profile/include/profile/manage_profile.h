// ManageProfile: the Profile page's reader of exported profile files
// (".zvp") and its writer of them. It opens a file, lists its profiles and,
// for one profile, reads its sections: the stored printer values one by one,
// the profile's custom paper size merged into the printer's custom paper
// list, and the profile's DEVMODE rebuilt from the printer's default DEVMODE
// and the profile's DWORD and buffer items. All file access goes through a
// JTPROFZVP object of its own.
//
// A file is outside input: every length and size it gives is checked
// against the file and the buffers before it is used; an item that does
// not lie inside the DEVMODE's public part or its pdMain block is skipped.
#pragma once

#include <memory>
#include <vector>

#include "framework/profile_api.h"
#include "framework/printer_setup.h"
#include "platform/devmode.h"
#include "platform/types.h"

class ApiControlSetProfil;
class CApiCtrlSetCollection;
class JTPROFZVP;

// The paper size of a DEVMODE that names a custom paper record: 541 + its
// index in the printer's list.
inline constexpr DWORD kCustomPaperSizeBase = 541;

class ManageProfile {
 public:
  // pszPrinter names the page's printer; the store and the default DEVMODE
  // (the base of every DEVMODE built) are made for it. The page's texts are
  // wide on every host here, so bAnsi changes nothing.
  ManageProfile(const DEVMODEW* pPageDevMode, INT nPlatformKind, CApiCtrlSetCollection* pOwner,
                ApiControlSetProfil* pPage, PRINTER_SETUP* pSetup, LPCWSTR pszPrinter, bool bAnsi,
                HANDLE hPrinter);
  virtual ~ManageProfile();
  ManageProfile(const ManageProfile&) = delete;
  ManageProfile& operator=(const ManageProfile&) = delete;

  // Whether the store and the default DEVMODE could be made.
  bool IsReady() const;

  // Mode 2 opens for reading, any other mode for writing. 0, or -1.
  INT OpenProfile(LPCSTR pszPath, INT nMode);
  INT CloseProfile(INT nMode);
  // The open file's header (left untouched without an open file); 0.
  INT GetFileHeader(ProfileFileHeader* pHeader);
  // The whole profile blocks the open file holds.
  INT GetFileProfileCount();
  // Names (32 bytes each) and descriptions (512 bytes each, either may be
  // null) of at most nCapacity profiles; the number filled.
  INT GetFileProfileList(char (*pNames)[32], char (*pDescriptions)[512], INT nCapacity);
  // The named profile's entry; 0, or -1 when the file holds none.
  INT FindFileProfile(LPCSTR pszProfile, ProfileFileEntry* pEntry);
  // Reads the DWORD and buffer sections of the entry's profile (the
  // lengths the file gives for it); 0, or -1.
  INT LoadProfile(const ProfileFileEntry* pEntry);
  // Positions the file at the first value of the profile's registry
  // section; dwConsumed is where the count of bytes read starts. 0, or -1.
  INT SeekProfileRegistry(LPCSTR pszProfile, DWORD dwConsumed);
  bool IsProfileRegistry() const { return m_dwRegConsumed < m_adwLength[2]; }
  // The next value's header (its name terminated); -1 when it could not be
  // read whole or its size runs past the section, which then ends.
  INT LoadProfileRegHeader(ProfileValueEntry* pHeader);
  // The value's bytes (at most what is left of the section); a short read
  // ends the section. 0, or -1.
  INT LoadProfileRegBody(LPVOID pBuffer, DWORD cb);
  // Merges the profile's custom paper size (its records pRecords, 48 bytes
  // each) into the printer's list and stores the list under the profile;
  // true when the printer had records and the size was mapped (its DWORD
  // item 7 then names the record in that list).
  bool VerifyProfileCPSData(const BYTE* pRecords, DWORD nRecords, LPCSTR pszProfile);
  // The profile's DEVMODE into pOut (cbOut bytes, at least the default
  // DEVMODE's size); 0, or -1.
  INT LoadProfileDevMode(DEVMODEW* pOut, DWORD cbOut);
  // Writes the named profiles (32 bytes each) of the printer's store into
  // the file; 0, or -1 when it could not be written.
  INT ExportProfiles(const char (*pNames)[32], INT nCount, LPCSTR pszPath);
  INT GetProfileValueNames(LPCSTR pszProfile, INT nRegNum, char (*pNames)[32], DWORD* pSizes);

  // The steps of LoadProfileDevMode, for the tests.
  void VerifySection1();
  // The buffer items whole inside the section.
  DWORD VerifySection2() const;
  bool CopyProfileToDevModeW(DEVMODEW* pOut, DWORD cbOut);
  // The loaded DWORD items and their value (false when absent).
  bool GetDwordItem(DWORD dwId, DWORD* pdwValue) const;
  void SetDwordItem(DWORD dwId, DWORD dwValue);
  // The sections as a test gives them.
  void SetSectionsForTest(std::vector<BYTE> dwordSection, std::vector<BYTE> bufferSection);
  const std::vector<BYTE>& DefaultDevMode() const { return m_defaultDevMode; }
  void SetDefaultDevModeForTest(std::vector<BYTE> devMode) { m_defaultDevMode = std::move(devMode); }

 private:
  std::unique_ptr<JTPROFZVP> m_pStore;
  std::vector<BYTE> m_defaultDevMode;
  CApiCtrlSetCollection* m_pOwner = nullptr;
  ApiControlSetProfil* m_pPage = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  WCHAR m_wszPrinter[260] = {};
  HANDLE m_hPrinter = nullptr;
  DWORD m_adwLength[4] = {};
  std::vector<BYTE> m_dwordSection;
  std::vector<BYTE> m_bufferSection;
  DWORD m_dwRegConsumed = 0;
  DWORD m_nDwordItems = 0;
};
