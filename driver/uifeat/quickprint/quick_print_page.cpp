// The Quick Print page's first-time construction: the template by language,
// the sheet's panel, the GUI description and its tiles, the buttons and the
// lock button; and the services the page keeps until the profile list and
// the defaults comparison come (the page then works as without a profile
// module and with settings equal to the defaults).
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl_listview.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"
#include "colour/color_adj_list.h"
#include "colour/color_list_store.h"
#include "quickprint/quick_print_tab.h"
#include "uifeat/edit_quick_print_dlg.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace {

// Flag words in this code are tested by bit number, counted from 0: Bit(14) is 0x4000. n must stay
// within 0 to 31, since shifting a 32-bit value further is undefined.
inline DWORD Bit(int n) { return 1u << n; }

// Reads a T at a byte offset through memcpy, so the offset need not be aligned for T. T must be
// trivially copyable, and offset plus sizeof(T) has to lie within the block.
template <typename T>
T At(const void* base, size_t offset) {
  T v{};
  std::memcpy(&v, static_cast<const BYTE*>(base) + offset, sizeof(T));
  return v;
}

constexpr UINT kRelayoutTemplate = 11138;

bool InList(BYTE v, std::initializer_list<BYTE> list) {
  for (BYTE x : list)
    if (x == v) return true;
  return false;
}

// The rectangle of a control in the page's client coordinates.
bool ItemRect(HWND hPage, INT nId, RECT* pRect) {
  // The false return covers both a control the template lacks and a failed GetWindowRect; callers
  // then skip their move. MapWindowPoints takes the RECT as two points, hence the count of 2.
  HWND h = GetDlgItem(hPage, nId);
  if (!h || !GetWindowRect(h, pRect)) return false;
  MapWindowPoints(nullptr, hPage, reinterpret_cast<POINT*>(pRect), 2);
  return true;
}

}  // namespace

// ---- Template -----------------------------------------------------------------

UINT CControlSetQuickPrint::ChooseTemplate() {
  // Language codes are compared by the low byte of the language id, so 0x0411 counts as 17.
  // Without printer data the language falls back to 9 and there is no setup block to override it.
  CApiPrinterData* pd = GetPrinterData();
  m_pPrinterSetup = pd ? pd->GetPrinterSetup() : nullptr;
  m_wLanguage = pd ? pd->GetLanguageId() : 9;
  const BYTE lang = static_cast<BYTE>(m_wLanguage & 0xFF);
  if (m_pPrinterSetup) {
    // For the listed languages the user's override is switched off in the setup block itself, so
    // ShrinkProfileArea later sees it as off too. For the others an active override replaces
    // m_wLanguage, and the switch below then picks the template by the new value, not by lang.
    if (InList(lang, {17, 18, 192, 193, 30, 42, 25, 8, 1, 13}))
      m_pPrinterSetup->bUserSetChange = 0;
    else if (m_pPrinterSetup->bUserSetChange)
      m_wLanguage = LOWORD(m_pPrinterSetup->dwUserLangID);
  }
  m_bRtlLayout = 0;
  const bool bVista = IsWinVistaOrLater();
  const bool bWin10 = IsWin10OrLater();
  UINT id = 0;
  switch (m_wLanguage & 0xFF) {
    case 1: case 13: case 41:
      id = kQpTemplateRtl;
      m_bRtlLayout = 1;
      break;
    case 17: id = kQpTemplateJapanese; break;
    case 18: id = bWin10 ? kQpTemplateWide : kQpTemplateKorean; break;
    case 192: id = kQpTemplateSimpChinese; break;
    case 193: id = bWin10 ? kQpTemplateWide : kQpTemplateTradChinese; break;
    case 6: id = kQpTemplateClassic; break;
    default:
      // From Vista on, each language without a case of its own gets the Vista template;
      // IsVistaLayoutLanguage decides between wide and classic on older systems only.
      id = bVista ? kQpTemplateVista : (IsVistaLayoutLanguage() ? kQpTemplateWide : kQpTemplateClassic);
      break;
  }
  // A non-zero m_nTemplate tells InitPage that the template and language are already chosen, so it
  // does not call this again.
  m_nTemplate = id;
  return id;
}

// ---- Trays, device and tiles ----------------------------------------------------------

void CControlSetQuickPrint::PrepareTrays() {
  // Has to run before BuildTiles: DeviceForItems passes the staple and punch flags set here on to
  // the tiles. The family test is inclusive, so 3, 4 and 5 set the flag and 2 or 6 do not.
  m_bModelFamily3to5 = 0;
  if (m_pModelHeader) {
    const WORD family = At<WORD>(m_pModelHeader, offsetof(MDModelHeaderRecord, wStapleType));
    m_bModelFamily3to5 = (family >= 3 && family <= 5) ? 1 : 0;
  }
  LoadOutputTrayTable();
  LoadFinisherTable();
  m_bStapleAvailable = AnyInstalledTrayStaples() ? 1 : 0;
  m_bPunchAvailable = AnyInstalledTrayPunches() ? 1 : 0;
  // Tray 0 means no tray is chosen, and a missing settings block is treated the same way;
  // ChooseFinishingTrays then makes the choice.
  m_wOutputTray = m_pdMain ? m_pdMain->wOutputBin : 0;
  if (m_wOutputTray == 0) ChooseFinishingTrays(0);
}

QuickPrintDevice CControlSetQuickPrint::DeviceForItems() {
  // Starts from what the printer data says and adds the page's own findings. The two
  // installed-tray answers come from the flags PrepareTrays cached, while the other two are asked
  // for again on each call.
  QuickPrintDevice d = QuickPrintDevice::FromPrinterData(GetPrinterData());
  d.bAnyTrayStaples = AnyTrayStaples();
  d.bPunchModel = IsPunchModel();
  d.bInstalledTrayStaples = m_bStapleAvailable != 0;
  d.bInstalledTrayPunches = m_bPunchAvailable != 0;
  return d;
}

