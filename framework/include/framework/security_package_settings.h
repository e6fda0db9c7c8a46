// One definition of the security package: a security watermark (kind 1, a
// SecurityWmarkDefinition) or an ID-tracking definition (kind 2, an
// IDTrackingDefinition). The definitions are the elements of the printer-data
// lists "JtSecurityPkgSWMData" and "JtSecurityPkgIDTData" (counts in
// "JtSecurityPkgSWMCount" and "JtSecurityPkgIDTCount"). CSPKGSettings gives
// access to the fields by property number and to the ID-tracking items by
// index, fills new definitions with their defaults, reads the security
// module's localised strings and supplies the values a definition can print:
// computer name, user name, MAC address, IP address, date and time formats.
//
// Texts given to the object are cut to their fields, always terminated.
#pragma once

#include <cstddef>

#include "platform/types.h"

class CApiPrinterData;
class CResourceHandler;

inline constexpr char kSecurityPkgWatermarkValue[] = "JtSecurityPkgSWMData";
inline constexpr char kSecurityPkgWatermarkCount[] = "JtSecurityPkgSWMCount";
inline constexpr char kSecurityPkgIDTrackingValue[] = "JtSecurityPkgIDTData";
inline constexpr char kSecurityPkgIDTrackingCount[] = "JtSecurityPkgIDTCount";
// The security module's file pattern, resolved by the module manager.
inline constexpr char16_t kSecurityPkgModulePattern[] = u"VQSP60_%s.dll";

// A resource handler on the security module's "Strings" tables: the file
// the printer's module manager names for kSecurityPkgModulePattern, in the
// driver folder, with the setup's language-override flag and language and
// the ANSI flag. Null without printer data or module manager, when the path
// does not fit the handler's name (logged under pszWho) or memory runs out.
CResourceHandler* OpenSecurityModuleStrings(CApiPrinterData* pPrinterData, BYTE bOverride, WORD wOverride,
                                            bool bAnsi, const char* pszWho);
// The address library of the driver folder and its export.
inline constexpr char kSecurityPkgAddressLibrary[] = "VQPLSWIP.DLL";

// Kinds.
inline constexpr DWORD kSPKGKindNone = 0;
inline constexpr DWORD kSPKGKindWatermark = 1;
inline constexpr DWORD kSPKGKindIDTracking = 2;

// Field sizes in characters, the terminator included.
inline constexpr size_t kSPKGTextChars = 40;
inline constexpr size_t kSPKGColourNameChars = 38;
inline constexpr size_t kSPKGImagePathChars = 260;
inline constexpr size_t kSPKGFaceNameBytes = 40;
inline constexpr size_t kSPKGItemCount = 10;  // item 0 the name, 1 to 9 the texts
// Buffers of GetResString, GetIPAddress and the MAC text.
inline constexpr size_t kSPKGResStringChars = 401;
inline constexpr size_t kSPKGResStringAnsiBytes = 260;
inline constexpr size_t kSPKGIPAddressChars = 46;
inline constexpr size_t kSPKGMACAddressChars = 18;

// Sources of watermark lines and ID-tracking items.
enum SPKGSource : DWORD {
  kSPKGSourceNone = 0,  // a watermark line: the stored text; an item: no item
  kSPKGSourceText = 1,
  kSPKGSourceComputerName = 2,
  kSPKGSourceMACAddress = 3,
  kSPKGSourceDateTime = 4,
  kSPKGSourceUserName = 5,
  kSPKGSourceJobName = 6,
  kSPKGSourceDate = 7,
  kSPKGSourceIPAddress = 8,
  kSPKGSourceJobNumber = 9,
  kSPKGSourceTime = 10,
};

// Property numbers of SetProperty and GetProperty.
enum SPKGProperty : INT {
  kSPKGName = 0,
  kSPKGLine1 = 1,
  kSPKGLine2 = 2,
  kSPKGLine3 = 3,
  kSPKGLine1Source = 4,
  kSPKGLine2Source = 5,
  kSPKGLine3Source = 6,
  kSPKGFaceName = 7,
  kSPKGColour = 8,
  kSPKGColourNameId = 9,
  kSPKGColourName = 10,
  kSPKGFontSize = 11,
  kSPKGFontStyle = 12,
  kSPKGAlwaysOne = 13,
  kSPKGAngle = 14,
  kSPKGFooter = 15,
  kSPKGFooterPosition = 16,
  kSPKGPattern = 17,
  kSPKGShading = 18,
  kSPKGContrast = 19,
  kSPKGOverprint = 20,
  kSPKGOverprintDefault = 21,
  kSPKGNoField = 22,
  kSPKGContent = 23,
  kSPKGImagePath = 24,
  kSPKGSpare = 25,
  kSPKGKind = 26,
};

