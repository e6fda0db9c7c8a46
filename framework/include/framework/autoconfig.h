// Device auto-configuration and the printer selection pages: the SNMP
// credentials each requesting object carries and reads from the printer's
// "SNMPSetting" value.
#pragma once

#include <string>
#include <string_view>

#include "framework/snmp_setting.h"
#include "platform/types.h"

class CApiPrinterData;

// The credentials an object asks devices with. Texts end within their
// fields; the communities are also kept wide, each byte one character.
struct SnmpSettings {
  CHAR szReadCommunity[260];
  CHAR szWriteCommunity[260];
  WCHAR szReadCommunityW[260];
  WCHAR szWriteCommunityW[260];
  WCHAR szUserName[260];
  WCHAR szPass[260];
  WCHAR szAuthPass[260];
  WCHAR szPrivPass[260];
  WCHAR szAuth[10];
  WCHAR szPriv[10];
  bool bAuth;
  bool bPriv;
  WCHAR szAuthMode[260];
  WCHAR szPrivMode[260];
};

namespace zv::autoconfig {

// Characters an element's text keeps: 259, or 511 for the Favorites page.
inline constexpr size_t kElementTextChars = 259;
inline constexpr size_t kFavoritesElementTextChars = 511;
// Bytes of the stored value read at most.
inline constexpr DWORD kSettingValueBytes = 1024;

// The printer's "SNMPSetting" text, at most 1024 bytes; empty without one.
std::u16string ReadSnmpSettingValue(CApiPrinterData* pData);
// The text from the end of the first opening tag to the first closing tag,
// at most nMaxChars characters; empty when the value is empty or a tag is
// missing.
std::u16string GetElementText(std::u16string_view value, std::u16string_view openTag, std::u16string_view closeTag,
                              size_t nMaxChars = kElementTextChars);
// "v1v2c" without settings, else the value's "SNMPVersion" text.
std::u16string GetSnmpVersion(CApiPrinterData* pData, size_t nMaxChars = kElementTextChars);
// The four community fields: the default unless a "v1v2c" value gives its
// own (converted with the system code page); the wide copies widen each
// byte.
void ReadSnmpCommunities(CApiPrinterData* pData, SnmpSettings* pSettings);
// The SNMP v3 fields of a "v3" value; without one nothing changes.
void ReadSnmpV3Settings(CApiPrinterData* pData, SnmpSettings* pSettings, size_t nMaxChars = kElementTextChars);
// Clears every credential of the record.
void WipeSnmpSettings(SnmpSettings* pSettings);

}  // namespace zv::autoconfig

// ---- The auto-configuration object and the tool's findings -----------------

#include <cstddef>
#include <memory>
#include <vector>

#include "framework/modeldata/record.h"
#include "platform/registry.h"

struct PRINTER_SETUP;
struct PrivateBlockHeader;

// One device option of the model and its state.
struct OptionEntry {
  MDDeviceOptionRecord* pRecord;  // in the model data, not owned
  WORD wState;
};

// Option states and actions of the option table.
inline constexpr WORD OptionNotInstalled = 1;  // selectable, not installed
inline constexpr WORD OptionInstalled = 2;
inline constexpr WORD OptionExcluded = 3;      // an installed option excludes it
inline constexpr WORD OptionUnavailable = 4;   // a requirement is not met
inline constexpr WORD OptionStandard = 5;      // installed, cannot be removed
inline constexpr INT OptionActionInstall = 0;
inline constexpr INT OptionActionRemove = 1;
inline constexpr INT OptionActionToggle = 2;
inline constexpr INT OptionActionExclude = 4;
inline constexpr INT OptionActionMakeUnavailable = 5;
inline constexpr INT OptionActionMakeStandard = 6;

