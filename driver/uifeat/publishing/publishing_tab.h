// CControlSetPublishing2: the Publishing tab of the document sheet.
//
// The page sets five publishing options of pdMain: the cover mode (front
// cover, or front and back covers, with the four printed faces and a source
// for each cover), the page insert (sheets before listed pages), the
// backing sheets between transparencies, the index-tab printing (the tabs
// live in block 60004 and are kept by a CTabPrint the page owns) and the
// chapter page insert. The options exclude one another and interact with
// pages per sheet, the poster, booklet, duplex and finishing; the section
// routines carry those rules. Check boxes and page lists that the commands
// write at once are noted in publishing_commands.cpp; the rest reaches
// pdMain when the page is left (DeActivate).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_common_data.h"
#include "framework/private_block.h"
#include "platform/types.h"
#include "uifeat/tab_base.h"

class CTabPrint;
class CTreeList;
struct TreeListNode;
struct TabEntry;

// Ids of the page.
inline constexpr DWORD kTabIdPublishing = kTabIdBasic + 4;
inline constexpr DWORD kPublishingPrivateDataId = TabPrivateDataId(kTabIdPublishing);  // 60004
inline constexpr DWORD kPublishingHelpContext = TabHelpContext(kTabIdPublishing);      // 1075
inline constexpr UINT kPublishingCaption = 6004;

namespace publishing {

// Controls of the page.
enum : INT {
  kCoverCheck = 1255, kCoverGroup = 1408, kFrontOnly = 1011, kFrontBack = 1400, kFacesLabel = 1802,
  kFrontFacesLabel = 5276, kBackFacesLabel = 5275, kFrontOutside = 1797, kFrontInside = 1798, kBackOutside = 1799,
  kBackInside = 1800, kCoverSourceLabel = 1407, kCoverSource = 1128, kBackSourceLabel = 61420, kBackSource = 61421,
  kCoverPicture = 2000, kCoverButton = 5291,
  kInsertCheck = 1338, kInsertGroup = 1409, kInsertPrintLabel = 1804, kInsertPrintFront = 1765,
  kInsertPrintBack = 1766, kInsertPagesLabel = 1411, kInsertPages = 1403, kInsertSourceLabel = 1412,
  kInsertSource = 1337, kInsertPicture = 2001, kInsertButton = 5290,
  kOhpCheck = 1010, kOhpGroup = 1410, kOhpPrint = 1404, kOhpSourceLabel = 1415, kOhpSource = 1405, kOhp1989 = 1989,
  kOhp1997 = 1997, kOhpPicture = 2002, kOhpButton = 5289,
  kTabCheck = 61000, kTabGroup = 61001, kTabKindLabel = 61002, kTabKind = 61003, kTabSettings = 61006,
  kTabPicture = 61004, kTabButton = 61007,
  kChapterGroup = 1413, kChapterPagesLabel = 1414, kChapterPages = 1406, kChapter1995 = 1995,
  kChapterPicture = 2004, kChapterButton = 5292,
  kDefaultButton = 5124, kPage5123 = 5123, kPage1941 = 1941, kPage1993 = 1993, kPage61365 = 61365,
};

// The private messages that show a page-list message (WM_USER + 1 to 8).
inline constexpr UINT kMsgFirst = 1025, kMsgLast = 1032;

// Media codes of the source lists.
inline constexpr WORD kMediaTransparency = 2;
inline constexpr WORD kMediaUnprintableA = 279, kMediaUnprintableB = 280;
inline constexpr WORD kMediaNeverListed = 284;
inline constexpr WORD kMediaAuto = 290;
inline constexpr WORD kSourceAuto = 7, kSourceManual = 4;

// The empty block 60004 DevModeChanged adds.
inline constexpr WORD kTabBlockVersion = 346;

// The shortcut of the restore-defaults button, process-wide (every
// Publishing page of the process shares it).
struct HotKeyLetters {
  INT nHotKeyId = 0;
  UINT nVirtualKey = 0;
  char chUpper = 0;
  char chLower = 0;
};
HotKeyLetters& ProcessHotKeyLetters();

// The seven values of the poster block the page saves and restores.
struct SavedPoster {
  DWORD bOverlap = 0, bCropMarks = 0, bAssemblyMarks = 0, dwTiling = kPosterNoTiling;
  WORD wPrintFormat = 0;
  DWORD dwOverlap = 0, dwTileCount = 1;
};

// One of the five sections (for the pictures and their procedures).
enum class Section : INT { kCover = 0, kInsert = 1, kChapter = 2, kTab = 3, kOhp = 4 };

// A list entry's kind.
inline constexpr INT kByMedia = 0, kBySource = 1;

// Tabs per set of a tab kind (block +144 for the custom kind 1 and kinds not
// in the table).
INT TabsPerSet(LONG nKind, SHORT sCustomCount);

// Ascending bubble sort of the keys, carrying the values; equal keys keep
// their order.
void SortByKey(INT* pKeys, INT* pValues, INT nCount);

}  // namespace publishing