#pragma pack(push, 1)
struct SecurityWmarkDefinition {
  WCHAR wszName[kSPKGTextChars];             // +0
  DWORD dwNameId;                            // +80 string id of a built-in name, 0 in user definitions
  DWORD crColor;                             // +84 COLORREF
  WCHAR wszColorName[kSPKGColourNameChars];  // +88
  DWORD dwColorNameId;                       // +164 string id of the colour's name
  BYTE bOutline;                             // +168 outline text, always 1
  BYTE abZero169[3];                         // +169
  DWORD nPattern;                            // +172 0-19 background, 20 solid, 21 document guard, 22 custom
  DWORD nShading;                            // +176 0 light, 1 normal, 2 dark
  DWORD nContrast;                           // +180 0 to 8
  BYTE bOverprint;                           // +184 overprint in effect
  BYTE bOverprintUser;                       // +185 overprint as the user last chose it
  BYTE bImageInDriverFolder;                 // +186
  BYTE bZero187;                             // +187
  DWORD nType;                               // +188 1 text watermark, 2 image watermark
  DWORD dwReserved192;                       // +192
  WCHAR wszImagePath[kSPKGImagePathChars];   // +196
  WCHAR wszLine[3][kSPKGTextChars];          // +716, +796, +876 lines 1 to 3
  BYTE abZero956[480];                       // +956
  DWORD nLineSource[3];                      // +1436 what lines 1 to 3 show (SPKGSource)
  BYTE abZero1448[24];                       // +1448
  char szFontName[kSPKGFaceNameBytes];       // +1472 ANSI
  DWORD nFontSize;                           // +1512 points
  DWORD dwFontStyle;                         // +1516 4 bold, 2 italic
  INT nAngle;                                // +1520 degrees
  BYTE bFooter;                              // +1524 the text also as a footer
  BYTE abZero1525[3];                        // +1525
  DWORD nFooterAlign;                        // +1528 0 left, 1 centre, 2 right
};

struct IDTrackingDefinition {
  DWORD dwReserved0;                         // +0
  WCHAR wszName[kSPKGTextChars];             // +4 item 0
  DWORD dwNameId;                            // +84 string id of a built-in name, 0 in user definitions
  WCHAR wszItem[9][kSPKGTextChars];          // +88 items 1 to 9
  DWORD nItemKind[9];                        // +808 what items 1 to 9 embed (SPKGSource)
  DWORD crColor;                             // +844
  WCHAR wszColorName[kSPKGColourNameChars];  // +848
  DWORD dwColorNameId;                       // +924
  WORD wDotSize;                             // +928 0 fine, 1 coarse
  WORD wMode;                                // +930 0 fast, 1 upper right, 2 presentation, 3 verify
  BYTE bBuiltIn;                             // +932 1: a built-in definition, its items fixed
  BYTE abZero933[3];                         // +933
};
#pragma pack(pop)

static_assert(sizeof(SecurityWmarkDefinition) == 1532);
static_assert(offsetof(SecurityWmarkDefinition, dwNameId) == 80);
static_assert(offsetof(SecurityWmarkDefinition, crColor) == 84);
static_assert(offsetof(SecurityWmarkDefinition, wszColorName) == 88);
static_assert(offsetof(SecurityWmarkDefinition, dwColorNameId) == 164);
static_assert(offsetof(SecurityWmarkDefinition, bOutline) == 168);
static_assert(offsetof(SecurityWmarkDefinition, nPattern) == 172);
static_assert(offsetof(SecurityWmarkDefinition, nShading) == 176);
static_assert(offsetof(SecurityWmarkDefinition, nContrast) == 180);
static_assert(offsetof(SecurityWmarkDefinition, bOverprint) == 184);
static_assert(offsetof(SecurityWmarkDefinition, bOverprintUser) == 185);
static_assert(offsetof(SecurityWmarkDefinition, bImageInDriverFolder) == 186);
static_assert(offsetof(SecurityWmarkDefinition, nType) == 188);
static_assert(offsetof(SecurityWmarkDefinition, dwReserved192) == 192);
static_assert(offsetof(SecurityWmarkDefinition, wszImagePath) == 196);
static_assert(offsetof(SecurityWmarkDefinition, wszLine) == 716);
static_assert(offsetof(SecurityWmarkDefinition, abZero956) == 956);
static_assert(offsetof(SecurityWmarkDefinition, nLineSource) == 1436);
static_assert(offsetof(SecurityWmarkDefinition, szFontName) == 1472);
static_assert(offsetof(SecurityWmarkDefinition, nFontSize) == 1512);
static_assert(offsetof(SecurityWmarkDefinition, dwFontStyle) == 1516);
static_assert(offsetof(SecurityWmarkDefinition, nAngle) == 1520);
static_assert(offsetof(SecurityWmarkDefinition, bFooter) == 1524);
static_assert(offsetof(SecurityWmarkDefinition, nFooterAlign) == 1528);

