// `zvhost security`: the security package of a printer's default DEVMODE.
// --list loads both definition stores as the render side does and prints
// one line a definition; the other forms edit block 60003 of the default
// DEVMODE (after the collections' check has made it) and save it as the
// printer's defaults. Switching the package on also sets 600 dpi, the only
// resolution at which the PCL XL module keeps it.
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "host_text.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "framework/security_package_settings.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "security/security_definition_store.h"

namespace zvhost {
namespace {

// Whole dots per inch, typed SHORT to match the DEVMODE fields dmPrintQuality and dmYResolution it
// is written to.
constexpr SHORT kSecurityDpi = 600;

// Converts a fixed-size UTF-16 field to UTF-8. Counting stops at the first zero or at cchMax, so a
// field filled to its last character needs no terminator; a null pointer gives an empty string.
std::string Narrow(const char16_t* p, size_t cchMax) {
  size_t n = 0;
  while (p && n < cchMax && p[n]) ++n;
  return zv::Utf16ToUtf8(std::u16string(p, n));
}

// Accepts one to four decimal digits and nothing else, so the value is at most 9999 and cannot
// overflow. "0012" gives 12; "-1", "3a" and "12345" give no index, and the caller then treats the
// text as a name.
std::optional<DWORD> ParseIndex(const std::string& s) {
  if (s.empty() || s.size() > 4) return std::nullopt;
  DWORD n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<DWORD>(c - '0');
  }
  return n;
}

// A page list of digits, commas, hyphens and blanks that fits block 60003.
bool IsPageList(const std::string& s) {
  // Strictly shorter than the field, which leaves room for the terminating zero when the list is
  // copied into the block.
  if (s.empty() || s.size() >= sizeof(SecurityPackageBlock::szPageList)) return false;
  bool digit = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c != ',' && c != '-' && c != ' ') return false;
  }
  // At least one digit is required: "1,3-5" passes, while " , -" is refused although each of its
  // characters is allowed.
  return digit;
}

// The user flag is tested first; otherwise position decides, which relies on the built-in
// definitions standing at the front of the list. With nBuiltIns 4, entry 3 is "built-in" and entry
// 4 "shared".
const char* Origin(SecurityDefinitionNode* p, INT i, INT nBuiltIns) {
  if (p->bUser) return "user";
  return i < nBuiltIns ? "built-in" : "shared";
}

std::string Colour(DWORD cr) {
  char sz[16];
  // The top byte is masked off so that there are always six digits: 0x0100FF80 prints as #00FF80.
  std::snprintf(sz, sizeof(sz), "#%06X", static_cast<unsigned>(cr & 0xFFFFFF));
  return sz;
}

// Saves pDevMode as the printer's default by reading the current level 2 record, replacing its
// DEVMODE pointer and writing it back, so the other settings go back as they were read. The first
// call only asks for the size. The record's strings point into the info buffer, which must
// therefore outlive the set call; pDevMode stays the caller's.
bool StoreDefault(CPrinterData& pd, DEVMODEW* pDevMode) {
  DWORD cb = 0;
  pd.GetPrinterInfo(2, nullptr, 0, &cb);
  if (!cb) return false;
  std::vector<BYTE> info(cb);
  if (!pd.GetPrinterInfo(2, info.data(), cb, &cb)) return false;
  reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode = pDevMode;
  return pd.SetPrinterInfoOwnHandle(2, info.data(), 0);
}

}  // namespace