HRESULT CControlSetQuickPrint::LoadDescription() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return E_FAIL;
  return m_items.Build(XmlGuiSource::FromPrinterData(pd, m_wLanguage));
}

void CControlSetQuickPrint::BuildTiles(bool bWithWindows) {
  CApiPrinterData* pd = GetPrinterData();
  // The items are bound on each call, because page window, settings and device may differ from the
  // last one, but the description is built only while there is no loader. Binding comes first so
  // that the description is read into items that already know their language and device.
  m_items.Bind(GetPageWindow(), GetResourceInstance(), pd, GetMainBlock(), m_wLanguage, DeviceForItems());
  // The first build loads the description, reads and orders the tiles.
  if (!m_items.Loader()) LoadDescription();
  // Without windows the call stops after the description, which is enough to ask which tiles are
  // shown. With them the order counts: windows are created, labels fitted, and only then are the
  // tiles laid out and refreshed.
  if (!bWithWindows || !GetPageWindow()) return;
  m_items.CreateItemWindows(&m_items.Items());
  FitLabels();
  LayoutItems();
  RefreshItems();
}

void CControlSetQuickPrint::GetShownTiles(BYTE* pShown, BOOL* pbNone) const {
  // Either pointer may be null when the caller wants just the other answer.
  if (pShown) m_items.GetShownItems(pShown, kSlots);
  if (pbNone) *pbNone = m_items.NoItemShown();
}

bool CControlSetQuickPrint::HasSavedOrder() const {
  // One real id is enough: entries 0, -1, 0 give false, and 0, -1, 12 give true. No settings block
  // counts as no saved order.
  PDMAIN* m = GetMainBlock();
  if (!m) return false;
  // 0 and -1 are empty entries, as the arrangement reads them.
  for (SHORT id : m->QuickPrintControlIds)
    if (id != -1 && id != 0) return true;
  return false;
}

// ---- First-time construction ------------------------------------------------------------