static_assert(sizeof(IDTrackingDefinition) == 936);
static_assert(offsetof(IDTrackingDefinition, wszName) == 4);
static_assert(offsetof(IDTrackingDefinition, dwNameId) == 84);
static_assert(offsetof(IDTrackingDefinition, wszItem) == 88);
static_assert(offsetof(IDTrackingDefinition, nItemKind) == 808);
static_assert(offsetof(IDTrackingDefinition, crColor) == 844);
static_assert(offsetof(IDTrackingDefinition, wszColorName) == 848);
static_assert(offsetof(IDTrackingDefinition, dwColorNameId) == 924);
static_assert(offsetof(IDTrackingDefinition, wDotSize) == 928);
static_assert(offsetof(IDTrackingDefinition, wMode) == 930);
static_assert(offsetof(IDTrackingDefinition, bBuiltIn) == 932);
static_assert(offsetof(IDTrackingDefinition, abZero933) == 933);

class CSPKGSettings {
 public:
  CSPKGSettings();
  // Kind 1 clears the 1532 bytes, 2 the 936 bytes; other kinds become 0.
  explicit CSPKGSettings(DWORD dwKind);
  // The same, then keeps the printer data and opens the resource handler.
  CSPKGSettings(CApiPrinterData* pPrinterData, DWORD dwKind);
  // A copy takes no resource handler: it opens its own on need.
  CSPKGSettings(const CSPKGSettings& other);
  virtual ~CSPKGSettings();
  CSPKGSettings& operator=(const CSPKGSettings& other);

  DWORD GetKind() const { return m_dwKind; }
  SecurityWmarkDefinition* GetWatermark() { return reinterpret_cast<SecurityWmarkDefinition*>(m_abDefinition); }
  IDTrackingDefinition* GetIDTracking() { return reinterpret_cast<IDTrackingDefinition*>(m_abDefinition); }
  CApiPrinterData* GetPrinterData() const { return m_pPrinterData; }
  bool HasResourceHandler() const { return m_pHandler != nullptr; }

  // Copies the field from pSource: a text up to its terminator and at most
  // its field less the terminator; a byte for 15, 20 and 21; four bytes
  // otherwise. 13 becomes 1 whatever the source; 20 becomes 1 when the model
  // fixes overprint; 22 and numbers outside 0 to 26 are ignored.
  void SetProperty(INT nProperty, const void* pSource);
  // The field's address; none for 22 and other numbers.
  void* GetProperty(INT nProperty);

  // Item 0 is the ID-tracking definition's name, 1 to 9 its texts; a text
  // is cut to 39 characters. GetItemText gives none outside 0 to 9.
  void SetItemText(INT nIndex, LPCWSTR pszText);
  LPWSTR GetItemText(INT nIndex);

  void SetPrinterData(CApiPrinterData* pPrinterData);
  bool SetWatermarkDefaults(CApiPrinterData* pPrinterData);
  void SetIDTrackingDefaults();

  // String nId of the security module's tables into pszBuffer (401
  // characters) and, when given, into pszAnsi (260 bytes).
  bool GetResString(UINT nId, LPWSTR pszBuffer, LPSTR pszAnsi);

  // The text always ends in the wide buffer of cchBuffer characters.
  INT GetComputerName(LPWSTR pszBuffer, DWORD cchBuffer, BYTE bAnsi);
  INT GetUserName(LPWSTR pszBuffer, DWORD cchBuffer, BYTE bAnsi);

  // The six address bytes as "00-11-22-33-44-55" (18 characters).
  bool GetMACAddress(LPWSTR pszBuffer);
  bool GetMACAddressMethod1(LPWSTR pszBuffer);
  bool GetMACAddressMethod2(LPWSTR pszBuffer);
  // 46 characters.
  bool GetIPAddress(LPWSTR pszBuffer);

  // The user's short-date and time pictures, into the wide or (bAnsi) the
  // ANSI buffer of nSize characters; the length from the system.
  INT GetDateFormat(LPWSTR pszBuffer, LPSTR pszAnsi, BYTE bAnsi, INT nSize);
  INT GetTimeFormat(LPWSTR pszBuffer, LPSTR pszAnsi, BYTE bAnsi, INT nSize);
  // The date picture, a blank and the time picture, cut to nSize.
  void GetDateTimeString(LPWSTR pszBuffer, LPSTR pszAnsi, BYTE bAnsi, INT nSize);

  // ANSI to wide into 401 characters; wide to ANSI into 260 bytes.
  static void CopyString(LPWSTR pszBuffer, LPCSTR pszText);
  static void CopyString(LPSTR pszBuffer, LPCWSTR pszText);

  // Whether the model fixes overprint on (section-1 record, bit 2 of the
  // word at 214).
  bool IsOverprintFixed();

 private:
  bool OpenResourceHandler();
  void CloseResourceHandler();
  void Clear(DWORD dwKind);

  DWORD m_dwKind = kSPKGKindNone;
  alignas(4) BYTE m_abDefinition[sizeof(SecurityWmarkDefinition)] = {};
  CApiPrinterData* m_pPrinterData = nullptr;
  CResourceHandler* m_pHandler = nullptr;
};
