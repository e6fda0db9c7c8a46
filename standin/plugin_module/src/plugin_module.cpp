// A stand-in plug-in module: answers "CApiPlugInModule" with a descriptor
// of the variant's name and interface level, draws a small picture (as a
// bitmap for the levels that hand one, else as the sized picture) and has
// its own settings dialog: ShowSettings keeps a copy of the block it was
// given, which the export StandinLastSettings hands to tests, and sets
// "Zv_IsPluginChanged" to 1 as plug-ins do when they apply a change.
//
// The page variants (ZV_STANDIN_PLUGIN_PAGE) also answer
// "CApiCtrlSetCollection" with a collection of one page: a check box that
// turns the module's setting on. OK on the page stores the setting, sets
// "Zv_IsPluginChanged" to 1 when the setting changed, and is refused while
// the per-user value "Zv_StandinRefuseOk" is 1. The page answers its
// module's private-data id (60000 for "SecurityWmark", 60003 for the
// others) with a 24-byte block whose u32 at +20 is the setting.
#include <cstring>
#include <new>
#include <string_view>

#include "framework/control_set_api.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/module_exports.h"
#include "framework/plugin_api.h"
#include "framework/printer_data_api.h"
#include "platform/loader.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser.h"

namespace {

// Shared by all plug-in objects of this module, so a test can read it after the object is gone. It
// stays zeroed until ShowSettings gets a block.
PlugInSettingsBlock g_last{};
int g_shown = 0;

// The descriptor object. GetClass creates it, the host passes in the printer data through Set, and
// Free destroys it. The level it reports is set at build time, while the object itself keeps the
// full interface of the base class.
class StandinPlugIn final : public CApiPlugInModule_110 {
 public:
  DWORD GetSDKVersion() override { return ZV_STANDIN_PLUGIN_LEVEL; }
  // The object comes from this module's new, so the host must give it back through this routine
  // instead of deleting it itself.
  PFN_PLUGIN_FREE_MODULE GetFreeRoutine() override { return &Free; }
  // The kind decides the character type: the name is written as char, the title and tip as
  // char16_t. Only the name reports a length, with its terminator: "SecurityWmark" gives 14. Title
  // and tip fill the buffer but return 0, so 0 does not mean that nothing was written.
  INT GetString(DWORD dwKind, LPVOID pBuffer) override {
    if (!pBuffer) return 0;
    if (dwKind == kPlugInStringName) {
      std::strcpy(static_cast<char*>(pBuffer), ZV_STANDIN_PLUGIN_NAME);
      return static_cast<INT>(std::strlen(ZV_STANDIN_PLUGIN_NAME)) + 1;
    }
    if (dwKind == kPlugInStringTitle || dwKind == kPlugInStringTip) {
      auto* p = static_cast<char16_t*>(pBuffer);
      const char* s = ZV_STANDIN_PLUGIN_NAME;
      size_t i = 0;
      // Widens one character at a time, which is right for plain ASCII names. The i + 1 keeps the
      // last place for the terminator, so a longer name is cut.
      for (; s[i] && i + 1 < kPlugInTextChars; ++i) p[i] = static_cast<char16_t>(s[i]);
      p[i] = 0;
    }
    return 0;
  }
  HBITMAP GetBitmap() override { return Picture(RGB(200, 40, 40)); }
  void Set(DWORD dwKind, LPVOID pValue) override {
    // pValue points to a pointer, not to the printer data itself. The pointer is kept without
    // ownership and must stay valid while ShowSettings can run.
    if (dwKind == kPlugInSetPrinterData && pValue) m_pData = *static_cast<CApiPrinterData**>(pValue);
  }
  void ShowSettings(PlugInSettingsBlock* pHost, DWORD_PTR, DWORD_PTR) override {
    // A null block leaves the earlier copy in place, yet the call is still counted.
    if (pHost) g_last = *pHost;
    ++g_shown;
    const DWORD one = 1;
    if (m_pData) m_pData->SetUserReg("Zv_IsPluginChanged", &one, REG_DWORD, sizeof one);
    // Asked to by the per-user "Zv_StandinHelpInSettings", the dialog asks
    // for help on its control 1001 as F1 would: the message goes to the
    // sheet that owns the host's page.
    DWORD dwHelp = 0, cb = sizeof dwHelp;
    // GetUserReg takes the buffer size in cb and gives back the size of the value. The comparison
    // rejects a value that is not a full DWORD.
    if (pHost && pHost->hParent && m_pData && m_pData->GetUserReg("Zv_StandinHelpInSettings", &dwHelp, &cb) &&
        cb == sizeof dwHelp && dwHelp == 1) {
      HELPINFO info{};
      info.cbSize = sizeof info;
      info.iContextType = HELPINFO_WINDOW;
      info.iCtrlId = 1001;
      // SendMessageW returns after the message has been handled, so the structure on the stack
      // outlives its use. A posted message would leave the sheet with a dead pointer.
      if (HWND hSheet = GetParent(pHost->hParent)) SendMessageW(hSheet, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    }
  }
  bool GetPrivateDataId(PlugInPrivateDataId*) override { return false; }
  // Blue here and red in GetBitmap, so the colour on screen shows which of the two methods the
  // host called.
  HBITMAP GetPicture() override { return Picture(RGB(40, 120, 200)); }

 private:
  // Casts back to the concrete class, so that delete works on the type that was allocated.
  static void Free(CApiPlugInModule_110* p) { delete static_cast<StandinPlugIn*>(p); }
  // A 26 x 31 picture: a square of the colour on a magenta ground.
  static HBITMAP Picture(COLORREF colour) {
    HDC hdc = CreateCompatibleDC(nullptr);
    if (!hdc) return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 26;
    // A negative height makes the rows run from top to bottom.
    bi.bmiHeader.biHeight = -31;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (h) {
      HGDIOBJ old = SelectObject(hdc, h);
      // FillRect leaves out the right and bottom edges, so the inner square covers 18 x 21 pixels,
      // with 4 pixels of ground at the sides and 5 above and below.
      RECT all{0, 0, 26, 31}, inner{4, 5, 22, 26};
      HBRUSH ground = CreateSolidBrush(RGB(255, 0, 255)), ink = CreateSolidBrush(colour);
      FillRect(hdc, &all, ground);
      FillRect(hdc, &inner, ink);
      DeleteObject(ground);
      DeleteObject(ink);
      // The bitmap must leave the device context before that is deleted and before the caller
      // selects it elsewhere. No handle is kept here, so the caller has to delete the bitmap.
      SelectObject(hdc, old);
    }
    DeleteDC(hdc);
    return h;
  }
  CApiPrinterData* m_pData = nullptr;
};


#if ZV_STANDIN_PLUGIN_PAGE
constexpr INT kPageWidth = 300, kPageHeight = 140;
constexpr INT kSettingBox = 1001;
// Adjacent literals are joined at compile time: the name "SecurityWmark" gives
// "Zv_StandinSecurityWmarkOn". Each variant thus has a setting of its own.
constexpr char kSettingValue[] = "Zv_Standin" ZV_STANDIN_PLUGIN_NAME "On";
constexpr char kRefuseValue[] = "Zv_StandinRefuseOk";
// string_view compares the characters, and can do so at compile time. Comparing the two literals
// directly would compare addresses.
constexpr DWORD kOwnBlockId = std::string_view(ZV_STANDIN_PLUGIN_NAME) == "SecurityWmark" ? 60000 : 60003;

// Reads a per-user DWORD and gives 0 when there is no printer data, no value, or a value of
// another size. Callers cannot tell a missing value from a stored 0.
DWORD ReadUserDword(CApiPrinterData* pData, const char* pszName) {
  DWORD v = 0, cb = sizeof v;
  if (!pData || !pData->GetUserReg(pszName, &v, &cb) || cb != sizeof v) return 0;
  return v;
}

// The page lives inside its collection and reaches the printer data through it. Show builds the
// window, Activate loads the stored setting into the check box, and OnApply writes the box back.
class StandinPage final : public CApiControlSet {
 public:
  explicit StandinPage(CApiCtrlSetCollection* pOwner) : m_pOwner(pOwner) {}
  ~StandinPage() override {
    // A child window is destroyed together with its parent, so the handle may already be dead by
    // now. IsWindow guards against that.
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
  }
  INT GetVersion() override { return 1; }
  INT GetPageOrder() override { return 1000; }
  DWORD GetTabId() override { return 0; }
  DWORD GetPrivateDataId() override { return kOwnBlockId; }
  LPCWSTR GetTabName() override { return u"" ZV_STANDIN_PLUGIN_NAME; }
  void GetSize(SIZE* pSize) override {
    if (pSize) *pSize = SIZE{kPageWidth, kPageHeight};
  }
  void GetDefaultExtent(SIZE* pExtent) override { GetSize(pExtent); }
  void SetPosition(INT, INT) override {}
  void SetPageIndex(INT, INT) override {}
  INT GetPageIndex() override { return 0; }
  INT GetSubIndex() override { return 0; }
  ULONG_PTR GetPageData(BYTE* pbIsHandle) override {
    if (pbIsHandle) *pbIsHandle = 0;
    return 0;
  }
  void SetExpanded(bool) override {}
  bool IsEnabled() override { return true; }
  bool Show(HWND hParent) override {
    if (!hParent) return false;
    // A later call moves the existing window to the new parent, so the controls are not created
    // twice and keep their state.
    if (m_hWnd) return SetParent(m_hWnd, hParent) != nullptr;
    // WS_EX_CONTROLPARENT lets the Tab key reach the check box inside this plain container.
    m_hWnd = CreateWindowExW(WS_EX_CONTROLPARENT, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, kPageWidth,
                             kPageHeight, hParent, nullptr, nullptr, nullptr);
    if (!m_hWnd) return false;
    CreateWindowExW(0, u"STATIC", u"" ZV_STANDIN_PLUGIN_NAME " settings", WS_CHILD | WS_VISIBLE, 12, 12, 270, 16,
                    m_hWnd, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control id. The auto check box toggles
    // itself, so the container needs no window procedure of its own; its state is read when OK is
    // pressed.
    CreateWindowExW(0, u"BUTTON", u"Turn the setting on", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 12,
                    40, 270, 20, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSettingBox)), nullptr,
                    nullptr);
    return true;
  }
  // Sets the box from the stored value on each activation, so a tick that was not applied gives
  // way to what is stored.
  bool Activate(UINT) override {
    ++m_nActivations;
    if (m_hWnd)
      SendDlgItemMessageW(m_hWnd, kSettingBox, BM_SETCHECK, ReadUserDword(Data(), kSettingValue) ? BST_CHECKED : 0, 0);
    return true;
  }
  bool DeActivate(UINT) override { return true; }
  bool IsChanged() override { return false; }
  bool CanApply() override { return true; }
  void SetUIManager(CApiCtrlSetCollection* pHost) override { m_pOwner = pHost; }
  CApiCtrlSetCollection* GetUIManager() override { return m_pOwner; }
  void DevModeChanged(CApiPrinterData*) override {}
  void OnCollectionNotify(DWORD) override {}
  bool IsStackable() override { return false; }
  void SetState(INT nState) override { m_nState = nState; }
  INT GetState() override { return m_nState; }
  // Returns -1 for an id that is not this page's own. With no buffer, or one below 24 bytes, it
  // returns the size needed and writes nothing, so a caller can ask first and call again.
  INT GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) override {
    if (dwId != kOwnBlockId) return -1;
    if (!pBuffer || cbBuffer < 24) return 24;
    // The block holds its size, 24, at offset 0, the id at 4 and the setting at 20; bytes 8 to 19
    // stay zero. The setting is the stored one, not the current tick. It is copied out bytewise,
    // so the caller's buffer needs no alignment.
    BYTE block[24] = {};
    const DWORD size = sizeof block, on = ReadUserDword(Data(), kSettingValue);
    std::memcpy(block, &size, 4);
    std::memcpy(block + 4, &dwId, 4);
    std::memcpy(block + 20, &on, 4);
    std::memcpy(pBuffer, block, sizeof block);
    return 24;
  }
  INT SetPluginData(DWORD, const void*, INT) override { return -1; }
  bool OnApply() override {
    CApiPrinterData* pData = Data();
    // The refusal is checked before anything is written, so a refused OK leaves the stored setting
    // as it was. Just the value 1 refuses.
    if (!pData || ReadUserDword(pData, kRefuseValue) == 1) return false;
    const DWORD on = (m_hWnd && SendDlgItemMessageW(m_hWnd, kSettingBox, BM_GETCHECK, 0, 0) == BST_CHECKED) ? 1 : 0;
    // Writes only on a difference. Pressing OK without a change therefore does not raise the flag.
    if (on != ReadUserDword(pData, kSettingValue)) {
      if (!pData->SetUserReg(kSettingValue, &on, REG_DWORD, sizeof on)) return false;
      const DWORD one = 1;
      if (!pData->SetUserReg("Zv_IsPluginChanged", &one, REG_DWORD, sizeof one)) return false;
    }
    return true;
  }
  bool CheckControlAccess(HWND) override { return true; }
  void Lock() override {}
  void Unlock() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }

  INT Activations() const { return m_nActivations; }

 private:
  // Asks the owner each time instead of keeping a copy, so the page follows a later
  // SetPrinterData. Null without an owner or before the data is set, which ReadUserDword and
  // OnApply both handle.
  CApiPrinterData* Data() { return m_pOwner ? m_pOwner->GetPrinterData() : nullptr; }
  CApiCtrlSetCollection* m_pOwner;
  HWND m_hWnd = nullptr;
  INT m_nState = 0;
  INT m_nActivations = 0;
};