class CControlSetPublishing2 : public CAPIMainControlSet {
 public:
  CControlSetPublishing2();
  ~CControlSetPublishing2() override;

  // ---- The control-set operations -------------------------------------------
  void GetSize(SIZE* pSize) override;
  bool Show(HWND hParent) override;
  bool Activate(UINT nReason) override;
  bool DeActivate(UINT nReason) override;
  bool IsChanged() override { return m_bInitialized; }
  bool CanApply() override { return true; }
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  void OnCollectionNotify(DWORD) override {}
  CTreeList* GetSettingNodes() override;

  // ---- Page set-up and texts ----------------------------------------------
  UINT GetTemplateId() override;
  bool InitPage();
  void LoadPageStrings();
  void SetHotKeyLetters();

  // ---- Sheet --------------------------------------------------------------
  bool OnSheetCommand(HWND hSheet, WPARAM wParam, HWND hControl);
  void OnSheetMove(HWND hSheet, WPARAM wParam, LPARAM lParam);
  static LRESULT PublishingSheetProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // ---- Commands (publishing_commands.cpp) -----------------------------------
  bool OnCommand(WPARAM wParam, LPARAM lParam);
  void OnHotKey(WPARAM wParam, LPARAM lParam);
  void DisablePublishing();
  void DisablePublishingControls();
  void ToggleCover();
  void ToggleInsert();
  void ToggleOhp();
  void ToggleTab();
  void ToggleChapter();

  // ---- Pictures --------------------------------------------------------------
  void DrawPictureButtons();
  void SubclassPictures();
  // The picture of a section as the last paint chose it.
  UINT PictureShown(publishing::Section section) const { return m_nPictureShown[static_cast<INT>(section)]; }

  // ---- Source lists (publishing_sources.cpp) ---------------------------------
  bool LoadSourceTables();
  bool LoadMediaTypeTable();
  bool LoadOutputBinTable();
  void FillSourceList(INT nListId);
  void SelectSourceListItem(INT nListId);
  bool IsMediaTwoSided(WORD wMedia);
  void LoadCoverSettings();
  void LoadInsertSettings();
  void LoadOhpSettings();
  void ResetSourceSelection(INT nListId);
  bool IsFrontCoverUnprintable() const;
  bool IsBackCoverUnprintable() const;
  bool LockUnprintableMediaOptions(INT nSection);
  void ResetOutputBinForMedia(INT nSection);
  WORD AutoMediaCode();

  // ---- Sections (publishing_sections.cpp) ------------------------------------
  bool IsPublishingAvailable();
  void UpdateSectionStates();
  void EnableCoverSection();
  void EnableCoverControls();
  void DisableCoverControls();
  void CoverSectionOff();
  void EnableFrontFaces();
  void EnableBackFaces();
  void DisableFrontFaces();
  void DisableBackFaces();
  void LockCoverSecondSides();
  void EnableInsertSection();
  void EnableInsertControls();
  void DisableInsertControls();
  void InsertSectionOff();
  void DisableInsertPrintBack();
  void EnableOhpSection();
  void EnableOhpControls();
  void DisableOhpControls();
  void OhpSectionOff();
  void HideOhpSection();

