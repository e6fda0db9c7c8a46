// The printing-profile interfaces that the profile module (VQPF84RE) hands
// out and that the user-interface feature library binds: the stored profile
// table record, the in-memory profile list, the profile store interface
// CApiProfilLinkFromToReg (made through the module's "GetClass") and the
// function types of the module's profile exports.
//
// Modules call the store by its position in the table of virtual
// operations: never insert, remove, reorder or overload an entry. Slot
// convention (Itanium C++ ABI): the deleting destructor, operation 0,
// occupies slots 0 and 1; operation k >= 1 sits at slot k + 1.
#pragma once

#include <cstddef>

#include "framework/driver_capabilities.h"
#include "platform/devmode.h"
#include "platform/types.h"

class CApiCtrlSetCollection;
class CApiPrinterData;

// The module's pattern, resolved by the module manager, and its kind.
inline constexpr char kProfileModuleFilePattern[] = "VQPF60_%s.dll";

// Printer values of the profile list.
inline constexpr char kProfileCountValue[] = "ZvProfileCount";
inline constexpr char kProfileDataValue[] = "ZvProfileData";

// A printer holds at most this many profiles.
inline constexpr int kMaxProfiles = 26;

#pragma pack(push, 1)
// One record of "ZvProfileData" (REG_BINARY, count records one behind the
// other).
struct ProfileTableRecord {
  char szName[32];          // NUL-terminated
  char szDescription[512];  // NUL-terminated
  INT nIcon;                // icon number
  DWORD dwIconColor;        // RGB
  INT nRegNum;              // 0: not yet registered; values are kept under it
};
#pragma pack(pop)
static_assert(sizeof(ProfileTableRecord) == 556, "ProfileTableRecord is 556 bytes");
static_assert(offsetof(ProfileTableRecord, szDescription) == 32, "description at +32");
static_assert(offsetof(ProfileTableRecord, nIcon) == 544, "icon at +544");
static_assert(offsetof(ProfileTableRecord, dwIconColor) == 548, "icon colour at +548");
static_assert(offsetof(ProfileTableRecord, nRegNum) == 552, "registration number at +552");
inline constexpr DWORD kProfileTableRecordSize = sizeof(ProfileTableRecord);

// One profile of a store's list. The list is singly linked behind a head
// node that holds no profile; the store owns every node.
struct ProfileListNode {
  char strProfileName[32];
  char strProfileInfo[512];
  INT nProfileIcon;
  DWORD rgbIconColor;
  INT nProfRegNum;
  ProfileListNode* pNext;
};

// The profile store of a printer: its named profiles in memory, moved to and
// from "ZvProfileCount" and "ZvProfileData" of the printer's data or, for a
// client of a shared printer that keeps profiles per user, of the per-user
// store. Names compare byte for byte.
class CApiProfilLinkFromToReg {
 public:
  CApiProfilLinkFromToReg(const CApiProfilLinkFromToReg&) = delete;
  CApiProfilLinkFromToReg& operator=(const CApiProfilLinkFromToReg&) = delete;

  // Frees every node, the head included.
  /*  0 */ virtual ~CApiProfilLinkFromToReg() = default;
  // "ZvProfileCount" of the store in use (0 when missing or unreadable).
  /*  1 */ virtual INT GetProfileCount() = 0;
  // Builds the list from the store; true when it was built.
  /*  2 */ virtual bool LoadProfiles() = 0;
  // Writes the list and its count; true only when both were written.
  /*  3 */ virtual bool SaveProfiles() = 0;
  // Binds the store (pdMain, DEVMODE, printer data, owner; the page flag is
  // not read) and returns it. With an owner the printer data is the
  // owner's.
  /*  4 */ virtual CApiProfilLinkFromToReg* Init(LPVOID pdMain, DEVMODEW* pDevMode, CApiPrinterData* pPrinterData,
                                                CApiCtrlSetCollection* pOwner, INT nPageFlag) = 0;
  /*  5 */ virtual ProfileListNode* GetListHead() = 0;
  /*  6 */ virtual ProfileListNode* FindProfile(LPCSTR pszName) = 0;
  // Appends a node made from the record (the store kind is not read).
  /*  7 */ virtual ProfileListNode* AddProfile(const ProfileTableRecord* pRecord, INT nStoreKind) = 0;
  /*  8 */ virtual CApiProfilLinkFromToReg* SetRemoved(bool bRemoved) = 0;
  /*  9 */ virtual CApiProfilLinkFromToReg* SetAdded(bool bAdded) = 0;
  // Moves the profile behind pszAfter (empty: to the front); 1 moved.
  /* 10 */ virtual INT MoveProfile(LPCSTR pszName, LPCSTR pszAfter) = 0;