// The tool's device summary ("ReturnVal"), 332 bytes as the tool writes it.
struct ReturnValRecord {
  BYTE abReserved0[16];
  BYTE bDuplex;          // +16 duplex unit present
  BYTE bHardDisk;        // +17 hard disk present
  BYTE bRamDiskMode;     // +18 3: the RAM disk is on
  BYTE bReserved19;
  WORD wRamDiskSize;     // +20
  WORD wReserved22;
  DWORD dwMemorySize;    // +24 MB
  BYTE abReserved28[76];
  WORD wIntrayCount;     // +104
  BYTE abReserved106[6];
  WORD wOuttrayCount;    // +112
  BYTE abReserved114[138];
  INT nColor;            // +252 1: monochrome
  BYTE abReserved256[52];
  DWORD dwPunchUnits;    // +308
  DWORD dwPunchHoles1;   // +312
  DWORD dwPunchHoles2;   // +316
  BYTE bBookletFolder;   // +320
  BYTE bKind43;          // +321
  WORD wReserved322;
  DWORD dwHardDiskSize;  // +324
  BYTE bKind46;          // +328
  BYTE abReserved329[3];
};
static_assert(sizeof(ReturnValRecord) == 332);
static_assert(offsetof(ReturnValRecord, bDuplex) == 16 && offsetof(ReturnValRecord, bHardDisk) == 17 &&
              offsetof(ReturnValRecord, bRamDiskMode) == 18 && offsetof(ReturnValRecord, wRamDiskSize) == 20 &&
              offsetof(ReturnValRecord, dwMemorySize) == 24);
static_assert(offsetof(ReturnValRecord, wIntrayCount) == 104 && offsetof(ReturnValRecord, wOuttrayCount) == 112 &&
              offsetof(ReturnValRecord, nColor) == 252);
static_assert(offsetof(ReturnValRecord, dwPunchUnits) == 308 && offsetof(ReturnValRecord, dwPunchHoles1) == 312 &&
              offsetof(ReturnValRecord, dwPunchHoles2) == 316 && offsetof(ReturnValRecord, bBookletFolder) == 320 &&
              offsetof(ReturnValRecord, bKind43) == 321 && offsetof(ReturnValRecord, dwHardDiskSize) == 324 &&
              offsetof(ReturnValRecord, bKind46) == 328);

// One input source ("IntrayVal") and one output tray or finisher
// ("OuttrayVal"): the unit's name first; the rest is not read.
struct IntrayEntry {
  CHAR szName[176];
};
struct OuttrayEntry {
  CHAR szName[112];
};
static_assert(sizeof(IntrayEntry) == 176 && sizeof(OuttrayEntry) == 112);

namespace zv::autoconfig {

// The tool's result values.
inline constexpr char kResultKey[] = "Software\\Morvade Quel\\BIDI Support\\";
inline constexpr char16_t kResultKeyW[] = u"Software\\Morvade Quel\\BIDI Support\\";
inline constexpr char kStatusValue[] = "Status";
inline constexpr char kModelNameValue[] = "ModelName";
inline constexpr char kReturnValValue[] = "ReturnVal";
inline constexpr char kIntrayValue[] = "IntrayVal";
inline constexpr char kOuttrayValue[] = "OuttrayVal";
// Bytes of "ModelName" read at most; characters of a unit name used.
inline constexpr DWORD kModelNameBytes = 255;
inline constexpr size_t kUnitNameChars = 259;

// The tool's findings as read from its key. The tray lists hold only whole
// entries the values carry, at most as many as the summary counts.
struct ToolResults {
  ReturnValRecord ret{};
  std::vector<IntrayEntry> intrays;
  std::vector<OuttrayEntry> outtrays;
};

// "ModelName": at most 255 bytes, false when missing or longer.
bool ReadToolModelName(HKEY hKey, std::string* pName);
// "ReturnVal": any stored size; its first 332 bytes, the rest zero.
bool ReadToolReturnVal(HKEY hKey, ReturnValRecord* pRecord);
// "IntrayVal" / "OuttrayVal": the entries of nCount the value holds whole.
bool ReadToolIntrays(HKEY hKey, WORD nCount, std::vector<IntrayEntry>* pEntries);
bool ReadToolOuttrays(HKEY hKey, WORD nCount, std::vector<OuttrayEntry>* pEntries);
// The same from the bytes of the stored values.
void ReturnValFromBytes(const BYTE* pBytes, size_t cb, ReturnValRecord* pRecord);
void IntraysFromBytes(const BYTE* pBytes, size_t cb, WORD nCount, std::vector<IntrayEntry>* pEntries);
void OuttraysFromBytes(const BYTE* pBytes, size_t cb, WORD nCount, std::vector<OuttrayEntry>* pEntries);
// A unit name, ending within its entry and 259 characters.
std::string UnitName(const IntrayEntry& e);
std::string UnitName(const OuttrayEntry& e);
// The device-option flag (setup +8) of an option kind; 0 for others.
DWORD OptionKindFlag(WORD wKind);

}  // namespace zv::autoconfig