  // ---- Page lists and chapters ------------------------------------------------
  INT ParseInsertPages();
  INT ParseChapterPages();
  bool ValidateInsertPages();
  bool ValidateChapterPages();
  void FormatInsertPagesFromDevMode();
  void FormatInsertPages();
  void FormatChapterPages();
  void FormatChapterPagesFromDevMode();
  void LoadChapterSettings();
  void EnableChapterSection();
  void EnableChapterControls();
  void DisableChapterControls();
  void ChapterSectionOff();
  void HideChapterSection();
  void MoveChapterControlsUp();

  // ---- Index tabs (publishing_tabs.cpp) ------------------------------------
  void CreateTabPrint();
  void FillTabKindList();
  void SelectTabKind();
  void OnTabKindChanged();
  bool OnTabSettings();
  // Opens an index-tab dialog by name over the page, as the page opens it:
  // "index-tab" (the tab settings button), "custom-tab-media" (the custom
  // kind of the tab kind list) and "tab-text" (the tab settings dialog's
  // Tab Text button, on a copy of the page's tab data that the page drops).
  // Tab printing is turned on first as a person would. 1 when the dialog
  // was shown; 0 when the model has no index-tab printing; 2 when the page's
  // settings keep tab printing off; -1 for another name.
  INT OpenIndexTabDialog(const char* pszName);
  void ResetTabData();
  void NumberTabs();
  void EnableTabControls();
  void EnableTabSection();
  void DisableTabControls();
  void TabSectionOff();
  void HideTabSection();
  CTabPrint* TabPrint() const { return m_pTabPrint; }

  // ---- Defaults and panel rows (publishing_defaults.cpp) ----------------------
  bool IsPublishingDefault();
  void OnRestoreDefaults();
  bool RestoreDefaults();
  INT UpdatePanelRow(INT nCtrlId);

  // ---- What tests read ------------------------------------------------------
  bool IsEditable() const { return m_bEditable; }
  bool DiffersFromDefault() const { return m_bDiffersFromDefault; }
  bool SectionOff(publishing::Section s) const;
  const char* InsertPagesText() const { return m_szInsertPages; }
  const char* ChapterPagesText() const { return m_szChapterPages; }
  const INT* InsertPageNumbers() const { return m_nInsertPages; }
  const INT* ChapterPageNumbers() const { return m_nChapterPages; }
  LONG TabKind() const { return m_nTabKind; }
  WORD CoverSel() const { return m_wCoverSel; }
  INT CoverBySource() const { return m_bCoverBySource; }
  WORD InsertSel() const { return m_wInsertSel; }
  INT InsertBySource() const { return m_bInsertBySource; }
  WORD LanguageForTemplate() const { return m_wLanguage; }
  bool HasTransparencyMedia() const { return m_bHasTransparencyMedia; }
  RECT CoverRect() const { return m_rcCover; }
  RECT OhpRect() const { return m_rcOhp; }
  bool HotKeyRegistered() const { return m_bHotKeyRegistered; }

 protected:
  INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnDestroyPage(HWND hWnd) override;

 private:
  friend struct PublishingPictures;

  bool FetchRecords(CApiPrinterData* pPrinterData);
  // Shorthands on the page window (nothing without one).
  void Enable(INT id);
  void Disable(INT id);
  void Hide(INT id);
  void Check(INT id, bool bOn);
  bool Booklet() const;
  bool Duplex() const;
  bool DuplexForcedOff() const;
  bool NupLocked() const;
  bool TransparencyJob() const;
  bool MediaSelection() const;
  bool FinishingExcludesTabs() const;
  bool PublishingLocked() const;
  bool NupFree() const;
  bool NewerFamily();
  bool IndexTabsShown() const;
  bool ChaptersShown() const;
  void MarkChanged();
  void RefreshProfile();
  void Repaint();
  void FocusTo(INT id);
  void PublishingReset();
  void PosterOff();
  void PosterRestore();
  void SavePoster();
  void ShowPageListMessage(UINT nTextId);
  void RegisterRestoreHotKey(bool bOn);
  PosterBlock* Poster();
  PDMAIN* FetchDefaultMain();
  void OnPageListEdit(INT nCtrlId);
  void OnSourceList(INT nListId);
  void OnCoverRadio(INT nCtrlId);
  void WriteBackState();
  bool TabCollides(const TabEntry& entry) const;
  void RestoreDuplexFromDefault(const PDMAIN& def);

