// PrintTicket readers of the job handling: job storage with its barcode,
// virtual mailboxes and user box, the box selection, access-code and
// user-box parameters, the job name and the save-to-file settings.
//
// A password from the ticket goes only into the field or store named here
// and into no log line.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <cstring>
#include <string>

#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "pt2dm.h"
#include "pt2dm_option.h"
#include "pt2dm_reader_support.h"
#include "pt_xml_handler.h"

using ptjobs::FirstOption;
using ptjobs::IsPrivate;
using ptjobs::OptionName;
using ptjobs::OptionNs;
using pt2dm::MainOf;
using zv::com::ComPtr;

namespace {

constexpr DWORD kModeMask = 0xFFFFF;        // bits 0-19 of the retention word
constexpr DWORD kRetentionOn = 1u << 20;
constexpr DWORD kUseAccessCode = 1u << 21;
constexpr DWORD kAltModeMask = 0x3FFFFFFF;  // bits 0-29 of the second word
constexpr DWORD kAltOn = 1u << 30;
constexpr DWORD kVmbPrompt = 1u << 26;

enum Mode : DWORD {
  kModeJobStorage = 2,
  kModeVirtualMailbox = 7,
  kModePrintBox = 8,
  kModeUserBox = 10,
};


// The model keeps job storage on in bit 20 of the retention word (else in
// bit 30 of the second word).
bool UsesRetentionBit(const IZvPT2DM* p) { return ptjobs::HeaderOf(p).Has(mh::kJobRetentionStorage); }

bool StorageOn(const PDMAIN* m) { return (m->dwJobRetention & kRetentionOn) || (m->JobStorage.dwAltMode & kAltOn); }
bool StorageOnByModel(const IZvPT2DM* p, const PDMAIN* m) {
  return UsesRetentionBit(p) ? (m->dwJobRetention & kRetentionOn) != 0 : (m->JobStorage.dwAltMode & kAltOn) != 0;
}
DWORD StorageMode(const PDMAIN* m) { return m->dwJobRetention & kModeMask; }

}  // namespace

