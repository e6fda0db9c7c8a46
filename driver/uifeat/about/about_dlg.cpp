// The About box: which of its buttons show, the picture of the product with
// the version line, the red notice line and the bottom lines painted over
// it, the usage-statistics consent, and the page refresh on closing.
#include "uifeat/about_dlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "about/about_model.h"
#include "about/plugin_list_dlg.h"
#include "about/version_dlg.h"
#include "colour/dialog_kit.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/module_entry.h"
#include "framework/module_mgr.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui_manager_api.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "platform/ximage.h"
#include "uifeat/telemetry_policy_dlg.h"

using namespace zv::uifeat::about;

namespace zv::uifeat::about {

// Chooses both the module and the loader for MakePicture: kUiPng comes from the driver's own
// resources, the other two kinds from m_hOemModule. The brand number counts only when bOemBrand is
// set, so an unbranded model gets 60207 or 2587 whatever dwBrand holds. Brands 4, 5 and 7 are
// plain bitmap resources and have no universal variant; a brand not listed falls back to PNG 145.
PictureSource PictureFor(bool bOemBrand, DWORD dwBrand, bool bUniversal) {
  if (!bOemBrand) return {PictureSource::kUiPng, bUniversal ? 60207u : 2587u};
  const auto png = [](UINT id) { return PictureSource{PictureSource::kOemPng, id}; };
  const auto bmp = [](UINT id) { return PictureSource{PictureSource::kOemBitmap, id}; };
  switch (dwBrand) {
    case 0: return png(bUniversal ? 149 : 145);
    case 1: return png(bUniversal ? 148 : 147);
    case 2: return png(bUniversal ? 152 : 151);
    case 3: return png(bUniversal ? 144 : 4);
    case 4: return bmp(111);
    case 5: return bmp(112);
    case 6: return png(146);
    case 7: return bmp(115);
    case 8: return png(145);
    case 9: return png(150);
    case 26: return png(153);
    default: return png(145);
  }
}

// Positions are a share of the frame plus a fixed pixel offset, cut to whole pixels by the cast.
// For a 400 by 300 frame an unbranded model with the flag gets (100, 174), one without it (174,
// 133), since 133.5 loses its fraction, and brand 5 gets x = 172 - 65 = 107. bNoticeFlag plays no
// part once bOemBrand is set.
POINT NoticePosition(bool bOemBrand, DWORD dwBrand, bool bNoticeFlag, INT w, INT h) {
  const auto at = [](double x, double y) { return POINT{static_cast<LONG>(x), static_cast<LONG>(y)}; };
  if (!bOemBrand) return bNoticeFlag ? at(0.25 * w, 0.58 * h) : at(0.43 * w + 2, 0.445 * h);
  switch (dwBrand) {
    case 1:
    case 3:
    case 7: return at(0.43 * w + 7, 0.445 * h + 15);
    case 4: return at(0.46 * w + 4, 0.445 * h);
    case 5: return at(0.43 * w - 65, 0.445 * h);
    case 6:
    case 26: return at(0.43 * w - 30, 0.445 * h);
    default: return at(0.43 * w - 117, 0.445 * h);
  }
}

// Yields characters five to eight of the bare file name, so a path ending in \ABCDEFGH12.dll gives
// "EFGH". The directory is removed before the dot is searched, which keeps a dot in a folder name
// from cutting the path. A base of four characters or fewer gives an empty tag, and one of five to
// seven gives a shorter tag: "ABCDEF" gives "EF".
std::u16string FileTagOf(const std::u16string& configFile) {
  const size_t slash = configFile.find_last_of(u"\\/");
  std::u16string base = slash == std::u16string::npos ? configFile : configFile.substr(slash + 1);
  const size_t dot = base.find_last_of(u'.');
  if (dot != std::u16string::npos) base.resize(dot);
  return base.size() > 4 ? base.substr(4, 4) : std::u16string();
}

namespace {

// A missing file, section or key gives an empty string through the default argument. The text is
// cut to cchField characters after reading, so a longer entry is shortened and not rejected.
std::u16string IniText(LPCWSTR pszKey, size_t cchField, const std::u16string& ini) {
  WCHAR sz[64] = {};
  GetPrivateProfileStringW(u"Version Number", pszKey, u"", sz, static_cast<DWORD>(std::size(sz)), ini.c_str());
  std::u16string text(sz);
  if (text.size() > cchField) text.resize(cchField);
  return text;
}

// A key that can't be opened counts as no. So does a value that is missing, has another type than
// REG_DWORD or holds anything but 1; a stored 2 is not a pre-release.
bool RegistrySaysPreRelease() {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade Quel\\Shared Files", 0, KEY_READ, &hKey) !=
      ERROR_SUCCESS)
    return false;
  DWORD dwValue = 0, cb = sizeof(dwValue), dwType = 0;
  const bool bOk = RegQueryValueExW(hKey, u"IsPreRelease", nullptr, &dwType, reinterpret_cast<LPBYTE>(&dwValue),
                                    &cb) == ERROR_SUCCESS &&
                   dwType == REG_DWORD && cb == sizeof(dwValue);
  RegCloseKey(hKey);
  return bOk && dwValue == 1;
}

}  // namespace