 protected:
  CApiProfilLinkFromToReg() = default;
};
inline constexpr int kApiProfilLinkFromToRegOperationCount = 11;

// ---- The stored profiles of a printer and their export file -------------------

class CApiUIManager;

// Printer values of the store besides the table.
inline constexpr char kProfileAppCountValue[] = "ZvProfileAppCount";
inline constexpr char kProfileAppDataValue[] = "ZvProfileAppData";
// The record of index 0: the printer's factory default.
inline constexpr char kFactoryDefaultProfileName[] = "Factory Default";
// The highest index a profile other than the factory default takes.
inline constexpr INT kMaxProfileIndex = 25;
// The DEVMODE size assumed when neither the store nor the spooler gives one.
inline constexpr INT kFallbackDevModeSize = 2268;

#pragma pack(push, 1)
// One entry of a profile's value list "ZVP_%04d" (REG_BINARY, entries one
// behind the other); also the header of a value record in an export file.
struct ProfileValueEntry {
  char szName[260];  // NUL-terminated, the rest zero; at most 31 characters
  DWORD dwType;      // registry type given when the value was first stored
  DWORD dwSize;      // bytes of the value, updated on every store
};
// One link of "ZvProfileAppData": an application printing with a profile.
struct ProfileAppLink {
  char szProfileName[32];
  char szProfileDescription[512];
  char szAppName[32];      // the pages keep the list ordered by it, case-insensitively
  char szAppFileName[32];  // unique in the list
  INT nProfileIndex;
  INT nFlag;  // kept by the application-profile page; 0 in a link the store adds
};
// The header of a ".zvp" export file.
struct ProfileFileHeader {
  char szSignature[4];  // "ZVP" and a zero byte; readers compare the first three bytes
  WORD wZero4;
  WORD wZero6;
  WORD wDriverVersion;  // dmDriverVersion of the exporting printer's default DEVMODE
  WORD wLanguage;       // language code of the exporting user
  SHORT nCount;         // profile blocks in the file
  WORD wZero14;
  char szModelName[128];
};
// The entry that opens a profile block; its four sections follow it.
struct ProfileFileEntry {
  char szName[32];
  INT nIcon;
  DWORD dwIconColor;  // the table record's attribute
  char szDescription[512];
  DWORD dwZero552;
  DWORD adwSectionLength[4];  // sections 1 (fixed items), 2 (variable items), 3 (values), 4 ("_Setup")
  char szModelName[128];
};
#pragma pack(pop)
static_assert(sizeof(ProfileValueEntry) == 268, "ProfileValueEntry is 268 bytes");
static_assert(offsetof(ProfileValueEntry, dwType) == 260, "type at +260");
static_assert(offsetof(ProfileValueEntry, dwSize) == 264, "size at +264");
static_assert(sizeof(ProfileAppLink) == 616, "ProfileAppLink is 616 bytes");
static_assert(offsetof(ProfileAppLink, szProfileDescription) == 32, "description at +32");
static_assert(offsetof(ProfileAppLink, szAppName) == 544, "application name at +544");
static_assert(offsetof(ProfileAppLink, szAppFileName) == 576, "application file at +576");
static_assert(offsetof(ProfileAppLink, nProfileIndex) == 608, "profile index at +608");
static_assert(offsetof(ProfileAppLink, nFlag) == 612, "flag at +612");
static_assert(sizeof(ProfileFileHeader) == 144, "ProfileFileHeader is 144 bytes");
static_assert(offsetof(ProfileFileHeader, wDriverVersion) == 8, "driver version at +8");
static_assert(offsetof(ProfileFileHeader, wLanguage) == 10, "language at +10");
static_assert(offsetof(ProfileFileHeader, nCount) == 12, "count at +12");
static_assert(offsetof(ProfileFileHeader, szModelName) == 16, "model name at +16");
static_assert(sizeof(ProfileFileEntry) == 700, "ProfileFileEntry is 700 bytes");
static_assert(offsetof(ProfileFileEntry, nIcon) == 32, "icon at +32");
static_assert(offsetof(ProfileFileEntry, dwIconColor) == 36, "attribute at +36");
static_assert(offsetof(ProfileFileEntry, szDescription) == 40, "description at +40");
static_assert(offsetof(ProfileFileEntry, dwZero552) == 552, "zero word at +552");
static_assert(offsetof(ProfileFileEntry, adwSectionLength) == 556, "section lengths at +556");
static_assert(offsetof(ProfileFileEntry, szModelName) == 572, "model name at +572");
inline constexpr DWORD kProfileValueEntrySize = sizeof(ProfileValueEntry);
inline constexpr DWORD kProfileAppLinkSize = sizeof(ProfileAppLink);