namespace ptjobs {

// The placement code of a barcode position (0 upper left ... 3 lower right).
DWORD GetBarcodeCode(bool bVertical, DWORD position) {
  static constexpr DWORD kHorizontal[4] = {4, 3, 7, 0};
  static constexpr DWORD kVertical[4] = {5, 2, 6, 1};
  return (bVertical ? kVertical : kHorizontal)[position & 3];
}

void SetVmbBit(PDMAIN* m, unsigned n) {
  if (m && n < 256) m->Vmb.dwBoxBits[n / 32] |= 1u << (n % 32);
}

// The mailbox number of a list option named "VMB" and hexadecimal digits;
// false when the name holds no number from 0 to 255.
bool MailboxNumber(const std::u16string& local, unsigned* pNumber) {
  const size_t at = local.find(u"VMB");
  if (at == std::u16string::npos) return false;
  unsigned n = 0;
  size_t digits = 0;
  for (size_t i = at + 3; i < local.size(); ++i, ++digits) {
    const int d = pt2dm::HexDigit(local[i]);
    if (d < 0) break;
    n = n * 16 + static_cast<unsigned>(d);
    if (n > 255) return false;
  }
  if (digits == 0) return false;
  *pNumber = n;
  return true;
}

// The barcode of a stored job (bits of pdMain +480).
HRESULT ReadBarcode(IZvPT2DM* p, ZvPTXMLHandler* pXml, IXMLDOMElement* pStorage) {
  PDMAIN* m = MainOf(*p);
  if (!m || !pXml || !pStorage) return 1;
  if (!HeaderOf(p).Has(mh::kStoredJobBarcode) || HeaderOf(p).Has(mh::kNoJobBarcode)) return S_OK;
  const DWORD mode = StorageMode(m);
  if (!StorageOn(m) || (mode != 5 && mode != 6)) return S_OK;
  DWORD& flags = m->Barcode.dwFlags;
  ComPtr<IXMLDOMElement> barcode;
  HRESULT hr = pXml->FindFeature(pStorage, pt::kPriv, u"JobBarcode", &barcode);
  if (FAILED(hr)) return hr;
  if (barcode) {
    OptionName o;
    if (FirstOption(pXml, barcode.Get(), &o) == S_OK) {
      if (IsPrivate(o, u"FirstPageOnly"))
        flags = (flags | 1u) & ~2u;
      else if (IsPrivate(o, u"AllPages"))
        flags |= 3u;
      else
        flags &= ~3u;
    }
  }
  if (!(flags & 1u)) return S_OK;
  // The details stand inside the barcode Feature, else at the top level.
  IXMLDOMNode* pParent = barcode ? static_cast<IXMLDOMNode*>(barcode.Get()) : nullptr;
  ComPtr<IXMLDOMElement> id, position, orientation;
  pXml->FindFeature(pParent, pt::kPriv, u"PrintBarcodeID", &id);
  DWORD printId = 0;
  if (p->ReadOnOffOption(pXml, id.Get(), &printId) == S_OK && printId)
    flags |= 4u;
  else
    flags &= ~4u;
  pXml->FindFeature(pParent, pt::kPriv, u"BarcodePosition", &position);
  OptionName o;
  if (position && FirstOption(pXml, position.Get(), &o) == S_OK) {
    DWORD pos = 0;
    if (IsPrivate(o, u"UpperRight"))
      pos = 1;
    else if (IsPrivate(o, u"LowerLeft"))
      pos = 2;
    else if (IsPrivate(o, u"LowerRight"))
      pos = 3;
    flags = (flags & ~(3u << 7)) | (pos << 7);
  }
  pXml->FindFeature(pParent, pt::kPriv, u"BarcodeOrientation", &orientation);
  if (orientation && FirstOption(pXml, orientation.Get(), &o) == S_OK) {
    if (IsPrivate(o, u"Vertical"))
      flags |= 1u << 9;
    else
      flags &= ~(1u << 9);
  }
  const DWORD code = GetBarcodeCode((flags >> 9) & 1u, (flags >> 7) & 3u);
  flags = (flags & ~(0xFu << 3)) | (code << 3);
  return S_OK;
}

// How the user box is chosen at print time.
HRESULT ReadUserBoxMode(IZvPT2DM* p, ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature) {
  PDMAIN* m = MainOf(*p);
  if (!m || !pXml || !pFeature) return 1;
  if (!HeaderOf(p).Has(mh::kUserBox) || !StorageOn(m) || StorageMode(m) != kModeUserBox) return S_OK;
  OptionName o;
  const HRESULT hr = FirstOption(pXml, pFeature, &o);
  if (hr != S_OK) return hr;
  WORD mode = 0;
  if (IsPrivate(o, u"UseSpecificBox"))
    mode = 1;
  else if (IsPrivate(o, u"DisplayList"))
    mode = 2;
  else if (IsPrivate(o, u"VerifyUsername"))
    mode = 3;
  m->UserBox.wUserBoxMode = mode;
  return S_OK;
}

// Whether the conversion runs in the shell, which keeps box numbers and
// passwords for the user instead of in the DEVMODE.
bool RunsInShell() {
  WCHAR szImage[260] = {};
  const DWORD cch = GetModuleFileNameW(nullptr, szImage, 260);
  szImage[cch < 260 ? cch : 259] = 0;
  std::u16string image(szImage);
  for (char16_t& c : image)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return image.find(u"explorer.exe") != std::u16string::npos;
}

}  // namespace ptjobs

using namespace ptjobs;