// Either source alone is enough to mark a pre-release, and the ini is asked for its flag only when
// the registry does not say yes. Without the mark the function returns early with the texts as
// PreRelease initialises them, so DrawTexts must test bPreRelease first.
PreRelease ReadPreRelease(const std::u16string& driverDir, const std::u16string& configFile) {
  PreRelease pr;
  // The file name is appended with no separator, so driverDir has to end in one.
  const std::u16string ini = driverDir + u"JtRX3D.ini";
  pr.bPreRelease =
      RegistrySaysPreRelease() || GetPrivateProfileIntW(u"Version Number", u"IsPreRelease", 0, ini.c_str()) == 1;
  if (!pr.bPreRelease) return pr;
  pr.tag = IniText(u"DLLname", 4, ini);
  pr.side = IniText(u"DLLside", 20, ini);
  pr.custName = IniText(u"DLLcustname", 30, ini);
  // The tag ties the ini to the configuration file in use. Only when they agree does DrawTexts
  // print the side and customer texts; the notice line needs bPreRelease alone.
  pr.bIniMatch = pr.tag == FileTagOf(configFile);
  return pr;
}

}  // namespace zv::uifeat::about

namespace {

constexpr DWORD kHelpContext = 1143;
constexpr INT kAboutButton = 30000;
constexpr INT kDeviceTab = 15;

// Gives an empty string without printer data, so callers can draw or set the result without a
// check.
std::u16string StringOf(CApiPrinterData* pd, UINT uId) {
  WCHAR sz[BaseDlg::kResStringChars] = {};
  if (pd) pd->GetString(uId, sz, BaseDlg::kResStringChars, nullptr, 0);
  return sz;
}

}  // namespace

CAboutDlg::CAboutDlg() = default;

// The window goes first, because DestroyWindow sends WM_DESTROY before it returns and the handler
// still uses this object. After a normal close OnDestroy has already cleared m_hDlg, and only the
// buffer, the picture and the OEM module are left to release.
CAboutDlg::~CAboutDlg() {
  if (m_hDlg && IsWindow(m_hDlg)) DestroyWindow(m_hDlg);
  delete[] m_pDriverInfo;
  if (m_hPicture) DeleteObject(m_hPicture);
  if (m_hOemModule) FreeLibrary(m_hOemModule);
}

// Returns -1 without opening a window when the printer data or the resource instance is absent
// after Init. Each way of closing in this class ends the dialog with 1, so the result does not
// tell OK from Cancel.
INT_PTR CAboutDlg::DoModal(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner) {
  Init(hParent, pMainPrivateData, pOwner);
  if (!GetPrinterData() || !GetResourceInstance()) return -1;
  return zv::uifeat::RunModalDialog(*this, hParent, kTemplate, &DlgProc);
}