  // Records of the printer data.
  CApiPrinterData* m_pPrinterData = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  PDMAIN* m_pdMain = nullptr;
  PDMAIN* m_pdDefault = nullptr;
  PosterBlock* m_pPosterData = nullptr;
  publishing::SavedPoster m_savedPoster;
  WORD m_wSavedPagesPerSheet = 1;
  WORD m_wLanguage = 9;

  bool m_bEditable = false;
  bool m_bDefaultButton = false;
  bool m_bInitialized = false;
  bool m_bDiffersFromDefault = false;
  bool m_bResetSelections = false;
  bool m_bHotKeyRegistered = false;
  SIZE m_size{0, 0};

  // Source, media and output-bin tables (the common data's).
  INT m_nPaperSources = 0;
  CommonRecordEntry* m_pPaperSources = nullptr;
  INT m_nMediaTypes = 0;
  CommonMediaTypeEntry* m_pMediaTypes = nullptr;
  bool m_bHasMediaTypes = false;
  BinReassignEntry* m_pBinReassign = nullptr;
  INT m_nBinReassign = 0;
  INT m_nOutputBins = 0;
  CommonRecordEntry* m_pOutputBins = nullptr;
  // Per list (1128, 61421, 1337, 1405): media and source entry counts.
  INT m_nMediaItems[4] = {0, 0, 0, 0};
  INT m_nSourceItems[4] = {0, 0, 0, 0};
  bool m_bListsFilled = false;

  RECT m_rcCover{}, m_rcInsert{}, m_rcOhp{}, m_rcTab{}, m_rcChapter{};
  bool m_bCoverOff = false, m_bInsertOff = false, m_bOhpOff = false, m_bTabOff = false, m_bChapterOff = false;

  WORD m_wCoverSel = 0;
  INT m_bCoverBySource = 0;
  WORD m_wBackCoverSel = 0;
  INT m_bBackCoverBySource = 0;
  WORD m_wInsertSel = 0;
  INT m_bInsertBySource = 0;
  WORD m_wOhpSel = 0;
  INT m_bOhpBySource = 0;

  bool m_bCover = false;
  bool m_bFrontCoverOnly = false, m_bFrontBackCover = false;
  bool m_bSavedFrontCoverOnly = false, m_bSavedFrontBackCover = false;
  bool m_bPrintFrontOutside = false, m_bPrintFrontInside = false, m_bPrintBackOutside = false,
       m_bPrintBackInside = false;
  bool m_bSavedFrontOutside = false, m_bSavedFrontInside = false, m_bSavedBackOutside = false,
       m_bSavedBackInside = false;
  bool m_bInsert = false, m_bInsertPrintFront = false, m_bInsertPrintBack = false;
  bool m_bSavedInsertPrintFront = false, m_bSavedInsertPrintBack = false;
  char m_szInsertPages[510] = {};
  INT m_nInsertPages[50] = {};
  bool m_bTabInsert = false;
  LONG m_nTabKind = 2, m_nTabKindSaved = 2;
  // The tab-kind list's window and the entries (text, item data) last put
  // in it: a list that still holds them is not emptied and filled again
  // with the same ones.
  HWND m_hFilledKindList = nullptr;
  std::vector<std::pair<std::u16string, LPARAM>> m_filledKinds;
  CTabPrint* m_pTabPrint = nullptr;
  bool m_bOhpInsert = false, m_bOhpPrint = false, m_bSavedOhpPrint = false;
  bool m_bHasTransparencyMedia = false;
  bool m_bChapter = false;
  char m_szChapterPages[510] = {};
  INT m_nChapterPages[100] = {};
  bool m_bPainted = false;
  bool m_bDevModeSeen = false;
  WNDPROC m_pfnPrevSheetProc = nullptr;
  CTreeList* m_pSettingTree = nullptr;
  TreeListNode* m_pSettingRoot = nullptr;
  HWND m_hPictures[5] = {};
  bool m_bTracking = false;
  bool m_bPictureEnabled[5] = {true, true, true, true, true};
  UINT m_nPictureShown[5] = {};
};
