// CMainControlSets: the control-set collection of the user-interface feature
// library. It owns the main document-settings block pdMain (block 1) of
// every DEVMODE: it writes the default block, converts older layouts and
// rebuilds damaged blocks, and it will host the library's property-sheet
// tabs.
//
// The printer-data object loads it (GetClass, SetPrinterData,
// SetModuleIndex) to check and convert DEVMODEs without any user interface;
// the property sheet's UI manager loads it to build its pages.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/pdmain.h"
#include "platform/devmode.h"
#include "platform/types.h"

class CApiPrinterData;
struct TreeListNode;

// ---- pdMain defaults and conversion ------------------------------------------

// What the TrueType-option marker of an older block (versions below 327)
// says. Those blocks keep the marker in the last byte of their DEVMODE, and
// only in DEVMODEs with a private area of at least 2048 bytes.
enum class PdMainTrueTypeMark : BYTE {
  kUnknown,  // no marker byte: bit 31 of the flags stays as the block has it
  kClear,    // the rule has not run on the DEVMODE
  kSet,      // the rule has run (marker byte 1)
};

// How a block found under id 1 / sub-id 0 stands.
enum class PdMainState : BYTE {
  kCurrent,  // version 346, 4656 bytes
  kOlder,    // versions 284 to 345: converted
  kBad,      // anything else: rebuilt from defaults
};

// The state of the block (a sound header of id 1 is expected).
PdMainState ClassifyPdMain(const PrivateBlockHeader* pBlock);

// Writes the default block into *pOut. The printer data, when given, supplies
// the model header, the setup record, the languages and the DEVMODE's
// default resolution; without it only the fixed defaults are written.
void BuildDefaultPdMain(CApiPrinterData* pPrinterData, PDMAIN* pOut);

// Converts the block in the cbOld bytes at pOld (header included) into the
// current layout. *pInOut holds the defaults on entry; the old block's bytes
// are copied over them up to the smaller of both sizes, the insert-page list
// of blocks below version 326 moves to wInsertPages, the TrueType marker of
// blocks below version 327 becomes bit 31 of the flags, and the header
// becomes the current one. False, with *pInOut unchanged, when the bytes hold
// no block of id 1 / sub-id 0 that can be converted (damaged header, dwSize
// beyond cbOld, version outside 284..346, version 346 with another size).
bool ConvertPdMain(const BYTE* pOld, size_t cbOld, PdMainTrueTypeMark mark, PDMAIN* pInOut);
// The insert-page list of a block older than version 326 (ten 9-bit page
// numbers packed into +128..+143) as the first ten of the 50 insert pages;
// the other forty become 0. The packed words are left as they are.
void UnpackOldInsertPages(PDMAIN* pd);

// The TrueType marker in the last byte of a DEVMODE whose dmSize and
// dmDriverExtra bytes can be read.
PdMainTrueTypeMark GetOldTrueTypeMark(const DEVMODEW* pDevMode);

// Resolves an undecided (2) status-monitor and print-notify mode of the block
// from the printer-data values "StatusMonitor" and "PrintNotify" (their low
// two bits) and deletes a value once it has decided the mode. A missing value
// leaves the mode undecided. True when the block changed.
bool ResolveUndecidedModes(CApiPrinterData* pPrinterData, PDMAIN* pMain);

// ---- The tabs ----------------------------------------------------------------

class CMainControlSets;
class CApiControlSet;

// Makes a tab of the collection; the collection owns and deletes it.
using MainTabFactory = CApiControlSet* (*)(CMainControlSets* pOwner);

// One tab of the library.
struct MainTabEntry {
  DWORD dwTabId;
  DWORD dwPrivateDataId;  // 0: none
  DWORD dwHelpContext;    // 0: none stated
  INT nPageOrder;         // 0: none stated
  DWORD dwSheets;         // kSheetDevice or kSheetDocument
  MainTabFactory pfnCreate;  // null: the tab is not built
};

inline constexpr INT kMainTabCount = 10;

// The ten tabs, in the order the collection hands them out: the device
// sheet's Device and Render, then the document sheet's Quick Print and Basic
// to Plug-ins. A copy with the factories in use.
const MainTabEntry* MainTabTable();
// The entry of a tab id; null for an id not in the table.
const MainTabEntry* FindMainTab(DWORD dwTabId);

// Tests give a tab of the table a factory (null takes it back); collections
// made afterwards build it.
void SetMainTabFactoryForTest(DWORD dwTabId, MainTabFactory pfnCreate);

// ---- The collection --------------------------------------------------------

class CMainControlSets : public CApiCtrlSetCollection {
 public:
  explicit CMainControlSets(HINSTANCE hInstance);
  ~CMainControlSets() override;

  void SetModuleIndex(INT nIndex) override;
  INT GetModuleIndex() override;
  // The built tabs of the sheets in dwSheetFlags. The first call on the UI
  // path (a UI manager was given) makes every built tab, hands it the
  // collection through its SetUIManager; without a UI manager (the printer
  // data's checks) no tab and no window is made and the count is 0.
  INT GetCount(DWORD dwSheetFlags) override;
  void SetUIManager(CApiUIManager* pUIManager) override;
  // The nIndex-th built tab of those sheets, in the table's order; null
  // beyond GetCount.
  CApiControlSet* GetControlSet(INT nIndex, DWORD dwSheetFlags) override;
  CApiUIManager* GetUIManager() override;
  bool SetPrinterData(CApiPrinterData* pPrinterData) override;
  CApiPrinterData* GetPrinterData() override;
  bool CheckPrivateData(CApiPrinterData* pPrinterData) override;
  void VerifyPrivateData(DWORD dwValue) override;
  bool OnUIManagerReady(CApiPrinterData* pPrinterData) override;
  // Re-fetches pdMain and tells every tab made.
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  void PrivateDataChanged(DWORD dwBlockId) override;
  void InvalidateDevMode() override;
  void OnSheetDestroy() override;
  void NotifyControlSets(DWORD dwValue) override;
  bool ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) override;
  void AfterDevModeChanged() override;
  // Every tab's settings nodes as one chain, in the table's order: the list
  // of the first tab with nodes, whose top chain goes on into the top chains
  // of the later tabs' lists. Each list stays its tab's; the links between
  // them are the collection's and are cut again before the next call, before
  // the tabs hear of a DEVMODE change and before the tabs are deleted. A tab
  // changes its list only while its GetSettingNodes runs. Null when no tab
  // has nodes.
  CTreeList* GetSettingNodes() override;

  // Whether the tabs were made (tests: nothing is made off the UI path).
  bool TabsMade() const { return m_bTabsMade; }

  HINSTANCE GetModuleInstance() const { return m_hInstance; }
  // pdMain of the printer data's current DEVMODE as last fetched by
  // DevModeChanged; null before or when the DEVMODE has none.
  PDMAIN* GetMainBlock() const { return m_pMain; }

 private:
  HINSTANCE m_hInstance;
  INT m_nModuleIndex = 0;
  CApiUIManager* m_pUIManager = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  PDMAIN* m_pMain = nullptr;
  // The tabs in the table's order, null where a tab is not built.
  CApiControlSet* m_tabs[kMainTabCount] = {};
  DWORD m_tabSheets[kMainTabCount] = {};
  bool m_bTabsMade = false;

  // The tab lists whose last node GetSettingNodes linked to the next tab's
  // list, with that node. A tab that rebuilds its list frees the node: the
  // cut looks for it among the list's nodes before it writes.
  std::vector<std::pair<CTreeList*, TreeListNode*>> m_chainLinks;

  void MakeTabs();
  void CutSettingChain();
};