INT_PTR CAboutDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<CAboutDlg>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      return FALSE;
    case WM_COMMAND:
      // Only the control id is passed on; the notification code in the high word is dropped, so
      // OnCommand acts on any notification a handled control sends.
      self->OnCommand(LOWORD(wParam));
      return FALSE;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      if (HDC hdc = BeginPaint(hDlg, &ps)) {
        self->OnPaint(hdc);
        EndPaint(hDlg, &ps);
      }
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      zv::uifeat::HandleHelpMessage(*self, uMsg, wParam, lParam, kHelpContext);
      return TRUE;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked off before
      // comparing: 0xF063 still matches SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0u) == SC_CLOSE) {
        // Set before EndDialog so that OnDestroy does not end the dialog a second time.
        self->m_bEnded = true;
        EndDialog(hDlg, 1);
      }
      return FALSE;
    case WM_DESTROY:
      self->OnDestroy();
      return FALSE;
    default:
      return FALSE;
  }
}

bool CAboutDlg::UniversalDriver() {
  CApiPrinterData* pd = GetPrinterData();
  return pd && pd->GetUniversalDriverFlag() != 0;
}

BOOL CAboutDlg::OnInitDialog(HWND hDlg) {
  // 1. Labels and caption.
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {kVersionButton, 86}, {kPlugInsButton, 87},   {kStatusMonitorButton, 2053}, {kHidden1192, 2515},
      {IDOK, 915},          {kConsentCheck, 9097}, {kPolicyButton, 9127},
  };
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), nullptr, 0);
  CApiPrinterData* pd = GetPrinterData();
  SetWindowTextW(hDlg, StringOf(pd, 19).c_str());
  // 2. The DEVMODE and the main private block.
  if (!pd || !pd->GetDevModeW()) return TRUE;
  // m_pData is what the sub-dialogs and ToggleConsent work on. If it is missing, setup stops here
  // with m_bReady unset: the OEM module is not loaded and no pre-release data is read.
  m_pData = pd->GetMainPrivateData();
  if (!m_pData) return TRUE;
  m_bReady = true;
  // 3.
  DisableDlgItem(hDlg, kHidden1193);
  HideDlgItem(hDlg, kHidden1193);
  // 4. The driver information, for the configuration file's name.
  DWORD cbNeeded = 0;
  // First call asks for the size only, the second fills the buffer. If that fails the buffer is
  // dropped at once, so a non-null m_pDriverInfo means filled data; otherwise the configuration
  // file name used below is empty.
  pd->GetDriverInfo(3, nullptr, 0, &cbNeeded);
  if (cbNeeded >= sizeof(DRIVER_INFO_3W)) {
    m_pDriverInfo = new (std::nothrow) BYTE[cbNeeded];
    if (m_pDriverInfo && !pd->GetDriverInfo(3, m_pDriverInfo, cbNeeded, &cbNeeded)) {
      delete[] m_pDriverInfo;
      m_pDriverInfo = nullptr;
    }
  }
  // 5.
  const AboutModel model(m_pModelHeader);
  const bool bOem = model.Has(kOemBranded);
  const DWORD dwBrand = model.Brand();
  if (bOem && (dwBrand == 1 || dwBrand == 26)) zv::uifeat::EnableDlgItems(hDlg, {kConsentCheck, kPolicyButton}, false);
  if (bOem && (dwBrand == 1 || dwBrand == 26)) {
    HideDlgItem(hDlg, kConsentCheck);
    HideDlgItem(hDlg, kPolicyButton);
  }
  if (bOem && dwBrand == 26) MovePlugInsButtonAway();
  // 6. The version button's image.
  if (HANDLE hBitmap = LoadImageW(GetResourceInstance(), MAKEINTRESOURCEW(kButtonBitmap), IMAGE_BITMAP, 0, 0, 0))
    SendDlgItemMessageW(hDlg, kVersionButton, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap));
  // 7.
  const BYTE bPdl = m_pSetup ? m_pSetup->bPdlId : 0;
  if (bPdl == 11) HideDlgItem(hDlg, kPolicyButton);
  // 8.
  DisableDlgItem(hDlg, kStatusMonitorButton);
  HideDlgItem(hDlg, kStatusMonitorButton);
  if (pd->IsThisClient()) zv::uifeat::EnableDlgItems(hDlg, {kConsentCheck, kPolicyButton}, false);
  // 9. The OEM resource module.
  if (bOem) {
    const char* pszName = "VQEM60_%s.dll";
    if (auto* pApi = reinterpret_cast<CApiModuleMgr*>(pd->GetModuleMgr()); pApi && ModuleMgrResolvesNames(pApi))
      if (LPCSTR p = pApi->GetModNameA(pszName)) pszName = p;
    const std::u16string path = std::u16string(pd->GetDriverDirectory()) + zv::Utf8ToUtf16(pszName);
    // A failed load leaves m_hOemModule null. MakePicture then has no source for a branded model,
    // and OnPaint draws neither picture nor texts.
    m_hOemModule = LoadLibraryW(path.c_str());
  }
  // 10.
  const bool bFamilyRule = model.Has(kFamilyIsModelNumber) && model.Has(kFamilyHidesPlugIns) &&
                           ((model.Class() == 2 && model.Family() == 45) || (model.Class() == 1 && model.Family() == 32));
  // Any one of these conditions removes the plug-ins button. The family rule needs both model
  // flags as well as a matching pair, class 2 with family 45 or class 1 with family 32; class 2
  // with family 32 keeps the button.
  if ((m_pSetup && (m_pSetup->dwOptionFlags & (1u << 14))) || bPdl == 11 || model.Has(kNoPlugIns) ||
      UniversalDriver() || bFamilyRule)
    MovePlugInsButtonAway();
  // 11, 12, 13.
  DisableDlgItem(hDlg, kHidden1192);
  HideDlgItem(hDlg, kHidden1192);
  ReLayOutControls(hDlg, kTemplate);
  SendDlgItemMessageW(hDlg, kVersionButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  // 14. The consent as stored.
  DWORD dwConsent = 0, cb = sizeof(dwConsent);
  // A value that can't be read, or whose size is not that of a DWORD, counts as no consent. Any
  // non-zero value becomes 1, so ToggleConsent can flip between 0 and 1.
  if (!pd->GetPrinterRegData(kConsentValue, &dwConsent, &cb) || cb != sizeof(dwConsent)) dwConsent = 0;
  m_bConsent = dwConsent != 0 ? 1 : 0;
  CheckDlgButton(hDlg, kConsentCheck, m_bConsent ? BST_CHECKED : BST_UNCHECKED);
  // 15.
  zv::uifeat::EnableDlgItems(hDlg, {kConsentCheck, kPolicyButton}, false);
  HideDlgItem(hDlg, kConsentCheck);
  HideDlgItem(hDlg, kPolicyButton);
  // The pre-release marking, read once for the paints.
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_3W*>(m_pDriverInfo);
  const std::u16string config = pInfo && pInfo->pConfigFile ? pInfo->pConfigFile : u"";
  // Read after the driver information, because the tag comparison needs the configuration file's
  // name. Keeping the result spares each repaint the registry and ini access.
  m_preRelease = ReadPreRelease(pd->GetDriverDirectory() ? pd->GetDriverDirectory() : u"", config);
  return TRUE;
}

