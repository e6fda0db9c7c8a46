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