HRESULT IZvPT2DM::ReadJobStorage(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  OptionName o;
  HRESULT result = FirstOption(pXml, pElement, &o);
  if (result == S_OK) {
    if (o.ns != OptionNs::Private) {
      m->dwJobRetention &= ~kRetentionOn;
      m->JobStorage.dwAltMode &= ~kAltOn;
    } else {
      struct Row {
        const char16_t* name;
        DWORD mode;
        bool alt;  // the second word takes the mode too
      };
      static constexpr Row kRows[] = {
          {u"QuickCopy", 0, false},      {u"ProofHold", 1, false},      {u"JobStorage", 2, false},
          {u"PrivatePrint", 3, false},   {u"Temporary", 5, true},       {u"Permanent", 6, true},
          {u"VirtualMailBox", 7, true},  {u"VelmoraPrintBox", 8, false}, {u"FormGallery", 9, false},
          {u"SharedDataBox", 1, false},  {u"UserBox", 10, false},
          // Mode 8 as the capabilities and the DEVMODE writer name it; the
          // older word above is still read.
          {u"HarborPrintBox", 8, false},
      };
      bool on = false;
      for (const Row& r : kRows) {
        if (o.local != r.name) continue;
        on = true;
        m->dwJobRetention = (m->dwJobRetention & ~kModeMask) | r.mode;
        if (r.mode == kModeJobStorage) m->dwJobRetention &= ~kUseAccessCode;
        if (r.alt) m->JobStorage.dwAltMode = (m->JobStorage.dwAltMode & ~kAltModeMask) | r.mode;
        break;
      }
      if (UsesRetentionBit(this)) {
        m->dwJobRetention = on ? (m->dwJobRetention | kRetentionOn) : (m->dwJobRetention & ~kRetentionOn);
        m->JobStorage.dwAltMode &= ~kAltOn;
      } else {
        m->dwJobRetention &= ~kRetentionOn;
        m->JobStorage.dwAltMode = on ? (m->JobStorage.dwAltMode | kAltOn) : (m->JobStorage.dwAltMode & ~kAltOn);
      }
    }
  }
  if (!StorageOn(m)) return result;
  result = ReadBarcode(this, pXml, pElement);
  const DWORD mode = StorageMode(m);
  if (mode == kModeVirtualMailbox) {
    ComPtr<IXMLDOMElement> prompt, list;
    HRESULT hr = pXml->FindFeature(pElement, pt::kPriv, u"JobStorageVMBPrompt", &prompt);
    if (hr == S_OK && prompt) {
      DWORD value = 0;
      hr = ReadOnOffOption(pXml, prompt.Get(), &value);
      if (hr == S_OK && value)
        m->dwFlags |= kVmbPrompt;
      else
        m->dwFlags &= ~kVmbPrompt;
      result = hr;
    }
    hr = pXml->FindFeature(pElement, pt::kPriv, u"JobStorageVMBList", &list);
    if (hr == S_OK && list) {
      LONG index = 0;
      for (;; ++index) {
        ComPtr<IXMLDOMElement> option;
        if (pXml->GetOption(list.Get(), &option, index) != S_OK || !option) break;
        zv::com::Bstr uri, local;
        if (pXml->GetNameAttribute(option.Get(), uri.Out(), local.Out()) != S_OK) continue;
        m->Vmb.bListGiven = 1;
        unsigned n = 0;
        if (uri.Str().find(pt::kPriv) != std::u16string::npos && MailboxNumber(local.Str(), &n)) SetVmbBit(m, n);
      }
      if (index == 0) result = 1;
    }
  } else if (mode == kModeUserBox) {
    ComPtr<IXMLDOMElement> box;
    const HRESULT hr = pXml->FindFeature(pElement, pt::kPriv, u"JobUserBox", &box);
    result = hr == S_OK && box ? ReadUserBoxMode(this, pXml, box.Get()) : hr;
  }
  return result;
}

HRESULT IZvPT2DM::ReadBoxSelection(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  if (!StorageOnByModel(this, m) || StorageMode(m) != kModePrintBox) return S_OK;
  WCHAR szText[8] = {};
  const HRESULT hr = ReadValueText(pXml, pElement, szText, 8);
  if (hr != S_OK) return hr;
  if (std::u16string_view(szText).size() != 3) return S_OK;
  // Three digits, each tail of which reads as a single digit: 000 to 009.
  // (A text without digits would read as 0: letters, signs and blanks are
  // no box selection.)
  for (int i = 0; i < 3; ++i) {
    int64_t v = 0;
    if (szText[i] < u'0' || szText[i] > u'9') return S_OK;
    if (!ParseInteger(szText + i, &v) || v < 0 || v > 9) return S_OK;
  }
  for (int i = 0; i < 3; ++i) m->JobStorage.szBoxSelection[i] = static_cast<char>(szText[i] & 0xFF);
  m->JobStorage.szBoxSelection[3] = 0;
  return S_OK;
}

HRESULT IZvPT2DM::ReadUseAccessCode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  if (!StorageOnByModel(this, m) || StorageMode(m) != kModeJobStorage) return S_OK;
  WCHAR szText[8] = {};
  const HRESULT hr = ReadValueText(pXml, pElement, szText, 8);
  if (hr != S_OK) return hr;
  if (std::u16string_view(szText) == u"On")
    m->dwJobRetention |= kUseAccessCode;
  else
    m->dwJobRetention &= ~kUseAccessCode;
  return S_OK;
}