namespace zv::autoconfig {

// The kinds of port the tool's device segment is chosen by.
enum PortKind : int {
  PortKindLocal = 1,
  PortKindVqUsb = 2,
  PortKindUsb = 3,
  PortKindShared = 4,
  PortKindTcpIp = 5,
  PortKindHost = 6,
  PortKindOther = 7,
  PortKindUrl = 8,
  PortKindWsd = 9,
};
// The kind a port's name alone gives (LPT, COM, VQUSB, USB, two
// backslashes, WSD; PortKindOther for the rest).
int PortKindOfName(std::string_view port);
// The printer's port as the tool's command line needs it: the printer's
// name as its keys name it (a connection's backslashes made commas), the
// port, its kind and the device address behind it.
struct ToolPort {
  std::string printer;
  std::u16string printerW;
  std::string port;
  int kind = 7;  // PortKindOther
  std::string address;
  bool bConnection = false;
};
enum class ToolPortFailure { None, PrinterKey, PortValue, XcvPort, Wsd };
// Deletes the findings an earlier run left in the result key (and its
// local-system twin) and makes sure the key exists.
void ClearToolFindings(const std::u16string& keyPath);
// The first byte of "Status": -1 while the value is not written, -2 on
// another failure (*pError the registry's error).
int ReadToolStatus(HKEY hKey, LONG* pError);
// Starts the tool at toolPath (the application, never through the shell)
// with the command line; false when it did not start.
bool StartToolProcess(const std::string& toolPath, const std::u16string& line);
// The host part of a port monitor's URL (at most 259 characters).
std::string UrlHostPart(std::string_view url);
// Whether a device address may enter the tool's command line: an IPv4
// literal, a bracketed IPv6 literal or host-name characters (letters,
// digits, '-', '_', '.'), each with an optional ":port" of digits; nothing
// else (no blanks, quotes or '/').
bool IsSafeDeviceAddress(std::string_view address);
// The run's text cut to what fits in 254 UTF-8 bytes.
std::u16string CutToUtf8Bytes(std::u16string_view text, size_t nBytes = 254);
// The tool's waiting box: the caption, button and message string ids.
inline constexpr UINT kWaitCaptionInteractive = 9060;
inline constexpr UINT kWaitCaption = 1950;
inline constexpr UINT kWaitButton = 169;
inline constexpr UINT kWaitMessage = 1951;
// Seconds the run waits for each tool generation.
inline constexpr DWORD kNewerToolWaitSeconds = 240;
inline constexpr DWORD kOlderToolWaitSeconds = 480;

}  // namespace zv::autoconfig

// The result key in the local-system account's hive (HKEY_USERS
// ".DEFAULT"), else in the current user's; null when neither opens.
HKEY OpenLocalSystemUserRegW(LPCWSTR pszPath);

// Any value type; the text ends within 260 bytes. The value's size, or 0
// (the output then empty when the key opened, untouched when it did not).
DWORD GetRegValueString(HKEY hHive, LPCSTR pszSubKey, LPCSTR pszValue, LPSTR pszOut);
LPWSTR StrCopyW(LPWSTR pszOut, LPCWSTR pszIn);
LPSTR StrCopyA(LPSTR pszOut, LPCSTR pszIn);

// The auto-configuration object of one printer: one run per object.
class CJSACT {
 public:
  explicit CJSACT(CApiPrinterData* pPrinterData);
  virtual ~CJSACT();
  CJSACT(const CJSACT&) = delete;
  CJSACT& operator=(const CJSACT&) = delete;

  // Setup record, model data and option table; false when something is
  // missing, the tool is not allowed, or the model has more device options
  // than the table handles.
  bool Init();