bool CControlSetQuickPrint::InitPage() {
  // A second call must not reach the steps below: several of them move or resize controls by an
  // offset from where they stand, and would shift them again.
  if (m_bInitialized) return true;
  HWND hPage = GetPageWindow();
  // 1.
  if (!FetchSettings(GetPrinterData()) || !GetPrinterCommonData() || !hPage) return false;
  // These pointers are used below without a null test, so the FetchSettings check above has to
  // come first.
  PDMAIN* m = m_pdMain;
  PRINTER_SETUP* s = m_pPrinterSetup;
  DEVMODEW* dm = m_pDevMode;
  CApiPrinterData* pd = m_pPrinterData;
  if (!m_nTemplate) ChooseTemplate();
  // A source above 9999 carries a media type: 10258 becomes media type 258 with source 7, which is
  // DMBIN_AUTO. Once converted the source is 7, so running this again changes nothing.
  if (dm->dmDefaultSource > 9999) {
    dm->dmMediaType = static_cast<DWORD>(dm->dmDefaultSource - 10000);
    dm->dmDefaultSource = 7;
  }
  // 2. Duplex kept on by the lock or the print policy.
  const DWORD admin = s->sAdminFlags.dwFlags;
  // Bit 0 of the duplex flags together with either restriction keeps duplex on. If that bit is
  // clear while both restrictions are set, neither branch runs and bKeepDuplex holds its stored
  // value; in the remaining cases it is cleared.
  if ((m->Duplex.wFlags & Bit(0)) && ((admin & Bit(14)) || (m->Vqpm.dwPolicyFlags & Bit(6))))
    m->bKeepDuplex = 1;
  else if (!(admin & Bit(14)) || !(m->Vqpm.dwPolicyFlags & Bit(6)))
    m->bKeepDuplex = 0;
  if (admin & Bit(15)) m->bColorLockReleased = 0;
  // 3.
  m_bTrackDefaults = 0;
  // Bit 15 set means 32768 or more, which would be negative in the signed dmCopies. Such a count
  // is replaced by 1 in both places so that the two agree.
  if (m->wCopies & Bit(15)) {
    m->wCopies = 1;
    dm->dmCopies = 1;
  }
  // 4.
  DWORD hide = 0, cb = sizeof(hide);
  // The registry value wins over the administrator flag, but only if it is exactly four bytes
  // long; a missing value or one of another size falls back to bit 25.
  if (pd->GetPrinterRegData("ZvHideLowerPanel", &hide, &cb) && cb == sizeof(hide))
    m_bHideLowerPanel = hide ? 1 : 0;
  else
    m_bHideLowerPanel = (admin & Bit(25)) ? 1 : 0;
  // 5, 6. The sheet's panel: the one another tab made, else a new one.
  CPanelDlg* pPanel = GetPanel(true);
  // Leaves before m_bInitialized is set, so a later call can try the whole construction again.
  if (!pPanel) return false;
  // 7.
  if (CApiUIManager* pManager = GetSheetManager()) {
    DeactivateIfCurrent(reinterpret_cast<INT_PTR>(pManager->GetActivePageWindow()));
    if (HWND hSheet = pManager->GetSheetWindow()) NameTabOnSheet(hSheet);
  }
  // 8. Colour.
  m_bColorSelectable =
      Header().Has(model_header::kColorDevice) && !(Header().Has(model_header::kColourLockOption) && (s->dwOptionFlags & Bit(10))) ? 1 : 0;
  // The colour mode sits in the low three bits of wColorMode. Mode 4 on a model without that
  // capability goes back to 0 with the upper bits kept, so 0x0C becomes 0x08, and bit 30 of
  // dwFlags is dropped along with it.
  if (!Header().Has(model_header::kAutoColorAndGrays) && (m->Color.wColorMode & 7) == 4) {
    m->Color.wColorMode = static_cast<WORD>(m->Color.wColorMode & ~7u);
    m->dwFlags &= ~Bit(30);
  }
  // 9.
  LoadButtonTexts(hPage);
  // 10.
  m_bSheetState = SheetState() ? 1 : 0;
  // PlaceRestoreButton reads this flag: with sheet state on, it is what lets the button be enabled
  // once the settings differ from the defaults.
  m_bTrackDefaultsAlways = (m_bSheetState || HasWritePermission()) ? 1 : 0;
  m_bInitialized = 1;
  // 11. The buttons' procedures.
  auto subclass = [hPage, this](INT id, WNDPROC proc, WNDPROC* pSaved) {
    HWND h = GetDlgItem(hPage, id);
    // A saved procedure means the button is already subclassed. Swapping again would save the
    // page's own procedure as the previous one and lose the original.
    if (!h || *pSaved) return;
    // The page pointer goes in before the procedure is switched, so the new procedure does not run
    // on a window that lacks it.
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    *pSaved = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
  };
  subclass(kQpApplyProfile, &CControlSetQuickPrint::ApplyButtonProc, &m_pfnApplyProc);
  // Without sheet state PlaceRestoreButton hides and disables this button, so it keeps its own
  // procedure.
  if (m_bSheetState) subclass(kQpRestoreDefaults, &CControlSetQuickPrint::RestoreButtonProc, &m_pfnRestoreProc);
  subclass(kQpCustomise, &CControlSetQuickPrint::CustomiseButtonProc, &m_pfnCustomiseProc);
  // 12.
  if (pd->IsMediumDpiScreen()) ShrinkProfileArea();
  // 13. Trays.
  PrepareTrays();
  // 14.
  ApplyRedStamp();
  // 15, 16. The description and its tiles, their pictures fitted to the
  // language's labels.
  BuildTiles(true);
  // Comes after BuildTiles, since it resizes windows that CreateItemWindows has to have made
  // first.
  AdjustPicturesForLanguage();
  // 17-19. The profile module and the customise button.
  const bool bProfileModule = pd->IsModuleInstalled(ProfileModuleName(pd));
  PlaceCustomiseButton(bProfileModule);
  // 20. The per-PDL option records.
  ModelDataRecord** ppRecords = nullptr;
  INT nRecords = 0;
  if (!GetOptionRecords(&ppRecords, &nRecords)) return false;
  // 21. Colour forced to black and white.
  const bool bColourLock = (admin & Bit(7)) != 0;
  // Two steps: the first call reacts to the print policy or to an unreleased colour lock on a
  // setting not yet mono. The assignment after it then writes mode 2 itself and also covers the
  // setup's colour lock option. It replaces just the low three bits, so 0x0C becomes 0x0A.
  if ((m->Vqpm.dwPolicyFlags & Bit(1)) || (bColourLock && (m->Color.wColorMode & 7) != 2 && !m->bColorLockReleased))
    ForceMonoForRestriction();
  if ((Header().Has(model_header::kColourLockOption) && (s->dwOptionFlags & Bit(10))) || (m->Vqpm.dwPolicyFlags & Bit(1)) ||
      (m_bColorSelectable && bColourLock && !m->bColorLockReleased))
    m->Color.wColorMode = static_cast<WORD>((m->Color.wColorMode & ~7u) | 2);
  // 22.
  ApplyConstraints();
  // Needed by OffsetProfileArea and IsLockButtonNeeded further down; read later, both would decide
  // as if no password were set.
  m_bIdtPasswordSet = HasStoredPassword("IDTPassword") ? 1 : 0;
  if (admin & Bit(18)) ApplyImagingDefaults();
  // 23, 24. The profile list (hidden until the profile module's store is
  // ready; the stored default DEVMODE is checked on the way).
  m_bProfilesOff = (!HasWritePermission() || !bProfileModule || s->bPdlId == 4) ? 1 : 0;
  m_hProfileList = GetDlgItem(hPage, kQpProfileList);
  // The controls are disabled as well as hidden, because a dialog can still act on the access key
  // of a hidden control that is enabled.
  for (INT id : {kQpProfileGroup, kQpProfileLabel, kQpProfileList, kQpApplyProfile}) {
    DisableDlgItem(hPage, id);
    HideDlgItem(hPage, id);
  }
  if (!m_bProfilesOff && OpenProfileLink()) ShowProfileList();
  // The check may have made the DEVMODE again.
  m = m_pdMain;
  dm = m_pDevMode;
  if (!m || !dm) return false;
  // 26.
  m_bProfileListReady = 1;
  // 27.
  if (pd->IsThisClient() && !m->bProfilesPerUser) DisableDlgItem(hPage, kQpEditProfile);
  // The lean print check box stays only on a colour model without the quality record capability.
  if (Header().Has(model_header::kQualityRecordLift) || !Header().Has(model_header::kColorDevice)) {
    HideDlgItem(hPage, kQpLeanPrintCheck);
    DisableDlgItem(hPage, kQpLeanPrintCheck);
  }
  // 28. Duplex.
  m_bDuplexInstalled = (s->dwOptionFlags & Bit(0)) ? 1 : 0;
  m_bDuplexStandard = Header().Has(model_header::kDuplexStandard) ? 1 : 0;
  m_bDuplexOptional = Header().Has(model_header::kDuplexUnit) ? 1 : 0;
  // Bit 3 of the duplex flags repeats the availability answer in the settings, where code holding
  // just the settings block can read it.
  if (IsDuplexAvailable()) m->Duplex.wFlags |= Bit(3); else m->Duplex.wFlags &= ~Bit(3);
  // 29.
  PlaceNupInDuplexPlace();
  // 30, 31.
  PlaceRestoreButton();
  // Follows PlaceRestoreButton on purpose: when no tile is shown, it hides the restore button
  // which that call may just have shown. It also measures from that button's position.
  OffsetProfileArea();
  // 32. The tiles placed again; the resource module's own layout pass.
  LayoutItems();
  ReLayOutControls(hPage, kRelayoutTemplate);
  // 33, 34. The lock button.
  PlaceLockButton();
  LayoutItems();
  // PlaceLockButton stores the handle even when it hides the button, so the text fit and font are
  // prepared for a button that may be shown later. The handle is null only if the template has no
  // such control.
  if (m_hLockButton) {
    AdjustControlForLanguage(hPage, kQpLockButton);
    CreateTabFont(hPage);
  }
  return true;
}