namespace {
bool TakesBoxDetails(const IZvPT2DM* p, const PDMAIN* m) {
  return StorageOnByModel(p, m) && StorageMode(m) == kModeUserBox && m->UserBox.wUserBoxMode == 1;
}
}  // namespace

HRESULT IZvPT2DM::ReadUserBoxNumber(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  if (!TakesBoxDetails(this, m)) return S_OK;
  WCHAR szText[8] = {};
  const HRESULT hr = ReadValueText(pXml, pElement, szText, 8);
  if (hr != S_OK) return hr;
  int64_t number = 0;
  // A number outside the 16-bit field is no box number.
  if (!ParseInteger(szText, &number) || number < 0 || number > 0xFFFF) return S_OK;
  if (RunsInShell()) {
    if (PrinterData()) PrinterData()->SetCustomBoxInfo("CustomBoxNumber", static_cast<WORD>(number), "");
  } else {
    m->UserBox.wBoxNumber = static_cast<WORD>(number);
  }
  return S_OK;
}

HRESULT IZvPT2DM::ReadUserBoxPassword(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  if (!TakesBoxDetails(this, m)) return S_OK;
  WCHAR szText[32] = {};
  HRESULT hr = ReadValueText(pXml, pElement, szText, 32);
  if (hr != S_OK) {
    WipeSecret(szText, sizeof szText);
    return hr;
  }
  if (RunsInShell()) {
    // The printer's code page may take several bytes a character: the text
    // (at most 31 characters) is converted in room enough and cut to 16.
    char szConverted[260] = {};
    char szPassword[17] = {};
    if (PrinterData()) {
      PrinterData()->CopyStringToMultiByte(szConverted, szText, false);
      std::memcpy(szPassword, szConverted, 16);
      PrinterData()->SetCustomBoxInfo("CustomBoxPassword", 0, szPassword);
    }
    WipeSecret(szConverted, sizeof szConverted);
    WipeSecret(szPassword, sizeof szPassword);
  } else if (szText[0]) {
    // An empty value (the driver's own tickets carry the password empty)
    // keeps the password the DEVMODE holds.
    char szPassword[17] = {};
    for (int i = 0; i < 16 && szText[i]; ++i) szPassword[i] = static_cast<char>(szText[i] & 0xFF);
    WriteStoredPassword(m->UserBox.szBoxPassword, sizeof m->UserBox.szBoxPassword, szPassword);
    WipeSecret(szPassword, sizeof szPassword);
  }
  WipeSecret(szText, sizeof szText);
  return S_OK;
}

HRESULT IZvPT2DM::ReadJobName(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  OptionName o;
  const HRESULT hr = FirstOption(pXml, pElement, &o);
  if (hr != S_OK) return hr;
  if (o.ns != OptionNs::Private) return S_OK;
  if (o.local == u"CustomJobName")
    m->JobName.bCustomJobName |= 1u;
  else
    m->JobName.bCustomJobName &= ~1u;
  return S_OK;
}

HRESULT IZvPT2DM::ReadNoApplicationName(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  if (m->JobName.bCustomJobName & 1u) return S_OK;
  WCHAR szText[8] = {};
  const HRESULT hr = ReadValueText(pXml, pElement, szText, 8);
  if (hr != S_OK) return hr;
  if (std::u16string_view(szText) == u"Off")
    m->bNoApplicationName &= static_cast<WORD>(~1u);
  else
    m->bNoApplicationName |= 1u;
  return S_OK;
}

