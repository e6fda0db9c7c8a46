// The Quick Print tab's row of items: at most five large picture buttons
// with a label under each, described by the GUI description (xml_gui.h).
// Eight items exist ("Orientation", "Colormode", "Collate", "Duplex",
// "NUp", "Leanprint", "Staple", "Punch"), each a GroupBox of a picture, a
// label, a dots picture and a title picture.
//
// CQuickPrintItemControls reads the item tree, decides for the device which
// items are available, puts them into the stored order (pdMain
// QuickPrintControlIds) or the description's, creates their windows,
// gives them their dialog control ids, subclasses their pictures with the
// tab's item procedures, lays the row out in five columns, lets labels fit
// under their pictures and tracks the hover highlight. The tab owns one.
#pragma once

#include <cstddef>
#include <memory>

#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "uifeat/xml_gui.h"

// What the device allows, as the tab finds it: colour, the model header's
// flag words at 190, 198 and 202, the setup's option word (+8) and the
// tray tests of the tab.
struct QuickPrintDevice {
  bool bColourUsable = false;
  DWORD dwModelFlags190 = 0;
  DWORD dwModelFlags198 = 0;
  DWORD dwModelFlags202 = 0;
  DWORD dwSetupOptions = 0;
  bool bAnyTrayStaples = false;         // stapling on some tray
  bool bPunchModel = false;             // the model can punch
  bool bInstalledTrayStaples = false;   // stapling on an installed tray
  bool bInstalledTrayPunches = false;   // punching on an installed tray

  // Model flags and setup word from the printer data; colour usable when
  // the model is a colour model. The tray tests stay false.
  static QuickPrintDevice FromPrinterData(CApiPrinterData* pPrinterData);
};

// Item font choice (face names, character set, point size).
struct QuickPrintItemFont {
  char szFaceA[260];
  WCHAR szFaceW[260];
  INT nCharSet;
  INT nPointSize;
};

// One row of the name table: a control name and its dialog control id.
struct QuickPrintName {
  const WCHAR* pszName;
  UINT uId;
};
extern const QuickPrintName kQuickPrintNameTable[32];

class CQuickPrintItemControls {
 public:
  static constexpr int kSlots = 24;
  static constexpr int kStoredIds = 20;
  static constexpr int kMaxShown = 5;

  CQuickPrintItemControls() = default;
  CQuickPrintItemControls(const CQuickPrintItemControls&) = delete;
  CQuickPrintItemControls& operator=(const CQuickPrintItemControls&) = delete;
  ~CQuickPrintItemControls();

  // The tab's context: its window and instance, the printer data (strings,
  // write permission), the tab's pdMain, the language and the device.
  void Bind(HWND hTab, HINSTANCE hInstance, CApiPrinterData* pPrinterData, PDMAIN* pMain, WORD wLangId,
            const QuickPrintDevice& device);
  void SetDevice(const QuickPrintDevice& device) { m_device = device; }
  // What subclassed pictures carry as their user data (the tab, for its
  // item procedures); this object when not set.
  void SetWindowUserData(LONG_PTR value) { m_userData = value; }
  // The tab's table of 24 named item procedures.
  void SetProcedures(const DynamicGUIProcedure* pProcs, size_t nProcs);

  // The first build: the loader and parser are made, the description loaded
  // (LoadGuiDescription), the tree read and arranged. Later calls return at
  // once. The loader's result.
  HRESULT Build(const XmlGuiSource& source);
  // The same with a loader that already holds (or failed to load) its
  // description.
  void BuildWith(std::unique_ptr<CXMLGUIHandler> pLoader);

  void LoadItems(CXMLGUIHandler* pLoader, DynamicGUIItemList* pList, IXMLDOMElement* pElement, int depth = 1);
  void ArrangeItems();
  void UpdateItemAvailability(DynamicGUIItem* pItem);
  void CreateItemWindows(DynamicGUIItemList* pList);
  void CreateItemWindow(DynamicGUIItem* pItem);
  void RefreshItems(DynamicGUIItemList* pList);
  void RefreshItem(DynamicGUIItem* pItem, DynamicGUIItemList* pList, size_t next);
  void HideItem(DynamicGUIItem* pItem);
  void HideItems(DynamicGUIItemList* pList);
  void LayoutItems(DynamicGUIItemList* pList);
  void AssignControlIds(DynamicGUIItemList* pList);
  void AssignControlId(DynamicGUIItem* pItem);
  static UINT FindControlId(const WCHAR* pszName);
  void SubclassItem(DynamicGUIItem* pItem);
  void FitLabels(DynamicGUIItemList* pList);
  void FitLabelsOf(DynamicGUIItem* pItem, DynamicGUIItemList* pList, size_t next);
  void FitLabel(HWND hParent, UINT uPictureId, HWND hLabel);
  void StorePictureRect(HWND hParent, DynamicGUIItem* pItem);
  void RepaintText(HWND hParent, DynamicGUIItem* pItem);
  // One byte per item name (24 passed by the tab): 1 when shown.
  void GetShownItems(BYTE* pShown, size_t cb) const;
  BOOL NoItemShown() const;
  void BeginHover(HWND hPicture, int slot);
  void EndHover(HWND hPicture, int slot);
  void DestroyItemWindows(DynamicGUIItemList* pList);

  // Slots of a control name: subclass slot (pictures, dots, titles) and
  // rectangle slot (pictures, dots); -1 for none.
  static int SubclassSlotOf(const WCHAR* pszName);
  static int RectSlotOf(const WCHAR* pszName);

  // Language rules the items use: Y offset of Text items, extra height of
  // a grown picture, and the item font (the defaults row until the font
  // rules of the languages come).
  int GetTextTopOffset() const;
  int GetLabelExtraHeight() const;
  void ChooseItemFont(QuickPrintItemFont* pFont) const;

  DynamicGUIItemList& Items() { return m_items; }
  const DynamicGUIItemList& Items() const { return m_items; }
  CXMLGUIHandler* Loader() const { return m_pLoader.get(); }
  CXMLGUIParser* Parser() const { return m_pParser.get(); }
  WNDPROC SavedProc(int slot) const { return slot >= 0 && slot < kSlots ? m_pfnSaved[slot] : nullptr; }
  const RECT& PictureRect(int slot) const { return m_rcPicture[slot]; }
  bool IsHot(int slot) const { return slot >= 0 && slot < kSlots && m_bHot[slot]; }
  HFONT ItemFont() const { return m_hFont; }

 private:
  void MapToPixels(RECT* pRect) const;
  std::u16string LoadText(UINT uStringId) const;

  HWND m_hTab = nullptr;
  HINSTANCE m_hInstance = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  PDMAIN* m_pMain = nullptr;
  WORD m_wLangID = 0;
  QuickPrintDevice m_device;
  DynamicGUIItemList m_items;
  std::unique_ptr<CXMLGUIHandler> m_pLoader;
  std::unique_ptr<CXMLGUIParser> m_pParser;
  const DynamicGUIProcedure* m_pProcs = nullptr;
  size_t m_nProcs = 0;
  HFONT m_hFont = nullptr;
  LONG_PTR m_userData = 0;
  WNDPROC m_pfnSaved[kSlots] = {};
  RECT m_rcPicture[kSlots] = {};
  BYTE m_bHot[kSlots] = {};
};