// The stored profiles of one printer ("JTPROFZVP" of the profile module's
// "GetClass"). Profile and value names are NUL-terminated ANSI strings; an
// index of -1 is looked up by the profile name (a name not in the table
// resolves to the factory default, index 0).
class CApiJTPROFZVP {
 public:
  CApiJTPROFZVP(const CApiJTPROFZVP&) = delete;
  CApiJTPROFZVP& operator=(const CApiJTPROFZVP&) = delete;

  // Closes a printer handle the object opened and frees its caches.
  /* 0 */ virtual ~CApiJTPROFZVP() = default;
  // Binds the object to a printer (hPrinter INVALID_HANDLE_VALUE: the object
  // opens one); pUIManager may be null. Returns 0.
  /* 1 */ virtual INT Init(HWND hParent, LPCWSTR pszPrinterName, HANDLE hPrinter, CApiUIManager* pUIManager) = 0;
  // Deletes one value of the store (the key name is not read); true when it
  // is gone, also when it did not exist.
  /* 2 */ virtual bool DeletePrinterRegValue(LPCSTR pszKey, LPCSTR pszValueName) = 0;
  // Bytes of a value of the store, 0 when missing.
  /* 3 */ virtual DWORD GetPrinterRegDataSize(LPCSTR pszKey, LPCSTR pszValueName) = 0;
  // Bytes of the printer's default DEVMODE.
  /* 4 */ virtual INT GetDefaultDevModeSize() = 0;
  // A stored value of a profile: its size (0 when missing); with a buffer
  // of *pcb bytes it copies the value and sets *pcb and *pdwType.
  /* 5 */ virtual DWORD GetProfileValue(LPCSTR pszProfile, INT nIndex, LPCSTR pszValueName, LPVOID pBuffer,
                                        DWORD* pcb, DWORD* pdwType) = 0;
  // Stores a value of a profile and lists it; returns 0.
  /* 6 */ virtual INT SetProfileValue(LPCSTR pszProfile, INT nIndex, LPCSTR pszValueName, LPCVOID pData, DWORD cb,
                                      DWORD dwType) = 0;

 protected:
  CApiJTPROFZVP() = default;
};
inline constexpr int kApiJTPROFZVPOperationCount = 7;
inline constexpr char kProfileFileStoreClass[] = "JTPROFZVP";

// The profile module's exports, bound by name.
// "GetClass": class name, interface version 14.
using PFN_PROFILE_GET_CLASS = void* (*)(LPCSTR pszClassName, DWORD dwInterfaceVersion);
// "RunProfile": owner window, owner collection, module instance, calling
// panel; always 0.
using PFN_RUN_PROFILE = INT (*)(HWND hOwner, CApiCtrlSetCollection* pOwner, HINSTANCE hModule, LPVOID pPanel);
// "RunSaveAsProfile": non-zero when a profile was saved.
using PFN_RUN_SAVE_AS_PROFILE = INT (*)(HWND hOwner, CApiCtrlSetCollection* pOwner, HINSTANCE hModule);
// "RestoreProfilePrinterReg": owner, root key, profile name; always 0.
using PFN_RESTORE_PROFILE_PRINTER_REG = INT (*)(CApiCtrlSetCollection* pOwner, HKEY hRoot, LPCSTR pszProfile);
// "RestoreDevModeFromProfile": owner, root key, profile name; always 0.
using PFN_RESTORE_DEVMODE_FROM_PROFILE = INT (*)(CApiCtrlSetCollection* pOwner, HKEY hRoot, LPCSTR pszProfile);
// "EditProfileDialog": owner window, owner, the caller's store, the selected
// profile, out buffer for a replaced profile's name and its size; 1 when
// the user confirmed.
using PFN_EDIT_PROFILE_DIALOG = INT (*)(HWND hOwner, CApiCtrlSetCollection* pOwner, CApiProfilLinkFromToReg* pStore,
                                        LPCSTR pszProfile, LPSTR pszReplaced, INT cbReplaced);

