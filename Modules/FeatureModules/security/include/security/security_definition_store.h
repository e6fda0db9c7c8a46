// CSecurityPkgLinkFromToReg: one list of security definitions of one kind
// (security watermarks or ID tracking) bound to its stored form: the shared
// lists in the printer's data (with their read-only "Temp" twins), the
// current user's own lists, and the ".mie" images listed in "MIEData". It
// supplies the built-in definitions when nothing is stored, adapts fonts and
// colours to the printer, and offers the list operations of the tab.
//
// Every stored value is outside input (any process of any user writes
// them): counts and sizes are taken in 64 bits, records only as far as the
// data reaches, and an image name is used only as a plain file name of the
// driver folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "framework/security_package_settings.h"
#include "platform/types.h"

class CApiPrinterData;
class CResourceHandler;
struct PDMAIN;
struct SecurityPackageBlock;

// The stored values.
inline constexpr char kSWMCountValue[] = "JtSecurityPkgSWMCount";
inline constexpr char kSWMDataValue[] = "JtSecurityPkgSWMData";
inline constexpr char kIDTCountValue[] = "JtSecurityPkgIDTCount";
inline constexpr char kIDTDataValue[] = "JtSecurityPkgIDTData";
inline constexpr char kSWMTempCountValue[] = "TempJtSecurityPkgSWMCount";
inline constexpr char kSWMTempDataValue[] = "TempJtSecurityPkgSWMData";
inline constexpr char kIDTTempCountValue[] = "TempJtSecurityPkgIDTCount";
inline constexpr char kIDTTempDataValue[] = "TempJtSecurityPkgIDTData";
inline constexpr char kMieDataValue[] = "MIEData";
inline constexpr DWORD kMieDataBytes = 7392;
inline constexpr size_t kMieImagesMax = 12;

inline constexpr size_t kSWMRecordSize = sizeof(SecurityWmarkDefinition);  // 1532
inline constexpr size_t kIDTRecordSize = sizeof(IDTrackingDefinition);     // 936
inline constexpr size_t kSWMBuiltIns = 6;
inline constexpr size_t kIDTBuiltIns = 2;
// The name id that marks the definitions made from "MIEData".
inline constexpr DWORD kMieNameId = 8388;
inline constexpr size_t kFaceTableNames = 1024;

// One entry: laid out like a CSPKGSettings object (its table pointer left
// zero), then the next link and the user flag.
struct SecurityDefinitionNode {
  void* pTable;  // zero: never called
  DWORD dwKind;  // kSPKGKindWatermark or kSPKGKindIDTracking
  alignas(4) BYTE abDefinition[sizeof(SecurityWmarkDefinition)];
  CApiPrinterData* pPrinterData;  // zero
  CResourceHandler* pHandler;     // zero
  SecurityDefinitionNode* pNext;
  BYTE bUser;  // 1: the current user's own definition
  SecurityWmarkDefinition* Watermark() { return reinterpret_cast<SecurityWmarkDefinition*>(abDefinition); }
  IDTrackingDefinition* IDTracking() { return reinterpret_cast<IDTrackingDefinition*>(abDefinition); }
};
static_assert(offsetof(SecurityDefinitionNode, pNext) == sizeof(CSPKGSettings));

// One image of "MIEData".
struct MieImage {
  std::u16string name;  // without its ".mie" extension, at most 39 characters
  std::u16string path;  // driver folder, backslash and the listed name, at most 259 characters
};

class CSecurityPkgLinkFromToReg {
 public:
  CSecurityPkgLinkFromToReg(PDMAIN* pMain, SecurityPackageBlock* pBlock, CApiPrinterData* pPrinterData);
  virtual ~CSecurityPkgLinkFromToReg();
  CSecurityPkgLinkFromToReg(const CSecurityPkgLinkFromToReg&) = delete;
  CSecurityPkgLinkFromToReg& operator=(const CSecurityPkgLinkFromToReg&) = delete;

  // False only when memory runs out (the list keeps what was built).
  bool LoadSWMList();
  bool LoadIDTList();
  // False, with a debug line, when a value could not be written; the list
  // stays as it is.
  bool SaveSWMList();
  bool SaveIDTList();
  bool ResetSWMList();
  bool ResetIDTList();

  SecurityDefinitionNode* AddSWMEntry(const SecurityWmarkDefinition* pDefinition, BYTE bUser);
  SecurityDefinitionNode* AddIDTEntry(const IDTrackingDefinition* pDefinition, BYTE bUser);
  INT RemoveEntry(INT nIndex);
  INT RemoveEntryByName(LPCWSTR pszName);
  SecurityDefinitionNode* GetEntry(INT nIndex);
  SecurityDefinitionNode* FindEntry(LPCWSTR pszName);
  BYTE IsUserEntry(LPCWSTR pszName);
  SecurityDefinitionNode* ReplaceEntry(LPCWSTR pszName, const SecurityWmarkDefinition* pDefinition, BYTE bUser);
  SecurityWmarkDefinition* FindSWMDefinition(LPCWSTR pszName);
  IDTrackingDefinition* FindIDTDefinition(LPCWSTR pszName);
  void RemoveAll();
  // Borrowed pointers, in list order: kind 1 the definitions, kind 2 the
  // ID-tracking names.
  void CopyEntriesTo(std::vector<const void*>* pArray, DWORD dwKind);
  void NormalizeColors();
  void RestrictColors();
  bool LoadResString(UINT uId, LPWSTR pszWide, LPSTR pszAnsi);

  // The images "MIEData" lists, at most 12 (plain names only).
  std::vector<MieImage> ReadMieList();
  void BuildDefaultSWMDefinitions(SecurityWmarkDefinition* pRecords);
  void BuildDefaultIDTDefinitions(IDTrackingDefinition* pRecords);
  void BuildMieDefinitions(const std::vector<MieImage>& images, SecurityWmarkDefinition* pRecords);

  INT GetCount() const { return m_nCount; }
  SecurityDefinitionNode* GetHead() { return m_pHead; }
  SecurityDefinitionNode* GetFirst() { return m_pFirst; }
  void SetNoAutoSave(bool bOn) { m_bNoAutoSave = bOn ? 1 : 0; }
  void SetTabState(BYTE bState) { m_bTabState = bState; }
  BYTE GetTabState() const { return m_bTabState; }
  bool HasResourceHandler() const { return m_pHandler != nullptr; }
  // Whether colour printing is available (the colour rules' test).
  bool IsColorAvailable();
  bool IsColorDevice();

  // The stored values of one kind (defined with the store).
  struct Source;

 private:
  bool Load(const Source& s);
  bool Save(const Source& s);
  SecurityDefinitionNode* Append(DWORD dwKind, const void* pDefinition, size_t cb, BYTE bUser);
  void CheckFonts(size_t nShared);
  BYTE LanguageByte();
  // Stored value of the printer data: its size (0 absent) and bytes.
  bool ReadPrinterValue(const char* pszName, std::vector<BYTE>* pBytes);
  bool ReadUserValue(const char* pszName, std::vector<BYTE>* pBytes);

  CApiPrinterData* m_pPrinterData;
  INT m_nCount = 0;
  SecurityDefinitionNode* m_pFirst = nullptr;
  SecurityDefinitionNode* m_pHead = nullptr;
  SecurityDefinitionNode* m_pTail = nullptr;  // the last node appended (not a member of the layout)
  BYTE m_bTabState = 0;
  PDMAIN* m_pMain;
  SecurityPackageBlock* m_pBlock;
  CResourceHandler* m_pHandler = nullptr;
  BYTE m_bNoAutoSave = 1;
  std::vector<std::string> m_faces;
};