// nPageValue is a window handle carried as an integer and is only compared with the active page.
// True comes back only when DeActivate was really called and returned zero; a generic model, a
// missing panel or manager, or a page not yet constructed gives false.
bool CControlSetQuickPrint::DeactivateIfCurrent(INT_PTR nPageValue) {
  CPanelDlg* pPanel = Panel();
  CApiUIManager* pManager = GetSheetManager();
  if (!pPanel || !pManager || IsGenericModel()) return false;
  if (nPageValue != reinterpret_cast<INT_PTR>(pManager->GetActivePageWindow())) return false;
  if (!m_bInitialized) return false;
  return !DeActivate(0);
}

bool CControlSetQuickPrint::CreateSheetPanel() { return GetPanel(true) != nullptr; }

void CControlSetQuickPrint::LoadButtonTexts(HWND hWnd) {
  // Pairs of control id and string id. The count is taken from the array, so a new button text
  // needs only a new row.
  static const TabTextEntry kTexts[] = {
      {kQpCustomise, 5930}, {kQpRestoreDefaults, 5903}, {kQpEditProfile, 5901},
      {kQpProfileLabel, 5900}, {kQpApplyProfile, 919},
  };
  LoadDlgStrings(hWnd, kTexts, static_cast<INT>(std::size(kTexts)));
}

void CControlSetQuickPrint::ApplyRedStamp() {
  CApiPrinterData* pd = GetPrinterData();
  PDMAIN* m = GetMainBlock();
  if (!pd || !m) return;
  DWORD v = 0, cb = sizeof(v);
  // The stored setting changes only if the registry value exists and the model prints colour;
  // otherwise bRedStamp keeps what it had. Any non-zero value becomes 1.
  if (pd->GetPrinterRegData("RedStampEnabled", &v, &cb) && Header().Has(model_header::kColorDevice)) m->bRedStamp = v ? 1 : 0;
  // Colour table 15 is allowed only with the red stamp on and is replaced by 30 otherwise. This
  // has to follow the registry read, which may just have switched the stamp.
  if (m->wColorTableId == 15 && !m->bRedStamp) m->wColorTableId = 30;
}

void CControlSetQuickPrint::PlaceCustomiseButton(bool bProfileModule) {
  HWND hPage = GetPageWindow();
  if (!hPage || !m_pPrinterSetup) return;
  const bool bSaved = HasSavedOrder();
  // Sheet state alone hides the button. Administrator bit 13 does so only if there is a profile
  // module or a saved order, so without both the user can still choose the tiles. The label stays
  // in place when a saved order exists.
  if (m_bSheetState || ((m_pPrinterSetup->sAdminFlags.dwFlags & Bit(13)) && (bProfileModule || bSaved))) {
    HideDlgItem(hPage, kQpCustomise);
    DisableDlgItem(hPage, kQpCustomise);
    if (!bSaved) {
      HideDlgItem(hPage, kQpCustomiseLabel);
      DisableDlgItem(hPage, kQpCustomiseLabel);
    }
  } else {
    for (INT id : {kQpCustomise, kQpCustomiseLabel}) {
      ShowDlgItem(hPage, id);
      EnableDlgItem(hPage, id);
    }
  }
}

void CControlSetQuickPrint::PlaceNupInDuplexPlace() {
  HWND hPage = GetPageWindow();
  if (!hPage) return;
  if (Header().IsDuplexCapable() || Header().Has(model_header::kManualDuplexModel)) return;
  // A model without any duplex: pages per sheet takes the duplex tile's
  // place.
  if (!GetDlgItem(hPage, kQpTileIds[kQpDuplex])) return;
  // Tile, label and dots are moved as a set, each aligned to its duplex counterpart. The duplex
  // controls are hidden after the refresh, so they end up hidden even if the refresh shows them.
  AlignControlLeft(kQpTileIds[kQpNup], kQpTileIds[kQpDuplex]);
  AlignControlLeft(kQpLabelIds[kQpNup], kQpLabelIds[kQpDuplex]);
  AlignControlLeft(kQpDotsIds[kQpNup], kQpDotsIds[kQpDuplex]);
  m_items.RefreshItems(&m_items.Items());
  for (INT id : {kQpTileIds[kQpDuplex], kQpLabelIds[kQpDuplex]}) {
    DisableDlgItem(hPage, id);
    HideDlgItem(hPage, id);
  }
  HideDlgItem(hPage, kQpDotsIds[kQpDuplex]);
}

void CControlSetQuickPrint::PlaceRestoreButton() {
  HWND hPage = GetPageWindow();
  if (!hPage) return;
  if (m_bSheetState) {
    ShowDlgItem(hPage, kQpRestoreDefaults);
    // Equal settings leave nothing to restore, so the button is shown but disabled. Changed
    // settings enable it only while one of the tracking flags is set; InitPage sets
    // m_bTrackDefaultsAlways whenever sheet state is on.
    if (IsSameAsDefaults()) {
      DisableDlgItem(hPage, kQpRestoreDefaults);
      m_bChangedFromDefault = 0;
    } else if (m_bTrackDefaults || m_bTrackDefaultsAlways) {
      EnableDlgItem(hPage, kQpRestoreDefaults);
      m_bChangedFromDefault = 1;
    }
    return;
  }
  m_bChangedFromDefault = 0;
  HideDlgItem(hPage, kQpRestoreDefaults);
  DisableDlgItem(hPage, kQpRestoreDefaults);
  // A hidden window still has a rectangle, so the customise button can take the left edge of the
  // restore button: with left edges at 200 and 120 it moves by 80. Repeating the call then gives a
  // distance of 0.
  RECT rRestore{}, rCustomise{};
  if (ItemRect(hPage, kQpRestoreDefaults, &rRestore) && ItemRect(hPage, kQpCustomise, &rCustomise))
    MoveDlgItem(hPage, kQpCustomise, rRestore.left - rCustomise.left, 0);
}