  // ---- Tool eligibility and port inspection
  bool ShouldJactBeEnabled();
  bool IsLocalPort();
  bool IsJactInstalled();
  int GetWindowsFamily();
  LPSTR CopyString(LPSTR pszOut, LPCWSTR pszIn);
  LPWSTR CopyStringA2W(LPWSTR pszOut, LPCSTR pszIn);

  // ---- Option table
  bool BuildOptionTable();
  bool LoadMemoryTable();
  void MirrorOptionStates();
  bool SetOptionState(INT nIndex, INT nAction);
  void ExcludeOptions(DWORD dwMask);
  void ReleaseExclusions(DWORD dwMask, INT nIndex);
  void CheckOptionRequirements(DWORD dwMask, INT nIndex, WORD wPath);
  DWORD GetInstalledOptionMask();
  void DisableRamDiskForHardDisk();
  void MakeRamDiskUnavailable();
  void SnapMemorySize();
  void MakeSureInstalled(INT nIndex);
  void MakeSureRemoved(INT nIndex);

  // ---- Option-unit recognition
  bool MatchOptionUnit(INT nIndex, int nList, const zv::autoconfig::ToolResults& r, const char* pszName, int nStart);
  bool FindOptionUnit(int nList, const zv::autoconfig::ToolResults& r, const char* pszName);
  void RecogniseOptions(const zv::autoconfig::ToolResults& r);

  // ---- The outside tool's run
  // Starts the tool for the printer's device and waits until its "Status"
  // says it has finished (or the wait ends); false on every failure and
  // when the user closes the waiting box.
  bool RunJACT(bool bShowMessages, bool bLocalSystem, bool bInteractive, LPCWSTR pszUserName, LPCWSTR pszPassword,
               INT nFlagL);
  // The address behind a WSD port (Function Discovery's PnP instances) into
  // a 260-character buffer holding an empty text, left as it is when no
  // instance names the port; false only when COM cannot be set up.
  bool GetIPAddressFromWSDPort(LPWSTR pszAddress, LPCSTR pszPortName);
  // The printer's port, its kind and the device address (spooler keys,
  // the port monitors' keys, a connection's XcvPort, a WSD port's
  // instance); false with the step that failed (*pError the registry's
  // error of the "Port" value).
  bool InspectToolPort(zv::autoconfig::ToolPort* pPort, zv::autoconfig::ToolPortFailure* pFailure, LONG* pError);

  // ---- The silent run
  bool SilentAutoConfig(bool bForce, bool bLocalSystem);
  bool SaveData(bool bForce);

  // ---- Device model detection and the supported-model list
  // The printer's SNMP communities and v3 settings into the object.
  void ReadSnmpSettings();
  bool DetectOwnModel();
  bool DetectColorModel();
  bool IsModelInSupportList(LPCWSTR pszModelName);
  // One line of the list file (CR LF kept); 0 at the end, on a read error
  // or when the line reaches nSize bytes.
  INT ReadListLine(HANDLE hFile, LPSTR pszBuffer, INT nSize);
  bool IsWinVistaOrLater();
  bool IsWindows2000();
  const CHAR* DetectedModelName() const { return m_szModelName; }
  // The last run's command line as its debug line shows it: without the
  // community, the user name and the password.
  const std::string& ShownToolLine() const { return m_shownToolLine; }

  // ---- State, for the callers and the tests
  INT OptionCount() const { return m_nOptions; }
  WORD OptionState(INT i) const { return m_pOptions && i >= 0 && i < m_nOptions ? m_pOptions[i].wState : 0; }
  INT MirroredState(INT i) const { return i >= 0 && i < kMirrorSize ? m_aOptionState[i] : 0; }
  bool IsToolAllowed() const { return m_bToolAllowed; }
  bool DeviceAnswers() const { return m_bDeviceAnswers; }
  bool HasOptionTable() const { return m_pOptions != nullptr; }
  INT RamDiskSize() const { return m_nRamDiskSize; }
  const SnmpSettings& Snmp() const { return m_snmp; }

  static constexpr INT kMirrorSize = 20;

