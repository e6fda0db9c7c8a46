// The security definition store (security_definition_store.h).
#include "security/security_definition_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/model_header.h"
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/resource_handler.h"
#include "platform/registry.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

namespace {

// The four colour ids do two jobs: they are string resource numbers for the colour's name, and
// they are stored in a record's dwColorNameId, where the colour methods compare them. Changing a
// number therefore also breaks records that are already saved.
constexpr WORD kBlack = 1870;
constexpr WORD kYellow = 1873;
constexpr WORD kCyan = 1875;
constexpr WORD kMagenta = 1877;
constexpr DWORD kTextWatermark = 1;
constexpr DWORD kImageWatermark = 2;
constexpr DWORD kMonoLockBit = 0x80;        // setup +16
constexpr DWORD kColorOptionSetupBit = 0x400;  // setup +8
constexpr WORD kColorModeMono = 2;
constexpr WORD kColorModeAuto = 3;
constexpr WORD kColorFlagMonoAuto = 0x40;

// Cuts the text to N - 1 characters and zeroes the whole tail. Records are saved as raw bytes, so
// leftovers of a longer earlier text would otherwise end up in the stored data.
template <size_t N>
void CopyWide(WCHAR (&dst)[N], std::u16string_view src) {
  const size_t n = std::min(src.size(), N - 1);
  std::memcpy(dst, src.data(), n * sizeof(WCHAR));
  dst[n] = 0;
  std::fill(dst + n, dst + N, WCHAR{0});
}

// A null source gives an all-zero field. The source is scanned for at most N - 1 characters, so
// the last byte stays zero as terminator.
template <size_t N>
void CopyAnsi(char (&dst)[N], const char* src) {
  const size_t n = src ? strnlen(src, N - 1) : 0;
  std::memset(dst, 0, N);
  if (n) std::memcpy(dst, src, n);
}

// Stops at the array's end as well as at a zero, so a stored field without terminator is not read
// past its bounds. The view points into the field and must not outlive it.
template <size_t N>
std::u16string_view FieldText(const WCHAR (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::u16string_view(field, n);
}

// Fewer than four bytes fill the low end of the value and the rest stays zero, so the two bytes 05
// 00 give 5. Bytes after the fourth are ignored.
DWORD ReadDword(const std::vector<BYTE>& bytes) {
  DWORD v = 0;
  std::memcpy(&v, bytes.data(), std::min<size_t>(bytes.size(), sizeof(v)));
  return v;
}

// The part of an image path after its last backslash, cut at its last dot.
std::u16string_view ImageStem(std::u16string_view path) {
  // The folder goes first, so that a dot in a folder name cannot be taken for the extension:
  // "C:\drv.1\logo.mie" becomes "logo.mie" and then "logo". Without a dot the name stays whole.
  const size_t slash = path.rfind(u'\\');
  if (slash != std::u16string_view::npos) path.remove_prefix(slash + 1);
  const size_t dot = path.rfind(u'.');
  if (dot != std::u16string_view::npos) path = path.substr(0, dot);
  return path;
}

// Refuses separators, a drive colon and two dots in a row, so that appending the name to a folder
// cannot lead out of that folder. This also refuses harmless names such as "a..b".
bool IsPlainFileName(std::u16string_view name) {
  if (name.empty()) return false;
  if (name.find(u'\\') != std::u16string_view::npos || name.find(u'/') != std::u16string_view::npos ||
      name.find(u':') != std::u16string_view::npos)
    return false;
  return name.find(u"..") == std::u16string_view::npos;
}

// Ties a language byte to its default face and to the character set under which CheckFonts
// enumerates the installed faces.
struct LanguageFont {
  BYTE bLanguage;
  const char* pszFace;
  WORD wOldFaceId;  // string of the face before Windows 5, 0: the same face
  BYTE bCharSet;
};
constexpr LanguageFont kLanguageFonts[] = {
    {17, "MS PGothic", 1885, 128}, {18, "Gulim", 1888, 129},    {30, "Microsoft Sans Serif", 0, 222},
    {192, "SimSun", 1886, 134},    {193, "MingLiU", 1887, 136},
};
constexpr LanguageFont kDefaultFont{0, "Arial", 0, 1};

// A language without a row gets the default entry, so callers need no null check. The reference is
// to static data and stays valid.
const LanguageFont& FontOf(BYTE bLanguage) {
  for (const LanguageFont& f : kLanguageFonts)
    if (f.bLanguage == bLanguage) return f;
  return kDefaultFont;
}

// Enumeration callback; lParam carries the vector to fill. It returns 1 even when the table is
// full, which lets the enumeration run on while further faces are dropped.
int AddTrueTypeFace(const LOGFONTA* pFont, const TEXTMETRICA* /*pMetrics*/, DWORD dwType, LPARAM lParam) {
  auto* pFaces = reinterpret_cast<std::vector<std::string>*>(lParam);
  if ((dwType & TRUETYPE_FONTTYPE) && pFaces->size() < kFaceTableNames)
    pFaces->emplace_back(pFont->lfFaceName, strnlen(pFont->lfFaceName, LF_FACESIZE));
  return 1;
}

}  // namespace

// Describes one kind of list, so that Load and Save can serve watermarks and ID tracking with the
// same code. Records are kept as a count value and a data value; the Temp pair is an alternative
// source that Load may read and Save does not write.
struct CSecurityPkgLinkFromToReg::Source {
  DWORD dwKind;
  size_t cbRecord;
  size_t nBuiltIns;
  const char* pszCount;
  const char* pszData;
  const char* pszTempCount;
  const char* pszTempData;
};

namespace {
const CSecurityPkgLinkFromToReg::Source kSWMSource{kSPKGKindWatermark, kSWMRecordSize, kSWMBuiltIns,
                                                   kSWMCountValue,     kSWMDataValue,  kSWMTempCountValue,
                                                   kSWMTempDataValue};
const CSecurityPkgLinkFromToReg::Source kIDTSource{kSPKGKindIDTracking, kIDTRecordSize, kIDTBuiltIns,
                                                   kIDTCountValue,      kIDTDataValue,  kIDTTempCountValue,
                                                   kIDTTempDataValue};
}  // namespace

// Only opens the string table; the list does not exist until a Load call creates its head node,
// and adding entries before that returns null. Without printer data no strings are opened here,
// and texts then come out empty.
CSecurityPkgLinkFromToReg::CSecurityPkgLinkFromToReg(PDMAIN* pMain, SecurityPackageBlock* pBlock,
                                                     CApiPrinterData* pPrinterData)
    : m_pPrinterData(pPrinterData), m_pMain(pMain), m_pBlock(pBlock) {
  if (!m_pPrinterData) return;
  BYTE bOverride = 0;
  WORD wOverride = 0;
  // A language chosen in the printer setup is passed on as an override. LanguageByte applies the
  // same rule, so the texts and the font follow the same language.
  if (const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup()) {
    bOverride = pSetup->bUserSetChange;
    wOverride = LOWORD(pSetup->dwUserLangID);
  }
  m_pHandler = OpenSecurityModuleStrings(m_pPrinterData, bOverride, wOverride, m_pPrinterData->GetPlatform() == 3,
                                         "CSecurityPkgLinkFromToReg");
}

CSecurityPkgLinkFromToReg::~CSecurityPkgLinkFromToReg() {
  RemoveAll();
  delete m_pHandler;
}

// Returns false just for a null buffer. A missing string table still counts as success and leaves
// both texts empty, so callers must test the text and not the result.
bool CSecurityPkgLinkFromToReg::LoadResString(UINT uId, LPWSTR pszWide, LPSTR pszAnsi) {
  if (!pszWide || !pszAnsi) return false;
  pszWide[0] = 0;
  pszAnsi[0] = 0;
  if (!m_pHandler) return true;
  WCHAR szText[kResourceHandlerBufferChars] = {};
  m_pHandler->GetString(static_cast<WORD>(uId), szText, kResourceHandlerBufferChars, nullptr, 0);
  // At most 259 characters and a terminator are written, so the wide buffer must hold 260. The
  // narrow text is converted from this shortened copy.
  const size_t n = std::min<size_t>(FieldText(szText).size(), 259);
  std::memcpy(pszWide, szText, n * sizeof(WCHAR));
  pszWide[n] = 0;
  CSPKGSettings::CopyString(pszAnsi, pszWide);
  return true;
}

// Gives the low byte of the language id, the key for FontOf. The setup's language wins over the
// printer's when the user has set it; without printer data the result is 0, which selects the
// default font.
BYTE CSecurityPkgLinkFromToReg::LanguageByte() {
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (pSetup && pSetup->bUserSetChange) return LOBYTE(LOWORD(pSetup->dwUserLangID));
  return m_pPrinterData ? LOBYTE(m_pPrinterData->GetLanguageId()) : 0;
}

// Asks for the size first, then reads. On a false result the vector is empty, so callers may test
// either one; a value of zero length counts as missing.
bool CSecurityPkgLinkFromToReg::ReadPrinterValue(const char* pszName, std::vector<BYTE>* pBytes) {
  pBytes->clear();
  if (!m_pPrinterData) return false;
  DWORD cb = 0;
  // The result of the size query is not looked at, because the size it leaves in cb decides.
  m_pPrinterData->GetPrinterRegData(pszName, nullptr, &cb);
  if (cb == 0) return false;
  pBytes->assign(cb, 0);
  DWORD cbRead = cb;
  if (!m_pPrinterData->GetPrinterRegData(pszName, pBytes->data(), &cbRead)) {
    pBytes->clear();
    return false;
  }
  // The second call may report another size than the first, for instance if the value changed in
  // between. The smaller one is kept, so no byte beyond the buffer is claimed.
  pBytes->resize(std::min(cb, cbRead));
  return !pBytes->empty();
}

// The counterpart of ReadPrinterValue for the user's own values, with the same two steps and the
// same meaning of false.
bool CSecurityPkgLinkFromToReg::ReadUserValue(const char* pszName, std::vector<BYTE>* pBytes) {
  pBytes->clear();
  if (!m_pPrinterData) return false;
  DWORD cb = 0;
  m_pPrinterData->GetUserReg(pszName, nullptr, &cb);
  if (cb == 0) return false;
  pBytes->assign(cb, 0);
  DWORD cbRead = cb;
  if (!m_pPrinterData->GetUserReg(pszName, pBytes->data(), &cbRead)) {
    pBytes->clear();
    return false;
  }
  pBytes->resize(std::min(cb, cbRead));
  return !pBytes->empty();
}

// Turns the comma-separated text of the value into names and full paths, in the stored order and
// up to kMieImagesMax. A missing value gives an empty list, which Load treats as nothing to
// compare.
std::vector<MieImage> CSecurityPkgLinkFromToReg::ReadMieList() {
  std::vector<MieImage> images;
  std::vector<BYTE> bytes;
  if (!ReadPrinterValue(kMieDataValue, &bytes)) return images;
  bytes.resize(std::min<size_t>(bytes.size(), kMieDataBytes));
  // The division drops an odd last byte, and the text ends at its first zero character even if
  // more data follows.
  std::u16string text(bytes.size() / sizeof(WCHAR), u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(WCHAR));
  if (const size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
  const std::u16string folder = m_pPrinterData && m_pPrinterData->GetDriverDirectory()
                                    ? std::u16string(m_pPrinterData->GetDriverDirectory())
                                    : std::u16string();
  size_t start = 0;
  while (start <= text.size() && images.size() < kMieImagesMax) {
    size_t comma = text.find(u',', start);
    // The last item has no comma behind it, so the text's end stands in for one; the loop then
    // leaves when comma equals the text's size. "a.mie,,b.mie" gives two images, as the empty item
    // is passed over silently.
    if (comma == std::u16string::npos) comma = text.size();
    const std::u16string_view item(text.data() + start, comma - start);
    start = comma + 1;
    // Only a plain name of the driver folder: no folder, no way up.
    if (!IsPlainFileName(item)) {
      if (!item.empty()) DebugPrint("CSecurityPkgLinkFromToReg::ReadMieList(): an image that is no plain name is skipped\n");
      if (comma == text.size()) break;
      continue;
    }
    MieImage image;
    std::u16string_view name = item;
    const size_t dot = item.find(u'.');
    // "logo.mie" is listed under the name "logo", which is the form Load later compares with
    // ImageStem of a stored path. The path below keeps the full file name.
    if (dot != std::u16string_view::npos && zv::EqualsI(item.substr(dot + 1), u"mie")) name = item.substr(0, dot);
    image.name.assign(name.substr(0, kSPKGTextChars - 1));
    image.path = folder;
    if (!image.path.empty() && image.path.back() != u'\\') image.path += u'\\';
    image.path.append(item);
    if (image.path.size() > kSPKGImagePathChars - 1) image.path.resize(kSPKGImagePathChars - 1);
    images.push_back(std::move(image));
    if (comma == text.size()) break;
  }
  return images;
}

// Writes kSWMBuiltIns records, for which the caller must have room. They are zeroed first, so
// fields not set below are zero.
void CSecurityPkgLinkFromToReg::BuildDefaultSWMDefinitions(SecurityWmarkDefinition* pRecords) {
  std::memset(pRecords, 0, kSWMBuiltIns * sizeof(SecurityWmarkDefinition));
  WCHAR szText[kSPKGResStringChars] = {};
  char szAnsi[kSPKGResStringAnsiBytes] = {};
  const BYTE bLanguage = LanguageByte();
  const bool bJapanese = bLanguage == 17;

  // The language font, taken once.
  const LanguageFont& font = FontOf(bLanguage);
  char szFace[kSPKGFaceNameBytes] = {};
  CopyAnsi(szFace, font.pszFace);
  // The low byte of GetVersion is the major Windows version. Below 5 the face name is taken from a
  // string resource instead of the table.
  if (font.wOldFaceId && (GetVersion() & 0xFFu) < 5) {
    LoadResString(font.wOldFaceId, szText, szAnsi);
    CopyAnsi(szFace, szAnsi);
  }
  WCHAR szBlack[kSPKGResStringChars] = {};
  LoadResString(kBlack, szBlack, szAnsi);

  const ModelDataRecord* pHeader = m_pPrinterData ? m_pPrinterData->GetMDRecord(MD_SECTION_HEADER, 0) : nullptr;
  const WORD wContrast = ModelHeader(pHeader).DefaultTextContrast();
  // The model's contrast counts from 1 to 9 and the record's from 0 to 8, so 7 becomes 6. A value
  // outside that range, such as 0, becomes 4.
  const DWORD nContrast = (wContrast >= 1 && wContrast <= 9) ? wContrast - 1u : 4u;
  const bool bOverprintFixed = ModelHeader(pHeader).OverprintIsMandatory();
  const std::u16string folder =
      m_pPrinterData && m_pPrinterData->GetDriverDirectory() ? m_pPrinterData->GetDriverDirectory() : u"";

  struct Row {
    DWORD nType;
    WORD wNameId;
    const char16_t* pszSuffix;
    DWORD dwStyle;
    const char16_t* pszImage;
  };
  // Entries are looked up by name, so the first two rows need different ones. In Japanese they use
  // two strings (8016 and 8020); otherwise they share 8016 and are told apart by " 1" and " 2".
  const Row rows[kSWMBuiltIns] = {
      {kTextWatermark, 8016, bJapanese ? u"" : u" 1", 0, nullptr},
      {kTextWatermark, static_cast<WORD>(bJapanese ? 8020 : 8016), bJapanese ? u"" : u" 2", 2, nullptr},
      {kTextWatermark, 8017, u"", 4, nullptr},
      {kTextWatermark, 8019, u"", 4, nullptr},
      {kImageWatermark, 8180, u"", 0, u"confidential.mie"},
      {kImageWatermark, 8181, u"", 0, u"nocopy.mie"},
  };
  for (size_t i = 0; i < kSWMBuiltIns; ++i) {
    const Row& r = rows[i];
    SecurityWmarkDefinition& d = pRecords[i];
    LoadResString(r.wNameId, szText, szAnsi);
    CopyWide(d.wszName, std::u16string(FieldText(szText).substr(0, 259)) + r.pszSuffix);
    d.dwNameId = r.wNameId;
    d.nType = r.nType;
    if (r.nType == kTextWatermark) {
      // The printed line takes the string without the suffix, so the " 1" or " 2" shows in the
      // list name and not in the watermark.
      CopyWide(d.wszLine[0], FieldText(szText).substr(0, 259));
      d.nLineSource[0] = kSPKGSourceText;
      std::memcpy(d.szFontName, szFace, sizeof(szFace));
      d.nFontSize = 72;
      d.dwFontStyle = r.dwStyle;
      d.nAngle = 30;
    } else {
      CopyWide(d.wszImagePath, folder + r.pszImage);
      d.bOverprint = 1;
    }
    d.crColor = 0;
    CopyWide(d.wszColorName, FieldText(szBlack).substr(0, 259));
    d.dwColorNameId = kBlack;
    d.bOutline = 1;
    d.nPattern = 14;
    d.nShading = 1;
    d.nContrast = nContrast;
    d.bImageInDriverFolder = 1;
    // A model with mandatory overprint forces the flag on text records too, which otherwise leave
    // it at 0.
    if (bOverprintFixed) d.bOverprint = 1;
  }
}

// Writes one record for each image, in the same order, so that index k in the images is index k in
// the records. Load relies on this when it adds missing images. The caller provides the room.
void CSecurityPkgLinkFromToReg::BuildMieDefinitions(const std::vector<MieImage>& images,
                                                    SecurityWmarkDefinition* pRecords) {
  std::memset(pRecords, 0, images.size() * sizeof(SecurityWmarkDefinition));
  WCHAR szBlack[kSPKGResStringChars] = {};
  char szAnsi[kSPKGResStringAnsiBytes] = {};
  LoadResString(kBlack, szBlack, szAnsi);
  const ModelDataRecord* pHeader = m_pPrinterData ? m_pPrinterData->GetMDRecord(MD_SECTION_HEADER, 0) : nullptr;
  const WORD wContrast = ModelHeader(pHeader).DefaultTextContrast();
  for (size_t i = 0; i < images.size(); ++i) {
    SecurityWmarkDefinition& d = pRecords[i];
    d.nType = kImageWatermark;
    // The name comes from the image list and not from a string resource, so it does not change
    // with the language.
    CopyWide(d.wszName, images[i].name);
    d.dwNameId = kMieNameId;
    CopyWide(d.wszImagePath, images[i].path);
    CopyWide(d.wszColorName, FieldText(szBlack).substr(0, 259));
    d.dwColorNameId = kBlack;
    d.bOutline = 1;
    d.nPattern = 14;
    d.nShading = 1;
    d.nContrast = (wContrast >= 1 && wContrast <= 9) ? wContrast - 1u : 4u;
    d.bOverprint = 1;
    d.bImageInDriverFolder = 1;
  }
}

// Fills kIDTBuiltIns records with the same date, user, computer and MAC address items. The values
// are a snapshot taken when the records are built.
void CSecurityPkgLinkFromToReg::BuildDefaultIDTDefinitions(IDTrackingDefinition* pRecords) {
  std::memset(pRecords, 0, kIDTBuiltIns * sizeof(IDTrackingDefinition));
  WCHAR szText[kSPKGResStringChars] = {};
  char szAnsi[kSPKGResStringAnsiBytes] = {};
  WCHAR szBlack[kSPKGResStringChars] = {};
  LoadResString(kBlack, szBlack, szAnsi);

  // The four live items, from a settings object of the printer.
  CSPKGSettings settings(kSPKGKindIDTracking);
  settings.SetPrinterData(m_pPrinterData);
  const BYTE bAnsi = (m_pPrinterData && m_pPrinterData->GetPlatform() == 3) ? 1 : 0;
  WCHAR szDate[kSPKGResStringChars] = {}, szUser[kSPKGResStringChars] = {}, szComputer[kSPKGResStringChars] = {},
        szMac[kSPKGResStringChars] = {};
  char szNarrow[kSPKGResStringAnsiBytes] = {};
  // Read once ahead of the loop, so the records cannot differ in their date and time.
  settings.GetDateTimeString(szDate, szNarrow, bAnsi, kSPKGTextChars);
  settings.GetUserName(szUser, kSPKGTextChars, bAnsi);
  settings.GetComputerName(szComputer, kSPKGTextChars, bAnsi);
  settings.GetMACAddress(szMac);

  for (size_t i = 0; i < kIDTBuiltIns; ++i) {
    IDTrackingDefinition& d = pRecords[i];
    const WORD wNameId = i == 0 ? 8219 : 8220;
    LoadResString(wNameId, szText, szAnsi);
    CopyWide(d.wszName, FieldText(szText).substr(0, 259));
    d.dwNameId = wNameId;
    CopyWide(d.wszItem[0], FieldText(szDate).substr(0, 259));
    d.nItemKind[0] = kSPKGSourceDateTime;
    CopyWide(d.wszItem[1], FieldText(szUser).substr(0, 259));
    d.nItemKind[1] = kSPKGSourceUserName;
    CopyWide(d.wszItem[2], FieldText(szComputer).substr(0, 259));
    d.nItemKind[2] = kSPKGSourceComputerName;
    CopyWide(d.wszItem[3], FieldText(szMac).substr(0, 259));
    d.nItemKind[3] = kSPKGSourceMACAddress;
    // The second record also gets a job name item at index 5; index 4 stays empty with kind 0 from
    // the memset.
    if (i == 1) {
      LoadResString(8274, szText, szAnsi);
      CopyWide(d.wszItem[5], FieldText(szText).substr(0, 259));
      d.nItemKind[5] = kSPKGSourceJobName;
    }
    d.crColor = 0;
    CopyWide(d.wszColorName, FieldText(szBlack).substr(0, 259));
    d.dwColorNameId = kBlack;
    d.wDotSize = 0;
    d.wMode = 3;
    d.bBuiltIn = 1;
  }
}

// ---- The list ---------------------------------------------------------------

SecurityDefinitionNode* CSecurityPkgLinkFromToReg::Append(DWORD dwKind, const void* pDefinition, size_t cb,
                                                          BYTE bUser) {
  // The list starts with a head node that holds no definition and spares the insert and remove
  // code a special case for the first entry. Without it there is no list, and nothing is added.
  if (!m_pHead) return nullptr;
  auto* pNode = new (std::nothrow) SecurityDefinitionNode{};
  if (!pNode) return nullptr;
  pNode->dwKind = dwKind;
  // Copies the definition, so the caller keeps its own. A definition shorter than the node's
  // buffer leaves the remaining bytes zero from the node's initialisation.
  std::memcpy(pNode->abDefinition, pDefinition, std::min(cb, sizeof(pNode->abDefinition)));
  pNode->bUser = bUser;
  // Starting at the remembered tail avoids a walk over the whole list; an empty list starts at the
  // head node.
  SecurityDefinitionNode* pLast = m_pTail ? m_pTail : m_pHead;
  while (pLast->pNext) pLast = pLast->pNext;
  pLast->pNext = pNode;
  m_pTail = pNode;
  if (!m_pFirst) m_pFirst = pNode;
  ++m_nCount;
  return pNode;
}

SecurityDefinitionNode* CSecurityPkgLinkFromToReg::AddSWMEntry(const SecurityWmarkDefinition* pDefinition,
                                                               BYTE bUser) {
  if (!pDefinition) return nullptr;
  return Append(kSPKGKindWatermark, pDefinition, sizeof(*pDefinition), bUser);
}

SecurityDefinitionNode* CSecurityPkgLinkFromToReg::AddIDTEntry(const IDTrackingDefinition* pDefinition, BYTE bUser) {
  if (!pDefinition) return nullptr;
  return Append(kSPKGKindIDTracking, pDefinition, sizeof(*pDefinition), bUser);
}

// The index counts from 0 and skips the head node. A negative index or one past the end gives
// null.
SecurityDefinitionNode* CSecurityPkgLinkFromToReg::GetEntry(INT nIndex) {
  if (nIndex < 0 || !m_pHead) return nullptr;
  SecurityDefinitionNode* p = m_pHead->pNext;
  for (INT i = 0; p && i < nIndex; ++i) p = p->pNext;
  return p;
}

// Walks to the node before the wanted one, since a singly linked list can be relinked only from
// there. Returns 1 after a removal and 0 if there is no such entry.
INT CSecurityPkgLinkFromToReg::RemoveEntry(INT nIndex) {
  if (nIndex < 0 || !m_pHead) return 0;
  SecurityDefinitionNode* pPrev = m_pHead;
  for (INT i = 0; pPrev->pNext && i < nIndex; ++i) pPrev = pPrev->pNext;
  SecurityDefinitionNode* p = pPrev->pNext;
  if (!p) return 0;
  pPrev->pNext = p->pNext;
  if (m_pFirst == p) m_pFirst = m_pHead->pNext;
  // When the last remaining entry goes, the tail becomes null and not the head node, which makes
  // the next Append begin at the head. Left unchanged, the tail would point to freed memory.
  if (m_pTail == p) m_pTail = pPrev == m_pHead ? nullptr : pPrev;
  delete p;
  --m_nCount;
  return 1;
}

// Compares with case, unlike FindEntry, and removes the first match. It returns at once, so the
// loop does not step on from the deleted node.
INT CSecurityPkgLinkFromToReg::RemoveEntryByName(LPCWSTR pszName) {
  if (!pszName || !pszName[0] || !m_pHead) return 0;
  INT i = 0;
  for (SecurityDefinitionNode* p = m_pHead->pNext; p; p = p->pNext, ++i) {
    if (FieldText(p->Watermark()->wszName) == std::u16string_view(pszName)) return RemoveEntry(i);
  }
  return 0;
}

// Ignores case and returns the first match, or null for an empty name. A node of an unknown kind
// ends the search, since its name could not be located.
SecurityDefinitionNode* CSecurityPkgLinkFromToReg::FindEntry(LPCWSTR pszName) {
  if (!pszName || !pszName[0] || !m_pHead) return nullptr;
  for (SecurityDefinitionNode* p = m_pHead->pNext; p; p = p->pNext) {
    if (p->dwKind != kSPKGKindWatermark && p->dwKind != kSPKGKindIDTracking) return nullptr;
    const std::u16string_view name = p->dwKind == kSPKGKindWatermark ? FieldText(p->Watermark()->wszName)
                                                                     : FieldText(p->IDTracking()->wszName);
    if (zv::EqualsI(name, pszName)) return p;
  }
  return nullptr;
}

// 0 means a shared entry as well as no entry at all; FindEntry tells the two apart.
BYTE CSecurityPkgLinkFromToReg::IsUserEntry(LPCWSTR pszName) {
  const SecurityDefinitionNode* p = FindEntry(pszName);
  return p ? p->bUser : 0;
}

// Overwrites the bytes in place, so the entry keeps its position and pointers to the node stay
// valid. The new definition may carry another name, under which it must be looked up afterwards.
SecurityDefinitionNode* CSecurityPkgLinkFromToReg::ReplaceEntry(LPCWSTR pszName,
                                                                const SecurityWmarkDefinition* pDefinition,
                                                                BYTE bUser) {
  SecurityDefinitionNode* p = FindEntry(pszName);
  if (!p || !pDefinition) return nullptr;
  p->bUser = bUser;
  std::memcpy(p->abDefinition, pDefinition, sizeof(*pDefinition));
  return p;
}

// Falls back to the first entry when the name is empty or unknown, so a result does not prove that
// the name exists. Null means that the list is empty.
SecurityWmarkDefinition* CSecurityPkgLinkFromToReg::FindSWMDefinition(LPCWSTR pszName) {
  if (!m_pHead || !m_pHead->pNext) return nullptr;
  if (pszName && pszName[0]) {
    for (SecurityDefinitionNode* p = m_pHead->pNext; p; p = p->pNext)
      if (zv::EqualsI(FieldText(p->Watermark()->wszName), pszName)) return p->Watermark();
  }
  return m_pHead->pNext->Watermark();
}

// Uses the same fallback to the first entry as FindSWMDefinition, for an ID tracking list.
IDTrackingDefinition* CSecurityPkgLinkFromToReg::FindIDTDefinition(LPCWSTR pszName) {
  if (!m_pHead || !m_pHead->pNext) return nullptr;
  if (pszName && pszName[0]) {
    for (SecurityDefinitionNode* p = m_pHead->pNext; p; p = p->pNext)
      if (zv::EqualsI(FieldText(p->IDTracking()->wszName), pszName)) return p->IDTracking();
  }
  return m_pHead->pNext->IDTracking();
}

// Deletes the head node too, so after this call nothing can be added until Load makes a new one.
// Pointers handed out by the find and copy methods are invalid from here on.
void CSecurityPkgLinkFromToReg::RemoveAll() {
  SecurityDefinitionNode* p = m_pHead;
  while (p) {
    SecurityDefinitionNode* pNext = p->pNext;
    delete p;
    p = pNext;
  }
  m_pHead = nullptr;
  m_pFirst = nullptr;
  m_pTail = nullptr;
  m_nCount = 0;
}

// Appends pointers into the nodes, not copies, and does not clear the array first. They stay valid
// until the node is removed or the list is loaded again. Watermarks are given by the start of the
// record, ID tracking by its name field.
void CSecurityPkgLinkFromToReg::CopyEntriesTo(std::vector<const void*>* pArray, DWORD dwKind) {
  if (!pArray || !m_pHead || (dwKind != kSPKGKindWatermark && dwKind != kSPKGKindIDTracking)) return;
  for (SecurityDefinitionNode* p = m_pHead->pNext; p; p = p->pNext)
    pArray->push_back(dwKind == kSPKGKindWatermark ? static_cast<const void*>(p->abDefinition)
                                                   : static_cast<const void*>(p->IDTracking()->wszName));
}

// ---- Colours ----------------------------------------------------------------

bool CSecurityPkgLinkFromToReg::IsColorDevice() {
  if (!m_pPrinterData) return false;
  return ModelHeader(m_pPrinterData->GetMDRecord(MD_SECTION_HEADER, 0)).IsColorDevice();
}

// Answers whether colour can be used now, not just whether the device has it: the administrator's
// lock, the model's colour option and the current colour mode can each rule it out.
bool CSecurityPkgLinkFromToReg::IsColorAvailable() {
  if (!IsColorDevice()) return false;
  const ModelDataRecord* pHeader = m_pPrinterData->GetMDRecord(MD_SECTION_HEADER, 0);
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  // Without a PDMAIN the lock counts as not released, so the mono bit in the setup then decides.
  const BYTE bLockReleased = m_pMain ? m_pMain->bColorLockReleased : 0;
  if (pSetup && (pSetup->sAdminFlags.dwFlags & kMonoLockBit) && bLockReleased == 0) return false;
  if (ModelHeader(pHeader).HonoursColourLockOption() && pSetup && (pSetup->dwOptionFlags & kColorOptionSetupBit))
    return false;
  if (m_pMain) {
    // Only the low three bits hold the mode: a value of 10 is masked to 2, which is mono.
    // Automatic mode rules out colour only together with its mono flag.
    const WORD wMode = m_pMain->Color.wColorMode & 7;
    if (wMode == kColorModeMono) return false;
    if (wMode == kColorModeAuto && (m_pMain->Color.wFlags & kColorFlagMonoAuto)) return false;
  }
  return true;
}

// Brings the colour value, the name id and the name text of each watermark into agreement, with
// the names in the current language. Stored records may hold names from another language.
void CSecurityPkgLinkFromToReg::NormalizeColors() {
  if (!m_pHead) return;
  struct Known {
    DWORD cr;
    WORD wId;
    WCHAR szName[kSPKGResStringChars];
  };
  // The values have red in the lowest byte, so 0x00FFFF is red plus green, which makes yellow.
  // Black must stay first, as known[0] supplies the fallback name below.
  Known known[4] = {{0, kBlack, {}}, {0x00FFFF, kYellow, {}}, {0xFFFF00, kCyan, {}}, {0xFF00FF, kMagenta, {}}};
  char szAnsi[kSPKGResStringAnsiBytes] = {};
  for (Known& k : known) LoadResString(k.wId, k.szName, szAnsi);
  const bool bColor = IsColorAvailable();
  for (SecurityDefinitionNode* p = m_pHead->pNext; p; p = p->pNext) {
    if (p->dwKind != kSPKGKindWatermark) continue;
    SecurityWmarkDefinition& d = *p->Watermark();
    const Known* pKnown = nullptr;
    for (const Known& k : known)
      if (k.cr == d.crColor) pKnown = &k;
    // Without colour, cyan, magenta and custom values become black. Yellow passes here and is left
    // to RestrictColors, which acts on colour devices alone.
    if (!bColor && (!pKnown || pKnown->wId == kCyan || pKnown->wId == kMagenta)) {
      d.crColor = 0;
      d.dwColorNameId = kBlack;
    }
    WCHAR szName[kSPKGResStringChars] = {};
    // The id is tried first, so a valid one renews the name. The code below is reached when the id
    // has no string; the stored name is then matched against the known names, and without a match
    // the entry becomes black.
    LoadResString(d.dwColorNameId, szName, szAnsi);
    const std::u16string_view name = FieldText(szName).substr(0, kSPKGColourNameChars - 1);
    if (!name.empty()) {
      CopyWide(d.wszColorName, name);
      continue;
    }
    const Known* pByName = nullptr;
    for (const Known& k : known)
      if (!FieldText(k.szName).empty() && FieldText(d.wszColorName) == FieldText(k.szName).substr(0, kSPKGColourNameChars - 1))
        pByName = &k;
    if (pByName) {
      d.dwColorNameId = pByName->wId;
    } else {
      CopyWide(d.wszColorName, FieldText(known[0].szName).substr(0, kSPKGColourNameChars - 1));
      d.crColor = 0;
      d.dwColorNameId = kBlack;
    }
  }
}

// Does nothing on a device without colour. On a colour device where colour is ruled out, the four
// named colours turn black; where it is available, just entries with the black id are rewritten,
// which makes their value and name agree.
void CSecurityPkgLinkFromToReg::RestrictColors() {
  if (!m_pHead || !IsColorDevice()) return;
  const bool bColor = IsColorAvailable();
  WCHAR szBlack[kSPKGResStringChars] = {};
  char szAnsi[kSPKGResStringAnsiBytes] = {};
  LoadResString(kBlack, szBlack, szAnsi);
  for (SecurityDefinitionNode* p = m_pHead->pNext; p; p = p->pNext) {
    if (p->dwKind != kSPKGKindWatermark) continue;
    SecurityWmarkDefinition& d = *p->Watermark();
    const DWORD id = d.dwColorNameId;
    const bool bTouch = bColor ? id == kBlack : (id == kBlack || id == kCyan || id == kMagenta || id == kYellow);
    if (!bTouch) continue;
    d.crColor = 0;
    d.dwColorNameId = kBlack;
    CopyWide(d.wszColorName, FieldText(szBlack).substr(0, kSPKGColourNameChars - 1));
  }
}

// ---- Fonts ------------------------------------------------------------------

void CSecurityPkgLinkFromToReg::CheckFonts(size_t nShared) {
  // Picks the replacement face by the same rule as BuildDefaultSWMDefinitions, so a replaced font
  // matches that of a fresh built-in.
  const LanguageFont& font = FontOf(LanguageByte());
  char szFace[kSPKGFaceNameBytes] = {};
  CopyAnsi(szFace, font.pszFace);
  if (font.wOldFaceId && (GetVersion() & 0xFFu) < 5) {
    WCHAR szText[kSPKGResStringChars] = {};
    char szAnsi[kSPKGResStringAnsiBytes] = {};
    LoadResString(font.wOldFaceId, szText, szAnsi);
    CopyAnsi(szFace, szAnsi);
  }
  m_faces.clear();
  if (HDC hdc = GetDC(nullptr)) {
    // One pass is for the language's character set and one for set 0, so Latin faces are found as
    // well. A face can be listed twice, which does not matter for the search below.
    for (BYTE bCharSet : {font.bCharSet, BYTE{0}}) {
      LOGFONTA lf{};
      lf.lfCharSet = bCharSet;
      EnumFontFamiliesExA(hdc, &lf, AddTrueTypeFace, reinterpret_cast<LPARAM>(&m_faces), 0);
    }
    ReleaseDC(nullptr, hdc);
  }
  // Shared entries stand at the front of the list, so counting to nShared leaves the user's own
  // entries with the font they were saved with.
  SecurityDefinitionNode* p = m_pFirst;
  for (size_t i = 0; p && i < nShared; ++i, p = p->pNext) {
    SecurityWmarkDefinition& d = *p->Watermark();
    // The extra byte guarantees a terminator even if the stored name fills its whole field.
    char szName[kSPKGFaceNameBytes + 1] = {};
    std::memcpy(szName, d.szFontName, kSPKGFaceNameBytes);
    DebugPrint("Fontname is [%s]\n", szName);
    // The comparison is exact, including case. If no device context was available, the face list
    // is empty and each record checked gets the replacement face.
    if (std::find(m_faces.begin(), m_faces.end(), std::string(szName)) == m_faces.end()) CopyAnsi(d.szFontName, szFace);
  }
}

// ---- Load and save ----------------------------------------------------------

bool CSecurityPkgLinkFromToReg::LoadSWMList() { return Load(kSWMSource); }
bool CSecurityPkgLinkFromToReg::LoadIDTList() { return Load(kIDTSource); }
bool CSecurityPkgLinkFromToReg::SaveSWMList() { return Save(kSWMSource); }
bool CSecurityPkgLinkFromToReg::SaveIDTList() { return Save(kIDTSource); }

// Appends the built-ins behind the entries already there and does not empty the list. A Load call
// must have come first. The result of the automatic save does not affect the return value.
bool CSecurityPkgLinkFromToReg::ResetSWMList() {
  if (!m_pHead) return false;
  SecurityWmarkDefinition records[kSWMBuiltIns];
  BuildDefaultSWMDefinitions(records);
  for (const SecurityWmarkDefinition& d : records)
    if (!AddSWMEntry(&d, 0)) return false;
  if (!m_bNoAutoSave) SaveSWMList();
  return true;
}

bool CSecurityPkgLinkFromToReg::ResetIDTList() {
  if (!m_pHead) return false;
  IDTrackingDefinition records[kIDTBuiltIns];
  BuildDefaultIDTDefinitions(records);
  for (const IDTrackingDefinition& d : records)
    if (!AddIDTEntry(&d, 0)) return false;
  if (!m_bNoAutoSave) SaveIDTList();
  return true;
}

// Gathers shared records, then the user's, compares them with the image list, and builds the nodes
// from the result. Missing stored values are no failure, as the built-ins take their place; false
// means that memory ran out, and the list may then be partly filled.
bool CSecurityPkgLinkFromToReg::Load(const Source& s) {
  RemoveAll();
  m_pHead = new (std::nothrow) SecurityDefinitionNode{};
  if (!m_pHead) return false;
  const bool bWatermark = s.dwKind == kSPKGKindWatermark;
  const size_t cbRecord = s.cbRecord;

  // The shared part: the Temp twins while the block asks for them.
  DWORD dwTemp = 0;
  if (m_pBlock)
    std::memcpy(&dwTemp, reinterpret_cast<const BYTE*>(m_pBlock) + offsetof(SecurityPackageBlock, dwReserved),
                sizeof(dwTemp));
  std::vector<BYTE> countBytes;
  // The choice made for the count also holds for the data, so the two come from the same pair. If
  // the Temp count cannot be read, the ordinary pair is used.
  bool bTemp = false;
  if (dwTemp != 0 && ReadPrinterValue(s.pszTempCount, &countBytes)) bTemp = true;
  if (!bTemp) ReadPrinterValue(s.pszCount, &countBytes);
  const uint64_t nStored = countBytes.empty() ? 0 : ReadDword(countBytes);
  std::vector<BYTE> stored;
  bool bBuiltIns = nStored == 0 || !ReadPrinterValue(bTemp ? s.pszTempData : s.pszData, &stored);
  // A count above the data's size leaves no byte for a record: the shared
  // part is missing, not that many empty records.
  if (!bBuiltIns && nStored > stored.size()) bBuiltIns = true;

  const std::vector<MieImage> images = bWatermark ? ReadMieList() : std::vector<MieImage>();

  // Records of the shared part, each cbRecord bytes.
  size_t nShared = 0;
  std::vector<BYTE> records;
  if (bBuiltIns) {
    // Built-ins come first and images behind them. The comparison below depends on this order, as
    // it leaves indexes under kSWMBuiltIns alone.
    nShared = s.nBuiltIns + images.size();
    records.assign(nShared * cbRecord, 0);
    if (bWatermark) {
      BuildDefaultSWMDefinitions(reinterpret_cast<SecurityWmarkDefinition*>(records.data()));
      if (!images.empty())
        BuildMieDefinitions(images, reinterpret_cast<SecurityWmarkDefinition*>(records.data()) + kSWMBuiltIns);
    } else {
      BuildDefaultIDTDefinitions(reinterpret_cast<IDTrackingDefinition*>(records.data()));
    }
  } else {
    nShared = static_cast<size_t>(nStored);
    // The record size is worked out from the data, so records of another size still load. With
    // 6000 bytes and a count of 6 the stride is 1000; a shorter record leaves zeros at its end, a
    // longer one is cut. The count cannot be 0 here, as that selects the built-ins.
    const size_t cbStride = static_cast<size_t>(stored.size() / nStored);
    records.assign(nShared * cbRecord, 0);
    for (size_t i = 0; i < nShared; ++i)
      std::memcpy(records.data() + i * cbRecord, stored.data() + i * cbStride, std::min(cbStride, cbRecord));
    if (bWatermark) {
      // The built-ins' line 1 follows the current language.
      SecurityWmarkDefinition scratch[kSWMBuiltIns];
      // Records are matched by position, and just the first line is taken over; the other settings
      // of a stored built-in remain as they were saved.
      BuildDefaultSWMDefinitions(scratch);
      auto* pRecords = reinterpret_cast<SecurityWmarkDefinition*>(records.data());
      for (size_t i = 0; i < std::min(nShared, kSWMBuiltIns); ++i)
        std::memcpy(pRecords[i].wszLine[0], scratch[i].wszLine[0], sizeof(scratch[i].wszLine[0]));
    }
  }

  // The user's own part: only the records that lie wholly in its data.
  std::vector<BYTE> userBytes, userCount;
  size_t nUser = 0;
  if (ReadUserValue(s.pszData, &userBytes) && ReadUserValue(s.pszCount, &userCount))
    nUser = static_cast<size_t>(std::min<uint64_t>(ReadDword(userCount), userBytes.size() / cbRecord));
  records.resize((nShared + nUser) * cbRecord);
  if (nUser) std::memcpy(records.data() + nShared * cbRecord, userBytes.data(), nUser * cbRecord);

  // The images of "MIEData" against the stored image definitions.
  bool bSharedChanged = false;
  // Freshly built defaults already contain the images, and an empty image list must not delete
  // stored image records, so both cases skip the comparison.
  if (bWatermark && !bBuiltIns && !images.empty()) {
    std::vector<SecurityWmarkDefinition> scratch(images.size());
    BuildMieDefinitions(images, scratch.data());
    std::vector<SecurityWmarkDefinition> all(nShared + nUser);
    // Copying bytes into typed records needs the watermark record size in the source description
    // to equal the size of SecurityWmarkDefinition.
    std::memcpy(all.data(), records.data(), records.size());
    // Both conditions matter: an image from outside the driver folder is not expected in the list
    // and must not be dropped for being absent from it.
    auto isImage = [](const SecurityWmarkDefinition& d) { return d.nType == kImageWatermark && d.bImageInDriverFolder; };
    std::vector<bool> present(images.size(), false), matched(all.size(), false);
    // Looks through shared and user records alike, so an image that the user has a record for is
    // not added again as a shared one.
    for (size_t k = 0; k < images.size(); ++k)
      for (size_t j = kSWMBuiltIns; j < all.size(); ++j)
        if (isImage(all[j]) && ImageStem(FieldText(all[j].wszImagePath)) == images[k].name) {
          present[k] = true;
          matched[j] = true;
        }
    std::vector<SecurityWmarkDefinition> kept;
    size_t nSharedLeft = 0, nUserLeft = 0;
    for (size_t j = 0; j < all.size(); ++j) {
      if (j >= kSWMBuiltIns && isImage(all[j]) && !matched[j]) {
        // A dropped user record does not set the flag, so it alone does not cause a save.
        if (j < nShared) bSharedChanged = true;
        continue;
      }
      kept.push_back(all[j]);
      (j < nShared ? nSharedLeft : nUserLeft)++;
    }
    std::vector<SecurityWmarkDefinition> merged;
    const size_t nHead = std::min(kSWMBuiltIns, kept.size());
    merged.insert(merged.end(), kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(nHead));
    // New images go in directly behind the built-ins, which keeps the shared records ahead of the
    // user's. With eight shared and two user records, nothing dropped and one new image, nShared
    // becomes 9 and nUser stays 2.
    for (size_t k = 0; k < images.size(); ++k)
      if (!present[k]) {
        merged.push_back(scratch[k]);
        ++nSharedLeft;
        bSharedChanged = true;
      }
    merged.insert(merged.end(), kept.begin() + static_cast<std::ptrdiff_t>(nHead), kept.end());
    nShared = nSharedLeft;
    nUser = nUserLeft;
    records.assign(merged.size() * cbRecord, 0);
    if (!merged.empty()) std::memcpy(records.data(), merged.data(), records.size());
  }

  // The nodes.
  for (size_t i = 0; i < nShared; ++i)
    if (!Append(s.dwKind, records.data() + i * cbRecord, cbRecord, 0)) return false;
  for (size_t i = 0; i < nUser; ++i) {
    const BYTE* pRecord = records.data() + (nShared + i) * cbRecord;
    WCHAR szName[kSPKGTextChars] = {};
    std::memcpy(szName, pRecord + (bWatermark ? offsetof(SecurityWmarkDefinition, wszName)
                                              : offsetof(IDTrackingDefinition, wszName)),
                sizeof(szName));
    // The name comes from stored bytes and may lack a terminator, which FindEntry needs.
    szName[kSPKGTextChars - 1] = 0;
    // A user record whose name is already in the list, ignoring case, is skipped: the shared entry
    // wins, and of two equal user names the first.
    if (FindEntry(szName)) continue;
    if (!Append(s.dwKind, pRecord, cbRecord, 1)) return false;
  }

  // Must come before the font and colour adjustments, which depend on this system and its current
  // settings and so are not written by this save. A changed image list is saved even when
  // automatic saving is off.
  if ((bBuiltIns && !m_bNoAutoSave) || bSharedChanged) Save(s);

  if (bWatermark) {
    if (m_pFirst && m_pFirst->Watermark()->nType == kTextWatermark) CheckFonts(nShared);
    // NormalizeColors goes first because RestrictColors decides by the name id, which is reliable
    // only after it was matched with the colour.
    NormalizeColors();
    RestrictColors();
  }
  return true;
}

// Writes one part per call: the user's if there are user entries or a stored user count above 0,
// and otherwise the shared one.
bool CSecurityPkgLinkFromToReg::Save(const Source& s) {
  if (!m_pPrinterData) return false;
  std::vector<BYTE> user, shared;
  DWORD nUser = 0, nShared = 0;
  for (SecurityDefinitionNode* p = m_pHead ? m_pHead->pNext : nullptr; p; p = p->pNext) {
    // Exactly 1 marks a user entry; another value counts as shared. The list order is kept within
    // each part.
    std::vector<BYTE>& to = p->bUser == 1 ? user : shared;
    to.insert(to.end(), p->abDefinition, p->abDefinition + s.cbRecord);
    ++(p->bUser == 1 ? nUser : nShared);
  }
  std::vector<BYTE> storedUserCount;
  ReadUserValue(s.pszCount, &storedUserCount);
  // Gives the registry call a valid address when the user's data is empty.
  const BYTE bNone = 0;
  // The data goes first, then the count, so that a count never stands over
  // records that were not written.
  if (nUser > 0 || (!storedUserCount.empty() && ReadDword(storedUserCount) > 0)) {
    // This also runs when the last user entry was removed: empty data and a count of 0 replace the
    // old values, so the next Load does not bring the entries back.
    const bool bOk = m_pPrinterData->SetUserReg(s.pszData, user.empty() ? &bNone : user.data(), REG_BINARY,
                                                static_cast<DWORD>(user.size())) &&
                     m_pPrinterData->SetUserReg(s.pszCount, &nUser, REG_DWORD, sizeof(nUser));
    if (!bOk) DebugPrint("CSecurityPkgLinkFromToReg::Save(): the user's %s could not be written\n", s.pszData);
    return bOk;
  }
  // A client does not write the shared part, and neither does a caller without its own printer
  // handle. Both cases return true, so success does not prove that something was stored.
  if (m_pPrinterData->IsThisClient()) return true;
  HANDLE hPrinter = m_pPrinterData->GetOwnHandle();
  if (!hPrinter) return true;
  bool bOk = true;
  // With no shared entries the old data stays and just the count becomes 0. Load takes a count of
  // 0 as missing and builds the built-ins again.
  if (nShared) {
    bOk = m_pPrinterData->SetPrinterReg(s.pszData, REG_BINARY, shared.data(), static_cast<DWORD>(shared.size()),
                                        hPrinter);
  }
  // A failed data write skips the count, so the previous count stays in place.
  bOk = bOk && m_pPrinterData->SetPrinterReg(s.pszCount, REG_DWORD, &nShared, sizeof(nShared), hPrinter);
  if (!bOk) DebugPrint("CSecurityPkgLinkFromToReg::Save(): %s could not be written\n", s.pszData);
  return bOk;
}