// Hides the button and shifts the policy button sideways into its place. With left edges at 20 and
// 120 the shift is -100. OnInitDialog may call this twice for brand 26; by then the left edges
// agree and the second shift is 0. The hidden button must keep its position for that, since its
// rectangle is read after hiding.
void CAboutDlg::MovePlugInsButtonAway() {
  DisableDlgItem(m_hDlg, kPlugInsButton);
  HideDlgItem(m_hDlg, kPlugInsButton);
  const RECT rcPlugIns = zv::uifeat::DlgItemRect(m_hDlg, kPlugInsButton);
  const RECT rcPolicy = zv::uifeat::DlgItemRect(m_hDlg, kPolicyButton);
  zv::ui::MoveDlgItemBy(m_hDlg, kPolicyButton, rcPlugIns.left - rcPolicy.left, 0);
}

void CAboutDlg::OnCommand(INT nId) {
  switch (nId) {
    case IDOK:
    case IDCANCEL:
      m_bEnded = true;
      EndDialog(m_hDlg, 1);
      return;
    case kVersionButton: {
      CAboutVerDlg dlg;
      dlg.DoModal(m_hDlg, m_pData, m_pCtrlCollection);
      return;
    }
    case kPlugInsButton: {
      CAboutPlugInDlg dlg;
      dlg.DoModal(m_hDlg, m_pData, m_pCtrlCollection);
      return;
    }
    case kStatusMonitorButton: {
      CAboutStatusMonitorDlg dlg;
      dlg.DoModal(m_hDlg, m_pData, m_pCtrlCollection);
      return;
    }
    case kPolicyButton: {
      // The only sub-dialog made on the heap; if the allocation fails the click does nothing, and
      // deleting the null pointer is harmless.
      auto* pPolicy = new (std::nothrow) CZVTelemetryPolicy();
      if (pPolicy) pPolicy->DoModal(m_hDlg, static_cast<PDMAIN*>(m_pData), m_pCtrlCollection);
      delete pPolicy;
      return;
    }
    case kConsentCheck:
      ToggleConsent();
      return;
    default:
      return;
  }
}