 private:
  bool IsUniversal();
  bool ModelHasToolSupport();
  const ModelDataRecord* Header() const;
  WORD HeaderWord(DWORD offset) const;
  WORD Kind(INT i) const { return m_pOptions[i].pRecord->wDescriptionId; }
  void SetKindFlag(WORD wKind, bool bOn);
  void WriteDuplexSupported(BYTE bValue);
  bool IsInstalledAt(INT i) const;
  // The option table as the unit recognition's target.
  class UnitTarget;
  friend class UnitTarget;
  bool UsesNewerTool() const;
  void SetOemId();
  void ApplyGenericRule();
  std::string DeviceHost(bool bOwnModelTest);
  bool ReadFindings(HKEY hKey, const std::string& regName, zv::autoconfig::ToolResults* pResults);

  PRINTER_SETUP* m_pSetup = nullptr;
  std::unique_ptr<OptionEntry[]> m_pOptions;
  INT m_nMemorySizes = 0;
  const WORD* m_pMemorySizes = nullptr;
  INT m_nOptions = 0;
  ModelDataRecord* m_pModelHeader = nullptr;
  PrivateBlockHeader* m_pMainPrivate = nullptr;
  CApiPrinterData* m_pPrinterData;
  INT m_nDeviceClass = 0;
  INT m_nModelFamily = 0;
  INT m_aOptionState[kMirrorSize] = {};
  INT m_nRamDiskSize = 0;
  INT m_nWindowsFamily = 0;
  bool m_bToolAllowed = false;
  CHAR m_szModelName[260] = {};
  void* m_pfnIpv6StringToAddress = nullptr;
  SnmpSettings m_snmp{};
  bool m_bDeviceAnswers = true;
  std::string m_shownToolLine;
};

// ---- The supported-model list of the selection pages -------------------------

// One usable line of the supported-model list ("S" lines that go on after
// their model name), in file order: its second, fourth and third fields, each
// cut to its width less one byte.
struct ModelListEntry {
  CHAR szModelName[30];
  CHAR szAttribute[30];
  CHAR szColorKind[30];
};

namespace zv::autoconfig {

// Reads the list file pszListFile (a plain file name) of the driver folder
// (ending in a separator) into *pList, replacing what it held; false when the
// file cannot be opened or the name is not a plain file name.
bool LoadModelList(LPCWSTR pszDriverFolder, LPCWSTR pszListFile, std::vector<ModelListEntry>* pList);
// 0 the model is not listed; else by the first entry of exactly that name:
// 1 listed as "Color", 2 as "Mono", 3 with another kind. A listed model
// writes "UPD model = %s\n".
INT FindModelKind(const std::vector<ModelListEntry>& list, LPCSTR pszModelName);

}  // namespace zv::autoconfig

// ---- WSD ports ---------------------------------------------------------------

#include <atomic>

#include "platform/function_discovery.h"

// The notification sink every query needs; its notifications change nothing.
class CFunctionDiscoveryNotificationWrapper : public IFunctionDiscoveryNotification {
 public:
  HRESULT OnUpdate(INT, ULONGLONG, IFunctionInstance*) override { return S_OK; }
  HRESULT OnError(HRESULT, ULONGLONG, LPCWSTR) override { return S_OK; }
  HRESULT OnEvent(DWORD, ULONGLONG, LPCWSTR) override { return S_OK; }

 protected:
  ~CFunctionDiscoveryNotificationWrapper() = default;
};

// Finds the device address of a WSD port among the PnP provider's
// instances. Reference counted: made with a count of 1, deleted by the
// Release that brings it to 0.
class CWSDDiscovery final : public CFunctionDiscoveryNotificationWrapper {
 public:
  CWSDDiscovery();
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT CreateFunctionDiscovery();
  // The first address text of the instance whose naming property (id 2)
  // equals the port name, cut to 259 characters, into pszAddress.
  HRESULT FindDeviceAddress(LPCWSTR pszCategory, LPWSTR pszAddress, LPCWSTR pszPortName);

 private:
  ~CWSDDiscovery();
  std::atomic<ULONG> m_cRef{1};
  IFunctionDiscovery* m_pFunctionDiscovery = nullptr;
};

// The network and port helpers of the same objects.
#include "framework/autoconfig_network.h"