HRESULT IZvPT2DM::ReadCustomJobName(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  if (!(m->JobName.bCustomJobName & 1u)) return S_OK;
  WCHAR szText[260] = {};
  const HRESULT hr = ReadValueText(pXml, pElement, szText, 260);
  if (hr != S_OK) return hr;
  const std::u16string_view text(szText);
  const std::string utf8 = zv::Utf16ToUtf8(text);
  if (text.size() < 80) {
    if (utf8.size() + 1 > sizeof m->JobName.szCustomJobName) return S_OK;
    std::memset(m->JobName.szCustomJobName, 0, sizeof m->JobName.szCustomJobName);
    std::memcpy(m->JobName.szCustomJobName, utf8.data(), utf8.size());
  } else {
    if (utf8.size() + 1 > sizeof m->JobNameEx.szCustomJobNameEx) return S_OK;
    std::memset(m->JobNameEx.szCustomJobNameEx, 0, sizeof m->JobNameEx.szCustomJobNameEx);
    std::memcpy(m->JobNameEx.szCustomJobNameEx, utf8.data(), utf8.size());
    std::memset(m->JobName.szCustomJobName, 0, sizeof m->JobName.szCustomJobName);
  }
  return S_OK;
}

HRESULT IZvPT2DM::ReadOverwriteMode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  WCHAR szText[32] = {};
  const HRESULT hr = ReadValueText(pXml, pElement, szText, 32);
  if (hr != S_OK) return hr;
  m->bJobNameOverwrite = std::u16string_view(szText) == u"AllowOverwrite" ? 1 : 0;
  return S_OK;
}

// ---- Save to file: the printer data's setup record -----------------------------

namespace {
constexpr WORD kSaveToFile = 1u << 0;
constexpr WORD kSaveIntoFolder = 1u << 1;
}  // namespace

HRESULT IZvPT2DM::ReadSaveAndPrint(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return 1;
  PRINTER_SETUP* pSetup = PrinterData() ? PrinterData()->GetPrinterSetup() : nullptr;
  if (!pSetup) return S_OK;
  OptionName o;
  const HRESULT hr = FirstOption(pXml, pElement, &o);
  if (hr != S_OK) return hr;
  if (o.ns != OptionNs::Private) return S_OK;
  if (o.local == u"Save") {
    pSetup->wXpsSaveFlags |= kSaveToFile;
    pSetup->dwXpsSaveOptions &= ~0xFFu;
  } else if (o.local == u"SaveAndPrint") {
    pSetup->wXpsSaveFlags |= kSaveToFile;
    pSetup->dwXpsSaveOptions = (pSetup->dwXpsSaveOptions & ~0xFFu) | 1u;
  } else {
    pSetup->wXpsSaveFlags &= static_cast<WORD>(~kSaveToFile);
  }
  return S_OK;
}

HRESULT IZvPT2DM::ReadSavePathType(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return 1;
  PRINTER_SETUP* pSetup = PrinterData() ? PrinterData()->GetPrinterSetup() : nullptr;
  if (!pSetup) return S_OK;
  WCHAR szText[33] = {};
  const HRESULT hr = ReadValueText(pXml, pElement, szText, 33);
  if (hr != S_OK) return hr;
  if (std::u16string_view(szText) == u"Folder")
    pSetup->wXpsSaveFlags |= kSaveIntoFolder;
  else
    pSetup->wXpsSaveFlags &= static_cast<WORD>(~kSaveIntoFolder);
  return S_OK;
}

HRESULT IZvPT2DM::ReadSaveNamingMode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return 1;
  PRINTER_SETUP* pSetup = PrinterData() ? PrinterData()->GetPrinterSetup() : nullptr;
  if (!pSetup) return S_OK;
  WCHAR szText[33] = {};
  const HRESULT hr = ReadValueText(pXml, pElement, szText, 33);
  if (hr != S_OK) return hr;
  const DWORD naming = std::u16string_view(szText) == u"AppendDateTime" ? 1u : 0u;
  pSetup->dwXpsSaveOptions = (pSetup->dwXpsSaveOptions & ~0xFF00u) | (naming << 8);
  return S_OK;
}

HRESULT IZvPT2DM::ReadSavePath(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return 1;
  PRINTER_SETUP* pSetup = PrinterData() ? PrinterData()->GetPrinterSetup() : nullptr;
  if (!pSetup) return S_OK;
  if (!(pSetup->wXpsSaveFlags & kSaveIntoFolder)) return S_OK;
  static_assert(sizeof pSetup->wszXpsFolder / sizeof(WCHAR) == 260);
  WCHAR szText[260] = {};
  const HRESULT hr = ReadValueText(pXml, pElement, szText, 260);
  if (hr != S_OK) return hr;
  std::memcpy(pSetup->wszXpsFolder, szText, sizeof szText);
  return S_OK;
}