// Keeps four places in step: the member, the printer's registry data, the check mark and both
// consent bytes of the main block. Without main data or printer data nothing changes at all.
void CAboutDlg::ToggleConsent() {
  auto* pMain = static_cast<PDMAIN*>(m_pData);
  CApiPrinterData* pd = GetPrinterData();
  if (!pMain || !pd) return;
  m_bConsent = m_bConsent ? 0 : 1;
  // Widened to a DWORD because OnInitDialog accepts the stored value only at that size.
  const DWORD dwValue = m_bConsent;
  pd->SetPrinterRegData(kConsentValue, REG_DWORD, &dwValue, sizeof(dwValue));
  CheckDlgButton(m_hDlg, kConsentCheck, m_bConsent ? BST_CHECKED : BST_UNCHECKED);
  pMain->bUsageConsent[0] = m_bConsent;
  pMain->bUsageConsent[1] = m_bConsent;
}

// Loads the picture on the first paint and keeps it until the destructor. A failure is not
// remembered, so the next paint tries again. The device context matters only for the OEM PNG,
// whose bitmap is made to suit it.
bool CAboutDlg::MakePicture(HDC hdc) {
  if (m_hPicture) return true;
  const AboutModel model(m_pModelHeader);
  const PictureSource src = PictureFor(model.Has(kOemBranded), model.Brand(), UniversalDriver());
  if (src.kind == PictureSource::kUiPng) {
    m_hPicture = zv::ui::LoadPngAsBitmap(GetResourceInstance(), src.uId);
  } else if (m_hOemModule && src.kind == PictureSource::kOemBitmap) {
    m_hPicture = static_cast<HBITMAP>(LoadImageW(m_hOemModule, MAKEINTRESOURCEW(src.uId), IMAGE_BITMAP, 0, 0, 0));
  } else if (m_hOemModule) {
    // The resource type is the custom name "PNG", so LoadImageW can't read it and the image is
    // decoded through CxImage.
    if (HRSRC hRes = FindResourceW(m_hOemModule, MAKEINTRESOURCEW(src.uId), u"PNG")) {
      CxImage image;
      if (image.LoadResource(hRes, CXIMAGE_FORMAT_PNG, m_hOemModule) && image.IsValid())
        m_hPicture = image.MakeBitmap(hdc);
    }
  }
  if (!m_hPicture) return false;
  BITMAP bm{};
  if (GetObjectW(m_hPicture, sizeof(bm), &bm)) {
    m_nPictureW = bm.bmWidth;
    m_nPictureH = bm.bmHeight;
  }
  return true;
}