void CControlSetQuickPrint::OffsetProfileArea() {
  HWND hPage = GetPageWindow();
  if (!hPage || !m_pPrinterSetup) return;
  const bool bLocked13 = (m_pPrinterSetup->sAdminFlags.dwFlags & Bit(13)) != 0;
  const bool bNone = m_items.NoItemShown() != FALSE;
  INT offset = 0;
  if ((m_bSheetState || bLocked13) && bNone) {
    // MapDialogRect turns 9 vertical dialog units into pixels for the page's font, and only top is
    // used. With a base unit height of 16 that is 9 * 16 / 8 = 18, so a label at 218 gives an
    // offset of -200.
    RECT nine = {0, 9, 0, 9};
    MapDialogRect(hPage, &nine);
    RECT rLabel{};
    if (ItemRect(hPage, kQpProfileLabel, &rLabel)) offset = nine.top - rLabel.top;
    HideDlgItem(hPage, kQpRestoreDefaults);
    DisableDlgItem(hPage, kQpRestoreDefaults);
    HideDlgItem(hPage, kQpProfileGroup);
  } else if (!m_bSheetState && bLocked13) {
    // Tiles are shown here but customising is locked, so the profile group moves to 7 pixels below
    // the top of the hidden restore button: tops of 300 and 340 give 300 - 340 + 7 = -33.
    RECT rRestore{}, rGroup{};
    if (ItemRect(hPage, kQpRestoreDefaults, &rRestore) && ItemRect(hPage, kQpProfileGroup, &rGroup))
      offset = rRestore.top - rGroup.top + 7;
  }
  if (!offset) return;
  const DWORD f = m_pPrinterSetup->sAdminFlags.dwFlags;
  // The four bits are the ones IsLockButtonNeeded tests. With tiles shown, a password set and one
  // of those bits on, the lock button may be needed, and the profile area stays where it is.
  if (bNone || !m_bIdtPasswordSet || !(f & (Bit(14) | Bit(7) | Bit(19) | Bit(15))))
    for (INT id : {kQpProfileGroup, kQpProfileLabel, kQpProfileList, kQpEditProfile, kQpApplyProfile})
      MoveDlgItem(hPage, id, 0, offset);
}

bool CControlSetQuickPrint::IsLockButtonNeeded() const {
  if (!m_bIdtPasswordSet || !m_pPrinterSetup) return false;
  // Zeroed first, so a slot that GetShownItems does not fill counts as not shown.
  BYTE shown[kSlots] = {};
  m_items.GetShownItems(shown, kSlots);
  const DWORD f = m_pPrinterSetup->sAdminFlags.dwFlags;
  const bool bColourModel = Header().Has(model_header::kColorDevice);
  // Each lock counts only together with the tile it locks: bit 14 with duplex, bit 7 with quality,
  // bit 19 with lean print, bit 15 with pages per sheet. The quality lock also needs sheet state.
  // The cast is there because IsColorModeOptionAvailable is not a const method.
  return ((f & Bit(14)) && Header().Has(model_header::kDuplexUnit) && shown[kQpDuplex]) ||
         ((f & Bit(7)) && bColourModel && shown[kQpQuality] && m_bSheetState) ||
         ((f & Bit(19)) && const_cast<CControlSetQuickPrint*>(this)->IsColorModeOptionAvailable() &&
          shown[kQpLeanPrint]) ||
         ((f & Bit(15)) && shown[kQpNup]);
}

void CControlSetQuickPrint::PlaceLockButton() {
  HWND hPage = GetPageWindow();
  if (!hPage || !m_pPrinterSetup) return;
  HWND hLock = GetDlgItem(hPage, kQpLockButton);
  // Stored before the decision below, so OnQuickPrintEdited can later show or hide the button
  // without looking it up.
  m_hLockButton = hLock;
  if (!hLock) return;
  if (!IsLockButtonNeeded() || m_items.NoItemShown()) {
    ShowWindow(hLock, SW_HIDE);
    EnableWindow(hLock, FALSE);
    m_bLockShown = 0;
  } else {
    m_bLockShown = 1;
    ShowWindow(hLock, SW_SHOW);
    EnableWindow(hLock, TRUE);
    RECT rLock{}, rRestore{};
    // The button is moved only if it reaches past the left edge of the restore button; otherwise
    // the template's position is kept.
    if (ItemRect(hPage, kQpLockButton, &rLock) && ItemRect(hPage, kQpRestoreDefaults, &rRestore) &&
        rLock.right > rRestore.left) {
      const bool b13 = (m_pPrinterSetup->sAdminFlags.dwFlags & Bit(13)) != 0;
      // A factor of 1 makes the shift zero, as the restore button is then hidden and needs no
      // room. With a restore button from 300 to 390 and factor 2, a left-to-right page moves the
      // lock by 300 - 390 - 10 = -100. A right-to-left page moves it by 2 * 90 = 180 in sheet
      // state, and by 180 - 40 = 140 without sheet state or bit 13.
      const INT factor = (!m_bSheetState && b13) ? 1 : 2;
      const INT width = rRestore.right - rRestore.left;
      const BYTE lang = static_cast<BYTE>(m_wLanguage & 0xFF);
      INT dx = 0;
      if (lang == 192 || !IsRightToLeftUi())
        dx = (factor - 1) * (rRestore.left - rRestore.right - 10);
      else if (m_bSheetState)
        dx = (factor - 1) * 2 * width;
      else if (b13)
        dx = 0;
      else
        dx = (factor - 1) * 2 * width - 40;
      if (dx) MoveDlgItem(hPage, kQpLockButton, dx, 0);
    }
  }
  SubclassLockButton(hLock);
}