// Holds its single page as a member, so the page lives exactly as long as the collection and
// callers must not delete it.
class StandinCollection final : public CApiCtrlSetCollection {
 public:
  // Hands out this before the object is complete. That works because the page's constructor only
  // stores the pointer.
  StandinCollection() : m_page(this) {}
  void SetModuleIndex(INT n) override { m_nIndex = n; }
  INT GetModuleIndex() override { return m_nIndex; }
  INT GetCount(DWORD) override { return 1; }
  void SetUIManager(CApiUIManager* p) override { m_pManager = p; }
  CApiControlSet* GetControlSet(INT nIndex, DWORD) override { return nIndex == 0 ? &m_page : nullptr; }
  CApiUIManager* GetUIManager() override { return m_pManager; }
  bool SetPrinterData(CApiPrinterData* p) override {
    m_pData = p;
    return true;
  }
  CApiPrinterData* GetPrinterData() override { return m_pData; }
  bool CheckPrivateData(CApiPrinterData*) override { return true; }
  void VerifyPrivateData(DWORD) override {}
  bool OnUIManagerReady(CApiPrinterData*) override { return true; }
  void DevModeChanged(CApiPrinterData*) override {}
  void PrivateDataChanged(DWORD) override {}
  void InvalidateDevMode() override {}
  void OnSheetDestroy() override {}
  void NotifyControlSets(DWORD) override {}
  bool ConvertPrivateData(CApiPrinterData*, DEVMODEW*, DEVMODEW*) override { return true; }
  void AfterDevModeChanged() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }

 private:
  StandinPage m_page;
  INT m_nIndex = 0;
  CApiUIManager* m_pManager = nullptr;
  CApiPrinterData* m_pData = nullptr;
};
#endif

}  // namespace

// Creates a new object on each call and returns null for an unknown class name or when memory runs
// out.
ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD) {
  if (pszClassName && std::strcmp(pszClassName, kPlugInModuleClass) == 0)
    return static_cast<CApiPlugInModule_110*>(new (std::nothrow) StandinPlugIn());
#if ZV_STANDIN_PLUGIN_PAGE
  // The cast to the interface comes before the conversion to void*, because the caller turns the
  // void* back into that interface and the address has to be the interface's own.
  if (pszClassName && std::strcmp(pszClassName, "CApiCtrlSetCollection") == 0)
    return static_cast<CApiCtrlSetCollection*>(new (std::nothrow) StandinCollection());
#endif
  return nullptr;
}

// The block of the last ShowSettings and how often it ran.
ZV_EXPORT int StandinLastSettings(PlugInSettingsBlock* pOut) {
  // A null pointer is allowed, for a caller that wants just the count.
  if (pOut) *pOut = g_last;
  return g_shown;
}