// Without a picture or with an empty frame nothing is drawn, the texts included, since they exist
// only as part of the composed image.
void CAboutDlg::OnPaint(HDC hdc) {
  // 1-2. The picture and the frame it fills.
  if (!MakePicture(hdc)) return;
  const RECT rc = zv::uifeat::DlgItemRect(m_hDlg, kPictureFrame);
  m_ptFrame = POINT{rc.left, rc.top};
  m_nFrameW = rc.right - rc.left;
  m_nFrameH = rc.bottom - rc.top;
  if (m_nFrameW <= 0 || m_nFrameH <= 0) return;
  // 3-5. Picture and texts off screen, then onto the dialog.
  HDC hdcMem = CreateCompatibleDC(hdc);
  HDC hdcPicture = CreateCompatibleDC(hdc);
  HBITMAP hOff = CreateCompatibleBitmap(hdc, m_nFrameW, m_nFrameH);
  if (hdcMem && hdcPicture && hOff) {
    HGDIOBJ hOldOff = SelectObject(hdcMem, hOff);
    HGDIOBJ hOldPicture = SelectObject(hdcPicture, m_hPicture);
    // Stretches the whole picture to the frame without keeping its proportions. The texts come
    // after it, or the picture would cover them, and the single BitBlt shows both at once without
    // flicker.
    StretchBlt(hdcMem, 0, 0, m_nFrameW, m_nFrameH, hdcPicture, 0, 0, m_nPictureW, m_nPictureH, SRCCOPY);
    DrawTexts(hdcMem, m_nFrameW, m_nFrameH);
    BitBlt(hdc, m_ptFrame.x, m_ptFrame.y, m_nFrameW, m_nFrameH, hdcMem, 0, 0, SRCCOPY);
    // The old objects go back before the clean-up: GDI does not delete a bitmap that is still
    // selected, and m_hPicture must be free to be selected at the next paint.
    SelectObject(hdcPicture, hOldPicture);
    SelectObject(hdcMem, hOldOff);
  }
  // Stands outside the block above so that whatever was created is released even when one of the
  // three failed.
  if (hOff) DeleteObject(hOff);
  if (hdcPicture) DeleteDC(hdcPicture);
  if (hdcMem) DeleteDC(hdcMem);
}