// The printer values a profile keeps besides its DEVMODE, in the order
// they are copied: a 64-byte name and the registry type. "Setup" is kept
// in the profile as "_Setup"; every other name as it is.
struct ProfilePrinterValue {
  char szName[64];
  DWORD dwType;  // REG_DWORD or REG_BINARY
};
inline constexpr int kProfilePrinterValueCount = 43;
inline constexpr ProfilePrinterValue ProfilePrinterValueTable[kProfilePrinterValueCount] = {
    {"Setup", 3},
    {"JtColorListCheck", 4},
    {"JtColorListLength", 4},
    {"JtColorList", 3},
    {"JtCPSCount", 4},
    {"JtCPSData", 3},
    {"JtWMarkCount", 4},
    {"JtWMarkData", 3},
    {"JtPredefWMarkReverse", 4},
    {"JtSecurityPkgSWMCount", 4},
    {"JtSecurityPkgSWMData", 3},
    {"JtPredefSecPkgSWMReverse", 4},
    {"JtSecurityWmarkCount", 4},
    {"JtSecurityWmarkData", 3},
    {"JtSecurityPkgIDTCount", 4},
    {"JtSecurityPkgIDTData", 3},
    {"JtManageListCount", 4},
    {"JtManageList", 3},
    {"JtManageListA", 3},
    {"JtManageList2", 3},
    {"JtManageList2A", 3},
    {"JtUBOXCount", 4},
    {"JtUBOXData2A", 3},
    {"JtUBOXData2", 3},
    {"JtUBOXData", 3},
    {"JtUBoxSortInfo", 4},
    {"JtUBOXTime", 3},
    {"JtVMBCount", 4},
    {"JtVMBData", 3},
    {"JtVMBData2", 3},
    {"JtVMBTime", 3},
    {"JtManageUserIDListCount", 4},
    {"JtManageUserIDSupport", 4},
    {"JtManageUserIDList", 3},
    {"JtManageUserIDListA", 3},
    {"JtUserIDSortInfo", 4},
    {"JtPrologEpilogCount", 4},
    {"JtPrologEpilogData", 3},
    {"JtOverlayCount", 4},
    {"JtOverlayData", 3},
    {"JtFontSub", 3},
    {"ZVColorData2", 3},
    {"JtFormToTray", 3},
};
// The name "Setup" is kept under in a profile, and the profile's DEVMODE.
inline constexpr char kProfileSetupValue[] = "_Setup";
inline constexpr char kProfileDevModeValue[] = "Default DevMode";

// The allow-list of writing a profile's values back into the printer: the
// printer value a stored profile value of cb bytes may be written to, or
// null. Only the names of ProfilePrinterValueTable ("Setup" from "_Setup",
// and only with cbSetup bytes, the size of the printer-setup record) are
// written back; "Default DevMode" and any other name (a value a crafted
// file or another program put into the profile: "FeatureSet1", "PDL1",
// "Password", ...) are not.
inline const char* ProfileValueRestoreTarget(const char* pszStoredName, DWORD cb, DWORD cbSetup) {
  if (!pszStoredName) return nullptr;
  auto equals = [](const char* a, const char* b) {
    while (*a && *a == *b) {
      ++a;
      ++b;
    }
    return *a == *b;
  };
  if (equals(pszStoredName, kProfileSetupValue)) return cb == cbSetup ? ProfilePrinterValueTable[0].szName : nullptr;
  for (int i = 1; i < kProfilePrinterValueCount; ++i) {
    if (equals(pszStoredName, ProfilePrinterValueTable[i].szName)) return ProfilePrinterValueTable[i].szName;
  }
  return nullptr;
}

// The name a printer value is kept under in a profile when the printer's
// key is copied value by value (a local printer): names beginning with
// "Jt" and "ZVColorData2" as they are, "Setup" as "_Setup"; null for any
// other value, which is not copied. Names compare with case.
inline const char* ProfileSnapshotName(const char* pszValueName) {
  if (!pszValueName) return nullptr;
  if (pszValueName[0] == 'J' && pszValueName[1] == 't') return pszValueName;
  auto equals = [](const char* a, const char* b) {
    while (*a && *a == *b) {
      ++a;
      ++b;
    }
    return *a == *b;
  };
  if (equals(pszValueName, "ZVColorData2")) return pszValueName;
  if (equals(pszValueName, ProfilePrinterValueTable[0].szName)) return kProfileSetupValue;
  return nullptr;
}