int CmdSecurity(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string printer, action, choice, pages;
  // Left empty unless --cover is given, so that "--cover 0" differs from leaving the stored value
  // alone.
  std::optional<int> cover;
  bool list = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--list") {
      list = true;
    } else if (a == "--pages") {
      if (i + 1 >= args.size()) return UsageError(err, "--pages needs all, first, not-first or a page list.");
      pages = args[++i];
      if (pages != "all" && pages != "first" && pages != "not-first" && !IsPageList(pages))
        return UsageError(err, "'" + pages + "' is not a page list.");
    } else if (a == "--cover") {
      if (i + 1 >= args.size() || (args[i + 1] != "0" && args[i + 1] != "1"))
        return UsageError(err, "--cover needs 0 or 1.");
      // The pre-increment consumes the value, so the loop does not see it as an argument of its
      // own.
      cover = args[++i] == "1" ? 1 : 0;
    } else if (printer.empty() && !a.empty() && a[0] != '-') {
      // Tested before the actions, so the first bare word is the printer even if it reads "off";
      // the action has to come after it.
      printer = a;
    } else if (action.empty() && (a == "off" || a == "watermark" || a == "idtracking")) {
      action = a;
      if (a != "off") {
        if (i + 1 >= args.size()) return UsageError(err, a + " needs an index or a name.");
        choice = args[++i];
      }
    } else {
      return UsageError(err, "security does not know '" + a + "'.");
    }
  }
  if (printer.empty()) return UsageError(err, "security needs a printer name.");
  // Exactly one of --list and an action must be present: the two sides are equal when both or
  // neither were given.
  if (list == !action.empty()) return UsageError(err, "security needs --list, off, watermark or idtracking.");

  const std::u16string name = zv::Utf8ToUtf16(printer);
  CPrinterData pd;
  if (!pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false) || !pd.LoadModelData()) {
    err << "zvhost: the printer \"" << printer << "\" cannot be opened.\n";
    return kExitFailed;
  }
  // The module's own strings are read from the loaded module file.
  const std::u16string modulePath = std::u16string(pd.GetDriverDirectory()) + u"VQSP84RE.DLL";
  HMODULE hModule = LoadLibraryW(modulePath.c_str());
  if (!hModule) {
    err << "zvhost: \"" << printer << "\" has no security module (zvhost add-module " << printer
        << " VQSP84RE.DLL).\n";
    return kExitFailed;
  }
  // Must run before the blocks are looked up, because this check is what creates the security
  // block.
  pd.VerifyPrivateDevModeData();
  auto* pBlock = reinterpret_cast<SecurityPackageBlock*>(pd.FindPrivateBlock(kBlockIdSecurityPackage, 0));
  auto* pMain = reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData());
  DEVMODEW* pDevMode = pd.GetDevModeW();
  // The size test covers the whole-structure copies from and to the block below.
  if (!pBlock || pBlock->header.dwSize < sizeof(SecurityPackageBlock) || !pDevMode) {
    err << "zvhost: the default DEVMODE of \"" << printer << "\" has no security block.\n";
    FreeLibrary(hModule);
    return kExitFailed;
  }
  // Both stores hold pointers to the block and to pd, so the inner scope ends their life before
  // ReleaseControlSets and FreeLibrary below.
  int code = kExitOk;
  {
    CSecurityPkgLinkFromToReg swm(pMain, pBlock, &pd), idt(pMain, pBlock, &pd);
    swm.SetNoAutoSave(true);
    idt.SetNoAutoSave(true);
    swm.LoadSWMList();
    idt.LoadIDTList();
    if (list) {
      // A null entry ends the list. The number printed is the one the watermark action accepts as
      // an index.
      for (INT i = 0; SecurityDefinitionNode* p = swm.GetEntry(i); ++i) {
        const SecurityWmarkDefinition* d = p->Watermark();
        out << "watermark " << i << " \"" << Narrow(d->wszName, kSPKGTextChars) << "\" "
            << (d->nType == 1 ? "text" : "image") << " colour " << Colour(d->crColor) << " pattern " << d->nPattern
            << " " << Origin(p, i, static_cast<INT>(kSWMBuiltIns)) << "\n";
      }
      for (INT i = 0; SecurityDefinitionNode* p = idt.GetEntry(i); ++i) {
        const IDTrackingDefinition* d = p->IDTracking();
        // Zero slots are skipped: kinds 3, 0, 5 print as "3,5", and all zeros as "none".
        std::string items;
        for (DWORD k : d->nItemKind)
          if (k) items += (items.empty() ? "" : ",") + std::to_string(k);
        out << "idtracking " << i << " \"" << Narrow(d->wszName, kSPKGTextChars) << "\" colour "
            << Colour(d->crColor) << " items " << (items.empty() ? "none" : items) << " "
            << Origin(p, i, static_cast<INT>(kIDTBuiltIns)) << "\n";
      }
      // The choice of the default settings (block 60003): what prints.
      const SecurityPackageBlock& b = *pBlock;
      const char* kinds[] = {"none", "watermark", "idtracking"};
      // Also guards the lookup in kinds: a type other than 1 or 2, or a package switched off,
      // prints "none".
      const bool bChosen = b.bSecurityOn && (b.nSecurityType == 1 || b.nSecurityType == 2);
      const char* modes[] = {"all", "first", "not-first"};
      size_t cchList = 0;
      while (cchList < sizeof(b.szPageList) && b.szPageList[cchList]) ++cchList;
      out << "chosen " << (bChosen ? kinds[b.nSecurityType] : "none");
      if (bChosen)
        out << " " << (b.nSecurityType == 1 ? b.nSWMIndex : b.nIDTIndex) << " \""
            << Narrow(b.wszDefinitionName, kSPKGTextChars) << "\" pages "
            << (b.nPageMode >= 0 && b.nPageMode <= 2 ? std::string(modes[b.nPageMode])
                                                     : "\"" + std::string(b.szPageList, cchList) + "\"")
            << " cover " << (b.bPrintOnCover ? 1 : 0);
      out << "\n";
    } else {
      // Edits go to a copy, so an unknown definition leaves the block in the DEVMODE untouched.
      SecurityPackageBlock edit = *pBlock;
      if (action == "off") {
        // The indexes, name and resolution stay as they were; only the switch and the type are
        // cleared.
        edit.bSecurityOn = 0;
        edit.nSecurityType = 0;
      } else {
        CSecurityPkgLinkFromToReg& store = action == "watermark" ? swm : idt;
        INT nFound = -1;
        const std::optional<DWORD> index = ParseIndex(choice);
        // A choice that parses as an index is never tried as a name: "12" in a list of five is not
        // found, even if a definition is called "12". Among equal names the first wins.
        for (INT i = 0; SecurityDefinitionNode* p = store.GetEntry(i); ++i) {
          const char16_t* pszName = action == "watermark" ? p->Watermark()->wszName : p->IDTracking()->wszName;
          if ((index && static_cast<DWORD>(i) == *index) || (!index && Narrow(pszName, kSPKGTextChars) == choice)) {
            nFound = i;
            std::memset(edit.wszDefinitionName, 0, sizeof(edit.wszDefinitionName));
            // At most 39 UTF-16 units of two bytes each; the clearing before it removes the rest
            // of a longer old name and leaves the terminator.
            std::memcpy(edit.wszDefinitionName, pszName, std::min<size_t>(39, std::u16string(pszName).size()) * 2);
            break;
          }
        }
        if (nFound < 0) {
          FreeLibrary(hModule);
          return UsageError(err, "\"" + choice + "\" is not a " + action + " definition of \"" + printer + "\".");
        }
        edit.bSecurityOn = 1;
        if (action == "watermark") {
          edit.nSecurityType = 1;
          edit.nSWMIndex = static_cast<DWORD>(nFound);
        } else {
          edit.nSecurityType = 2;
          edit.nIDTIndex = static_cast<DWORD>(nFound);
        }
        pDevMode->dmPrintQuality = kSecurityDpi;
        pDevMode->dmYResolution = kSecurityDpi;
      }
      // Without --pages no branch applies and the stored page mode and list remain.
      if (pages == "all") edit.nPageMode = 0;
      else if (pages == "first") edit.nPageMode = 1;
      else if (pages == "not-first") edit.nPageMode = 2;
      else if (!pages.empty()) {
        edit.nPageMode = 3;
        std::memset(edit.szPageList, 0, sizeof(edit.szPageList));
        std::memcpy(edit.szPageList, pages.data(), pages.size());
      }
      if (cover) edit.bPrintOnCover = *cover;
      // Written back in place, since StoreDefault is handed only the DEVMODE that contains this
      // block.
      std::memcpy(pBlock, &edit, sizeof(edit));
      if (StoreDefault(pd, pDevMode)) {
        out << "The security package of \"" << printer << "\" is "
            << (action == "off" ? std::string("off") : action + " \"" + Narrow(edit.wszDefinitionName, 40) + "\"")
            << ".\n";
      } else {
        err << "zvhost: the default DEVMODE of \"" << printer << "\" cannot be saved.\n";
        code = kExitFailed;
      }
    }
  }
  pd.ReleaseControlSets();
  FreeLibrary(hModule);
  return code;
}

}  // namespace zvhost