namespace {

// The desktop's menu font with the face, size and weight given.
HFONT MakeFont(HDC hdc, LPCWSTR pszFace, INT nPoints, LONG lWeight) {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  LOGFONTW lf{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
    lf = ncm.lfMenuFont;
  else
    lf.lfCharSet = DEFAULT_CHARSET;
  // At most 31 characters are copied into the cleared field, which leaves the terminating zero in
  // place.
  const size_t n = std::min<size_t>(std::char_traits<char16_t>::length(pszFace), LF_FACESIZE - 1);
  std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
  std::memcpy(lf.lfFaceName, pszFace, n * sizeof(WCHAR));
  // The negative sign asks for character height, not cell height. At 96 dots per inch 8 points
  // give -11 and 12 points give -16.
  lf.lfHeight = -MulDiv(nPoints, GetDeviceCaps(hdc, LOGPIXELSY), 72);
  lf.lfWeight = lWeight;
  return CreateFontIndirectW(&lf);
}

void Text(HDC hdc, double x, double y, const std::u16string& text) {
  TextOutW(hdc, static_cast<int>(x), static_cast<int>(y), text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

// Draws on the off-screen bitmap, so w and h are the frame's size and all positions count from its
// corner. Each font stays selected until the next replaces it, and hOld keeps the context's own
// font for the end.
void CAboutDlg::DrawTexts(HDC hdc, INT w, INT h) {
  CApiPrinterData* pd = GetPrinterData();
  const AboutModel model(m_pModelHeader);
  const bool bOem = model.Has(kOemBranded);
  const PreRelease& pr = m_preRelease;
  // 1. The version text.
  m_version = StringOf(pd, pr.bPreRelease && pr.side.empty() && pr.custName.empty() ? 2000 : 2001);
  // The side text needs a matching ini, while the choice of string 2000 above looks only at
  // whether side and customer name are both empty.
  if (pr.bPreRelease && pr.bIniMatch) m_version += pr.side;
  // 2-3.
  SetTextColor(hdc, RGB(40, 40, 40));
  SetBkMode(hdc, TRANSPARENT);
  HFONT hA = MakeFont(hdc, u"Ms Sans Serif", 8, 400);
  HGDIOBJ hOld = SelectObject(hdc, hA);
  // Branded models and the universal driver carry the version lines a tenth of the height lower:
  // at a height of 300 the first starts at 204 instead of 174.
  const bool bLow = bOem || UniversalDriver();
  Text(hdc, 0.035 * w, (bLow ? 0.68 : 0.58) * h, m_version);
  if (pr.bPreRelease && pr.bIniMatch) Text(hdc, 0.035 * w, (bLow ? 0.73 : 0.63) * h, pr.custName);
  // 4. The notice line.
  const bool bNoticeFlag = model.Has(kNoticeLine);
  // Either cause brings up the red line, but the model's flag decides the wording: with both
  // present string 2003 is drawn, and 2002 appears for a pre-release alone.
  m_bNoticeDrawn = pr.bPreRelease || bNoticeFlag;
  HFONT hB = nullptr;
  if (m_bNoticeDrawn) {
    SetTextColor(hdc, RGB(255, 0, 0));
    hB = MakeFont(hdc, u"Ms Sans Serif", 12, 600);
    SelectObject(hdc, hB);
    const POINT pt = NoticePosition(bOem, model.Brand(), bNoticeFlag, w, h);
    Text(hdc, pt.x, pt.y, StringOf(pd, bNoticeFlag ? 2003 : 2002));
  }
  // 5. The bottom lines.
  SetTextColor(hdc, RGB(240, 240, 240));
  HFONT hC = MakeFont(hdc, u"Tahoma", 8, 400);
  SelectObject(hdc, hC);
  // The bottom lines step down by fixed pixels from a proportional start. At a height of 300 they
  // begin at 245, 264 and 276, the last at 282 on a high-DPI screen.
  Text(hdc, 0.035 * w, 0.58 * h + 71, StringOf(pd, 2012));
  Text(hdc, 0.035 * w, 0.58 * h + 90, StringOf(pd, 2010));
  Text(hdc, 0.035 * w, 0.58 * h + (pd && pd->IsHighDpiScreen() ? 108 : 102), StringOf(pd, 2011));
  // 6.
  SelectObject(hdc, hOld);
  // Runs after the original font is selected again, so none of these is still in use by the
  // context. hB is null when no notice was drawn.
  for (HFONT f : {hA, hB, hC})
    if (f) DeleteObject(f);
}

void CAboutDlg::OnDestroy() {
  // The current page reloads its controls, unless it is the Device tab.
  if (CApiUIManager* pUi = GetUIManager(); pUi && pUi->GetHelpPageId() != kDeviceTab) {
    if (HWND hPage = pUi->GetActivePageWindow()) {
      // A hand-made page activation notice, as if the property sheet had just switched to the
      // page. SendMessageW returns only after the page has handled it, so the structure can live
      // on the stack.
      PSHNOTIFY nm{};
      nm.hdr.hwndFrom = m_hDlg;
      nm.hdr.idFrom = kAboutButton;
      nm.hdr.code = static_cast<UINT>(PSN_SETACTIVE);
      SendMessageW(hPage, WM_NOTIFY, kAboutButton, reinterpret_cast<LPARAM>(&nm));
      m_bRefreshSent = true;
    }
  }
  // Covers a window destroyed by some way other than the commands or the close box.
  if (!m_bEnded) EndDialog(m_hDlg, 1);
  // Cleared last, because the notice and EndDialog above still need the handle; afterwards the
  // destructor sees no window to destroy.
  m_hDlg = nullptr;
}