void CControlSetQuickPrint::SubclassLockButton(HWND hLock) {
  // Both PlaceLockButton and OnQuickPrintEdited call this, so a saved procedure must end it; a
  // second swap would store LockButtonProc as its own predecessor.
  if (!hLock || m_pfnLockProc) return;
  SetWindowLongPtrW(hLock, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_pfnLockProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hLock, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CControlSetQuickPrint::LockButtonProc)));
}

bool CControlSetQuickPrint::IsRightToLeftUi() const {
  // The same three codes for which ChooseTemplate sets m_bRtlLayout, here worked out from the
  // current language.
  const BYTE lang = static_cast<BYTE>(m_wLanguage & 0xFF);
  return lang == 1 || lang == 13 || lang == 41;
}

void CControlSetQuickPrint::AdjustPicturesForLanguage() {
  HWND hPage = GetPageWindow();
  CApiPrinterData* pd = GetPrinterData();
  if (!hPage) return;
  constexpr INT kOrientation = 1944, kColour = 1986, kCollate = 1008, kDuplex = 1946, kNup = 1963;
  const bool bColour = pd && ModelHeader(pd->GetModelHeader()).IsColorDevice();
  // The amounts are changes to the present size, and negative ones shrink the picture. The
  // adjustment should therefore run once for a set of tile windows, as InitPage does.
  auto grow = [hPage](INT id, INT dx, INT dy) { ResizeDlgItem(hPage, id, dx, dy); };
  // Goes through only on a colour model. Some languages use it for the collate and duplex pictures
  // too, so those then also depend on the model and not just on the language.
  auto colour = [&](INT id, INT dy) {
    if (bColour) grow(id, 0, dy);
  };
  switch (m_wLanguage & 0xFF) {
    case 5: colour(kColour, -15); break;
    case 6: colour(kColour, -15), colour(kCollate, -15); break;
    case 8:
      // The two calls add up: the orientation picture becomes 15 wider and 15 lower in height.
      grow(kOrientation, 15, 0);
      grow(kOrientation, 0, -15);
      grow(kDuplex, 0, 10);
      grow(kNup, 0, 10);
      colour(kColour, 10);
      break;
    case 10: colour(kColour, -5); break;
    case 11: grow(kDuplex, 0, 10); break;
    case 12: colour(kColour, -15); break;
    case 14:
      colour(kColour, -15);
      grow(kCollate, 0, -15);
      break;
    case 16: grow(kOrientation, 0, -15); break;
    case 19:
      grow(kOrientation, 0, -15);
      colour(kColour, -15);
      break;
    case 22:
      // Portugal only.
      if (m_wLanguage == 0x0816) colour(kColour, -15);
      break;
    case 24: colour(kColour, -15); break;
    case 25:
      colour(kColour, -5), colour(kCollate, -7), colour(kDuplex, -5);
      grow(kNup, 0, 7);
      break;
    case 0xC0:
    case 0xC1: grow(kDuplex, 0, 15); break;
    default: break;
  }
}

void CControlSetQuickPrint::ShrinkProfileArea() {
  HWND hPage = GetPageWindow();
  CApiPrinterData* pd = GetPrinterData();
  if (!hPage || !pd || !m_pPrinterSetup) return;
  // Exactly 1280 by 1024 is not large; one pixel more in either direction is.
  const bool bLarge = pd->GetScreenWidth() > 1280 || pd->GetScreenHeight() > 1024;
  // Without an override the page language decides; with one, the low byte of the override language
  // does. ChooseTemplate may have cleared the flag already for some languages.
  const bool bOverride = m_pPrinterSetup->bUserSetChange != 0;
  const BYTE over = static_cast<BYTE>(m_pPrinterSetup->dwUserLangID & 0xFF);
  const BYTE lang = static_cast<BYTE>(m_wLanguage & 0xFF);
  INT offset = 0;
  if (!bOverride) {
    if (bLarge) {
      // This shift comes before PlaceLockButton, which measures the button where it now stands.
      if (lang == 9) MoveDlgItem(hPage, kQpLockButton, m_bSheetState ? -145 : 0, 5);
      if (lang != 192 && lang != 193) offset = -22;
    } else {
      offset = -22;
    }
  } else if (bLarge) {
    // The lists differ with the screen size: override language 5 shortens the list by 42 on a
    // large screen but by 57 on a smaller one.
    if (InList(over, {3, 5, 6, 11, 20, 21, 29})) offset = -42;
    else if (InList(over, {14, 22, 24, 31})) offset = -57;
    else offset = -22;
  } else {
    if (InList(over, {3, 11, 20, 21, 29})) offset = -42;
    else if (InList(over, {5, 14, 24, 31})) offset = -57;
    else if (InList(over, {7, 9, 10, 12, 16, 19})) offset = -22;
    else if (over == 22) offset = lang == 22 ? -57 : -28;
    else offset = -45;
  }
  if (!offset) return;
  // The list gets shorter and the apply button moves up by the same amount, so the gap between
  // them stays the same.
  ResizeDlgItem(hPage, kQpProfileList, 0, offset);
  MoveDlgItem(hPage, kQpApplyProfile, 0, offset);
}

// ---- Custom sizes ------------------------------------------------------------------------

bool CControlSetQuickPrint::MakeCustomPaperHead() {
  // Only the head of the list kind in use is made, and an existing head is kept together with what
  // hangs on it. False means the allocation failed, as nothrow new returns null instead of
  // throwing.
  if (UsesWideCustomList()) {
    if (!m_pCpsHeadW) m_pCpsHeadW = new (std::nothrow) CPSNodeW();
    return m_pCpsHeadW != nullptr;
  }
  if (!m_pCpsHead) m_pCpsHead = new (std::nothrow) CPSNode();
  return m_pCpsHead != nullptr;
}

bool CControlSetQuickPrint::SelectCustomPaperSize(DWORD dwNumber) {
  PDMAIN* m = GetMainBlock();
  if (!m) return false;
  if (UsesWideCustomList()) {
    CPSNodeW* p = FindCustomPaperSizeW(dwNumber);
    if (!p) return false;
    // Only the low four bits hold the unit; the others are kept, so flags 0x31 with unit 2 become
    // 0x32. A number not in the list returned earlier, leaving the settings untouched.
    m->WideDestCustomPaper.dwFlags = (m->WideDestCustomPaper.dwFlags & ~0xFu) | (static_cast<DWORD>(p->rec.nUnit) & 0xF);
    m->WideDestCustomPaper.dwWidth = static_cast<DWORD>(p->rec.nWidth);
    m->WideDestCustomPaper.dwLength = static_cast<DWORD>(p->rec.nLength);
    std::memcpy(m->WideDestCustomPaper.wszName, p->rec.wszName,
                std::min(sizeof(m->WideDestCustomPaper.wszName), sizeof(p->rec.wszName)));
    m->WideDestCustomPaper.dwPosition = dwNumber;
    return true;
  }
  CPSNode* p = FindCustomPaperSize(dwNumber);
  if (!p) return false;
  // The narrow block keeps its unit in the low four bits of dwUnit, in the same way as dwFlags
  // above.
  m->DestCustomPaper.dwUnit = (m->DestCustomPaper.dwUnit & ~0xFu) | (static_cast<DWORD>(p->rec.nUnit) & 0xF);
  m->DestCustomPaper.dwWidth = static_cast<DWORD>(p->rec.nWidth);
  m->DestCustomPaper.dwLength = static_cast<DWORD>(p->rec.nLength);
  std::memcpy(m->DestCustomPaper.szName, p->rec.szName,
              std::min(sizeof(m->DestCustomPaper.szName), sizeof(p->rec.szName)));
  m->DestCustomPaper.nNumber = static_cast<INT>(dwNumber);
  return true;
}

// The paper-source records the custom-size fit test reads (loaded on
// first use).
bool CControlSetQuickPrint::GetSourceRecords(CommonRecordEntry** ppEntries, INT* pnCount) {
  // The outputs are cleared first, so a failed load leaves null and 0. On success the caller gets
  // the page's own table, not a copy, and must not free it.
  if (ppEntries) *ppEntries = nullptr;
  if (pnCount) *pnCount = 0;
  if ((!m_pPaperSourceTable || m_nPaperSourceCount <= 0) && !LoadPaperSourceTable()) return false;
  if (ppEntries) *ppEntries = m_pPaperSourceTable;
  if (pnCount) *pnCount = m_nPaperSourceCount;
  return true;
}

// ---- Colour ------------------------------------------------------------------------------

// The colour mode fitted to the PDL class: the custom colour mode (the
// colour list's) only with classes 0 and 1; the panel's colour rows follow.
void CControlSetQuickPrint::CheckColorCombination() {
  PDMAIN* m = GetMainBlock();
  CApiPrinterData* pd = GetPrinterData();
  HWND hPage = GetPageWindow();
  if (!m || !pd || !pd->GetModelHeader() || !hPage || !m_pPrinterSetup) return;
  CPanelDlg* pPanel = LivePanel();
  // The panel and its list may be missing. The settings are corrected all the same, and only the
  // row updates are skipped.
  zv::uifeat::CPanelSettingsList* list = pPanel ? pPanel->GetSettingsList() : nullptr;
  const TreeListNode* pGroup = m_pSettingsRoot;
  constexpr WORD kCustomColour = 5;
  if (m_pPrinterSetup->bPdlId == 0 || m_pPrinterSetup->bPdlId == 1) {
    // Custom colour stays allowed with these classes, but its list selection starts afresh: the
    // chosen entry is reset, two flags are cleared, and the panel's rows are then filled from the
    // changed settings.
    if ((m->Color.wColorMode & 7) == kCustomColour) {
      ResetColorListSelection();
      m->Graphics.wFlags = static_cast<WORD>(m->Graphics.wFlags & ~1u);
      m->dwFlags &= ~(1u << 30);
      if (list) list->UpdateColorCombination(GetColorCombinationIndex(), pGroup, false);
      if (pPanel) pPanel->UpdateImagePreview();
      if (list) {
        if (m_bPainted) list->UpdateProfile(0, nullptr);
        list->ClearColorRows();
        list->UpdatePrintGrays(false, pGroup);
        list->UpdateColorSettings(m, pGroup);
        list->UpdateRow8985(false, pGroup);
        list->UpdateColor(kCustomColour, pGroup);
      }
    }
    // Reads the flag after the block above may have cleared it, so the row shows the final value.
    if (list) list->UpdateMirrorImage((m->Graphics.wFlags & 1u) != 0, pGroup);
    return;
  }
  // The other classes cannot keep mode 5, so it falls back to 0 with the upper bits kept: 0x0D
  // becomes 0x08.
  if ((m->Color.wColorMode & 7) == kCustomColour) m->Color.wColorMode = static_cast<WORD>(m->Color.wColorMode & ~7u);
  if (list) {
    list->UpdateColorCombination(GetColorCombinationIndex(), pGroup, false);
    list->UpdateColor(m->Color.wColorMode, pGroup);
  }
  DisableDlgItem(hPage, 61410);
  DisableDlgItem(hPage, 61409);
}

bool CControlSetQuickPrint::IsColorListUsable() const {
  const PDMAIN* m = GetMainBlock();
  if (!m || !m_bColorSelectable) return false;
  // 0x80 is bit 7, the colour lock InitPage tests. A released lock no longer blocks the list, but
  // mode 2, black and white, still does.
  const bool bLocked = m_pPrinterSetup && (m_pPrinterSetup->sAdminFlags.dwFlags & 0x80u) && !m->bColorLockReleased;
  return !bLocked && (m->Color.wColorMode & 7) != 2;
}

void CControlSetQuickPrint::ResetColorListSelection() {
  // Only the selection in use is reset; the other one is kept for when the colour mode changes
  // back.
  if (IsColorListUsable())
    m_wChosenColourEntry = 0;
  else
    m_wChosenMonoEntry = 0;
  ApplyColorListSelection();
}

void CControlSetQuickPrint::ApplyColorListSelection() {
  CPanelDlg* pPanel = LivePanel();
  PDMAIN* m = GetMainBlock();
  // Without a live panel nothing is applied, not even to the settings.
  if (!pPanel || !m) return;
  if (!IsColorListUsable()) {
    // Entry 0 stands for no adjustment and clears both values; another entry leaves them as they
    // are.
    if (m_wChosenMonoEntry == 0) {
      m->sMonoBrightness = 0;
      m->sMonoContrast = 0;
    }
  } else {
    // Has to be written first, because LoadColorAdjustment looks the entry up by this id.
    m->ColorAdj.nCustomId = m_wChosenColourEntry;
    if (m_wChosenColourEntry == 0)
      ClearColorAdjustment();
    else
      LoadColorAdjustment();
  }
  pPanel->UpdateImagePreview();
}

bool CControlSetQuickPrint::ReadColorListEntry(INT nId, ColorAdjEntry* pEntry) {
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  return pd && pEntry && ColorListStore::FindEntry(pd, nId, pEntry);
}

void CControlSetQuickPrint::LoadColorAdjustment() {
  PDMAIN* m = GetMainBlock();
  if (!m) return;
  ColorAdjEntry entry;
  CColorAdjList::InitEntry(&entry);
  // An entry not found keeps the defaults.
  ReadColorListEntry(static_cast<INT>(m->ColorAdj.nCustomId), &entry);
  ColorListStore::ApplyEntry(entry, m);
  // Pairs with InitEntry above; it runs after ApplyEntry has taken the values over, whether or not
  // the entry was found.
  CColorAdjList::FreeEntry(&entry);
}

void CControlSetQuickPrint::ClearColorAdjustment() {
  // Clears 13 four-byte values, 52 bytes in all, starting at nHue. This relies on the field order
  // in PDMAIN: a field put into that run would change what is cleared.
  if (PDMAIN* m = GetMainBlock()) std::memset(reinterpret_cast<BYTE*>(m) + offsetof(PDMAIN, ColorAdj.nHue), 0, 13 * 4);
}

INT CControlSetQuickPrint::ColorCombinationIndexOf(DWORD v) {
  static const INT kIndex[] = {2, 1, 3, 0, 4, 5};
  // Values 1 to 6 are turned into row numbers through the table, so 1 gives row 2 and 4 gives row
  // 0. Anything else, including 0, gives -1.
  return (v >= 1 && v <= 6) ? kIndex[v - 1] : -1;
}

INT CControlSetQuickPrint::GetColorCombinationIndex() const {
  PDMAIN* m = GetMainBlock();
  if (!m) return 0;  // no settings: the first row
  // Read by byte offset, so a change to the layout of PDMAIN before this point would silently make
  // it read another value.
  return ColorCombinationIndexOf(At<WORD>(m, 4620));
}

// ---- Customising ------------------------------------------------------------

// The customise dialog over the page's items: IDOK (1) after OK, 0 after
// Cancel, -1 when it could not run.
INT CControlSetQuickPrint::RunEditQuickPrintDialog(HWND hOwner) {
  CEditQuickPrintDlg dlg;
  // The dialog works on the page's own item list, not on a copy, which is why OnQuickPrintEdited
  // only has to refresh the tiles afterwards.
  return dlg.DoModal(hOwner, GetMainBlock(), GetUIManager(), &m_items.Items());
}

// After the customise dialog's OK the item list holds the new choice (and
// pdMain its ids): the tiles are shown again and the lock button follows
// the tiles now shown.
void CControlSetQuickPrint::OnQuickPrintEdited() {
  HWND hPage = GetPageWindow();
  // 1.
  if (!hPage || RunEditQuickPrintDialog(hPage) != IDOK) return;
  // 2, 3.
  RefreshItems();
  // 4. The password is read again: it may have been set since the page
  // was made. Without the lock-button bit no setting is locked on this
  // page (IsLockInForce) and the page's activation hides the button, so it
  // is not offered here either.
  m_bIdtPasswordSet = HasStoredPassword("IDTPassword") ? 1 : 0;
  const bool bWanted = m_pPrinterSetup && (m_pPrinterSetup->sAdminFlags.dwFlags & Bit(20)) &&
                       !m_items.NoItemShown() && IsLockButtonNeeded();
  if (bWanted) {
    // 5.
    if (!m_hLockButton) m_hLockButton = GetDlgItem(hPage, kQpLockButton);
    if (m_hLockButton) {
      ShowWindow(m_hLockButton, SW_SHOW);
      EnableWindow(m_hLockButton, TRUE);
      m_bLockShown = 1;
      // Moves the button left by the restore button's width plus 10, but only while it reaches
      // past that button's left edge. With both at 300 to 390 it goes to 200 to 290; after another
      // OK, 290 is no longer beyond 300 and it stays put.
      RECT rLock{}, rRestore{};
      if (ItemRect(hPage, kQpLockButton, &rLock) && ItemRect(hPage, kQpRestoreDefaults, &rRestore) &&
          rLock.right > rRestore.left)
        MoveDlgItem(hPage, kQpLockButton, -(rRestore.right - rRestore.left + 10), 0);
      SubclassLockButton(m_hLockButton);
      CreateTabFont(hPage);
    }
  } else if (m_hLockButton) {
    // 6.
    ShowWindow(m_hLockButton, SW_HIDE);
    EnableWindow(m_hLockButton, FALSE);
    m_bLockShown = 0;
  }
  // 7.
  InvalidateRect(hPage, nullptr, TRUE);
  UpdateWindow(hPage);
  if (CPanelDlg* pPanel = Panel(); pPanel && pPanel->IsCreated()) {
    // The tree's state is saved before the list is rebuilt, since afterwards the old rows can no
    // longer be asked for it.
    pPanel->SaveTreeState();
    pPanel->RebuildSettingsList();
  }
}


