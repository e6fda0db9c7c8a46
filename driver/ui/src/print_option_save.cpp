// CPrintOption: the PDF and XPS output saved to a file at the start of a
// document, and the per-user registry writer the prompts share.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/printer_data.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/identity.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "ui/print_option.h"

namespace zv::ui {
namespace {

// Decides at the start of a document whether a PDF or XPS job is saved to a file, and settles
// where that file goes. Both public entry points feed SaveToFile, which a SaveKind record steers.
// It leaves early for jobs that do not save, then either prepares the configured folder or loops
// over the Save dialog. On the way it records the application's own-file state, and later the
// chosen name, under the user's registry key for the printer. The save switch in the printer setup
// is shared state that SaveToFile itself may change.
constexpr size_t kMaxFileName = 260;  // characters of the Save dialog's buffer, terminator included
constexpr WCHAR kUserKeyRoot[] = u"Software\\Morvade Quel\\";
constexpr WCHAR kPrintersKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";

// What differs between the PDF and the XPS operation.
struct SaveKind {
  const char* pszOperation;  // for the log lines
  // The job's bPdlId must equal this, or SaveToFile has nothing to do and answers 1.
  BYTE bPdl;
  LPCWSTR pszState;
  LPCWSTR pszFile;
  LPCWSTR pszExtension;       // ".pdf"
  LPCWSTR pszDefaultExt;      // "pdf"
  LPCWSTR pszPattern;         // "*.pdf"
  // In lower case and with its own leading backslash, because it is joined to a folder and
  // compared with a lower-cased port name.
  LPCWSTR pszReservedName;    // "\\zvpdf.pdf"
  UINT uFilterText, uTitle, uExists, uInUse;
};

constexpr SaveKind kPdf{"OnPDFSaveToFile", 7, u"ZvPDFFileState", u"ZvPDFFile", u".pdf", u"pdf", u"*.pdf",
                        u"\\zvpdf.pdf", 2600, 2602, 2603, 2638};
constexpr SaveKind kXps{"OnXPSSaveToFile", 11, u"ZvXPSFileState", u"ZvXPSFile", u".xps", u"xps", u"*.xps",
                        u"\\zvxps.xps", 5514, 5515, 5516, 5517};
constexpr UINT kFolderUnusable = 2644;

std::u16string Text(CPrinterData* pData, UINT uId) {
  WCHAR sz[kMaxFileName + 140] = {};
  if (pData->GetString(uId, sz, 260, nullptr, 0) < 0) sz[0] = u'\0';
  return sz;
}

std::u16string LowerPath(std::u16string s) { return zv::ToLower(std::move(s)); }

// Empty when the call fails. The length is held to 259 because a path that does not fit makes the
// call return the full 260.
std::u16string ProgramPath() {
  WCHAR szPath[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, szPath, MAX_PATH);
  return LowerPath(std::u16string(szPath, std::min<DWORD>(n, MAX_PATH - 1)));
}

bool InBridgeOrIsolation(const std::u16string& program) {
  return program.find(u"splwow64.exe") != std::u16string::npos ||
         program.find(u"printisolationhost.exe") != std::u16string::npos;
}

// Opens an existing file with the access and sharing given; the error when
// it does not open (0 when it did, the handle closed again).
DWORD TryOpen(const std::u16string& path, DWORD dwAccess, DWORD dwShare) {
  HANDLE h = CreateFileW(path.c_str(), dwAccess, dwShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD dwError = GetLastError();
    // Callers read 0 as success, so a failure without an error code must still come back non-zero.
    return dwError ? dwError : ERROR_GEN_FAILURE;
  }
  CloseHandle(h);
  return 0;
}

// Bit 0 of the returned word is the save switch. For XPS the same word also holds the into-folder
// switch in bit 1, so writers must leave the other bits alone.
WORD& SaveBits(PRINTER_SETUP& setup, bool bXps) { return bXps ? setup.wXpsSaveFlags : setup.wPdfSaveToFile; }

}  // namespace

// Cuts the application's prefix unless bWholeName is set, replaces characters a file name cannot
// hold, drops the old extension, then shortens the stem and adds the new one. "Microsoft Word -
// Plan.docx" becomes "Plan.pdf", or "Microsoft Word - Plan.pdf" with bWholeName.
std::u16string CPrintOption::ProposedFileName(LPCWSTR pszDocName, LPCWSTR pszExtension, bool bWholeName,
                                              size_t cchMax) {
  // A document without a name proposes only the extension.
  std::u16string name = pszDocName ? std::u16string(pszDocName) : std::u16string();
  if (!bWholeName && name.find(u"Microsoft") != std::u16string::npos) {
    static constexpr std::u16string_view kWord = u"Microsoft Word - ";
    static constexpr std::u16string_view kPowerPoint = u"Microsoft PowerPoint - ";
    if (const size_t at = name.find(kWord); at != std::u16string::npos) {
      name = name.substr(at + kWord.size());
    } else if (const size_t at2 = name.find(kPowerPoint); at2 != std::u16string::npos) {
      name = name.substr(at2 + kPowerPoint.size());
    } else {
      name.clear();
    }
  }
  for (char16_t& c : name)
    if (std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) c = u'_';
  if (const size_t dot = name.rfind(u'.'); dot != std::u16string::npos) name.resize(dot);
  const std::u16string ext(pszExtension);
  // cchMax counts the terminator: 260 gives a limit of 259, so ".pdf" leaves 255 characters for
  // the stem. When the limit is no larger than the extension, the stem vanishes and the extension
  // still comes back whole.
  const size_t cchLimit = cchMax ? cchMax - 1 : 0;
  if (name.size() + ext.size() > cchLimit) name.resize(cchLimit > ext.size() ? cchLimit - ext.size() : 0);
  return name + ext;
}

// Tries to open the key under HKEY_CURRENT_USER, then to create it there. In the two print host
// processes both attempts fall back to the hive of the user the thread impersonates, since
// HKEY_CURRENT_USER need not be the printing user's there. The answer is true only when the value
// was written.
bool CPrintOption::SetRegistryData(LPCWSTR pszKey, LPCWSTR pszValueName, DWORD dwType, const void* pData,
                                   DWORD cbData) {
  if (!pszKey || !pszValueName) return false;
  HKEY hKey = nullptr;
  HKEY hUser = nullptr;
  const std::u16string program = ProgramPath();
  auto logFailure = [&] {
    DebugPrintW(u"CPrintOption::SetRegistryData() - wszModuleName: %s, szKeyName= %s\n", program.c_str(), pszKey);
  };
  if (RegOpenKeyExW(HKEY_CURRENT_USER, pszKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) {
    hKey = nullptr;
    logFailure();
    // hUser stays open past this block so that the create step can reuse it.
    if (InBridgeOrIsolation(program) &&
        RegOpenCurrentUser(KEY_ALL_ACCESS | KEY_WOW64_64KEY, &hUser) == ERROR_SUCCESS &&
        RegOpenKeyExW(hUser, pszKey, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &hKey) != ERROR_SUCCESS)
      hKey = nullptr;
  }
  if (!hKey) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, pszKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) !=
        ERROR_SUCCESS) {
      hKey = nullptr;
      logFailure();
      if (InBridgeOrIsolation(program) &&
          (hUser || RegOpenCurrentUser(KEY_ALL_ACCESS | KEY_WOW64_64KEY, &hUser) == ERROR_SUCCESS) &&
          RegCreateKeyExW(hUser, pszKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &hKey,
                          nullptr) != ERROR_SUCCESS)
        hKey = nullptr;
    }
  }
  // An open subkey handle does not depend on its parent, so the hive can be closed before hKey is
  // used.
  if (hUser) RegCloseKey(hUser);
  if (!hKey) return false;
  const LONG rc = RegSetValueExW(hKey, pszValueName, 0, dwType, static_cast<const BYTE*>(pData), cbData);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

int CPrintOption::OnPDFSaveToFile(CPrinterData* pData, const DOCINFOW* pDocInfo) {
  return SaveToFile(pData, pDocInfo, false);
}

int CPrintOption::OnXPSSaveToFile(CPrinterData* pData, const DOCINFOW* pDocInfo) {
  return SaveToFile(pData, pDocInfo, true);
}

// Answers 1 when the document can go on, with or without a file chosen here, and 2 when the user
// cancels, the folder cannot be used or memory runs out.
int CPrintOption::SaveToFile(CPrinterData* pData, const DOCINFOW* pDocInfo, bool bXps) {
  const SaveKind& kind = bXps ? kXps : kPdf;
  if (!pData) return 1;
  PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  if (!pSetup || pSetup->bPdlId != kind.bPdl) return 1;

  LPCWSTR pszFull = pData->GetFullPrinterName();
  const std::u16string printer = pszFull ? pszFull : u"";
  const std::u16string userKey = std::u16string(kUserKeyRoot) + printer;

  // The port and whether the application prints to a file of its own.
  std::u16string port;
  bool bFilePort = false;
  bool bOwnFile = false;
  DWORD cbNeeded = 0;
  // Asks for the size first. If that stays 0, the port is empty, both flags stay false and no
  // state byte is written.
  pData->GetPrinterInfo(2, nullptr, 0, &cbNeeded);
  if (cbNeeded) {
    std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[cbNeeded]());
    if (!info) return 2;
    if (cbNeeded >= sizeof(PRINTER_INFO_2W) && pData->GetPrinterInfo(2, info.get(), cbNeeded, &cbNeeded)) {
      const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.get());
      if (p2->pPortName) port = p2->pPortName;
    }
    bFilePort = port.find(u"FILE") != std::u16string::npos;
    const LPCWSTR pszOutput = pDocInfo ? pDocInfo->lpszOutput : nullptr;
    if (!bFilePort && pszOutput && pszOutput[0]) {
      const std::u16string output(pszOutput);
      // Port names such as "Ne01:" have five characters: N, e, two more and a colon. Such a name,
      // like the port itself, is not a file the application chose.
      const bool bNetworkName = output.size() == 5 && output[0] == u'N' && output[1] == u'e' && output[4] == u':';
      if (output == port || bNetworkName) {
        DebugPrint("CPrintOption::%s() - Application PRINT TO FILE : NG!\n", kind.pszOperation);
      } else {
        bOwnFile = true;
        DebugPrint("CPrintOption::%s() - Application PRINT TO FILE : OK!\n", kind.pszOperation);
      }
    }
    const BYTE bState = bOwnFile ? 1 : 0;
    SetRegistryData(userKey.c_str(), kind.pszState, REG_BINARY, &bState, 1);
  }

  HKEY hPrinterKey = nullptr;
  // The key is opened just to see whether it can be read; if not, the save switch goes off. For
  // PDF the user's own value is read afterwards and can switch it on again.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(kPrintersKey) + printer).c_str(), 0, KEY_READ,
                    &hPrinterKey) != ERROR_SUCCESS) {
    SaveBits(*pSetup, bXps) &= static_cast<WORD>(~1u);
  } else {
    RegCloseKey(hPrinterKey);
  }
  if (!bXps) {
    BYTE bUser = 0;
    DWORD cb = 1;
    if (pData->GetUserReg("ZvPDFSaveToFile", &bUser, &cb) && cb >= 1)
      pSetup->wPdfSaveToFile = static_cast<WORD>((pSetup->wPdfSaveToFile & ~1u) | (bUser & 1u));
  }
  if (bFilePort || bOwnFile || !(SaveBits(*pSetup, bXps) & 1u)) return 1;

  const LPCWSTR pszDocName = pDocInfo ? pDocInfo->lpszDocName : nullptr;
  const std::u16string title = Text(pData, kind.uTitle);
  const bool bIntoFolder = bXps ? (pSetup->wXpsSaveFlags & 0x2u) != 0 : (pSetup->dwPdfSaveOptions & 0x10000u) != 0;

  if (bIntoFolder) {
    const WCHAR* pFolder = bXps ? pSetup->wszXpsFolder : pSetup->wszPdfFolder;
    // The search ends after 260 characters, so a folder field without a terminator is still read
    // within bounds.
    const std::u16string folder(pFolder, std::find(pFolder, pFolder + 260, u'\0'));
    std::u16string portName = port;
    if (portName.size() > 2 && portName[1] == u':' && portName[2] != u'\\') portName.insert(2, u"\\");
    portName = LowerPath(portName);
    // The folder's last character gives way to the backslash of the reserved name: "C:\Out\" gives
    // "c:\out\zvpdf.pdf". When the port already is that file, the switch is cleared and nothing is
    // prepared.
    const std::u16string reserved =
        LowerPath(folder.empty() ? std::u16string() : folder.substr(0, folder.size() - 1)) + kind.pszReservedName;
    if (reserved == portName) {
      SaveBits(*pSetup, bXps) &= static_cast<WORD>(~1u);
      return 1;
    }
    auto unusable = [&] {
      const std::u16string text = Text(pData, kFolderUnusable);
      const std::u16string caption = Text(pData, kPdf.uTitle);
      MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_SYSTEMMODAL | MB_ICONEXCLAMATION);
      return 2;
    };
    // FILE_FLAG_BACKUP_SEMANTICS is required to get a handle to a directory.
    HANDLE hDir = CreateFileW(folder.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hDir != INVALID_HANDLE_VALUE) {
      CloseHandle(hDir);
    } else {
      const DWORD dwTest = GetLastError();
      if (dwTest != ERROR_FILE_NOT_FOUND && dwTest != ERROR_PATH_NOT_FOUND) return unusable();
      DWORD dwLast = 0;
      // Creates the levels from the top down: "C:\Out\Pdf\" tries "C:\", "C:\Out\" and
      // "C:\Out\Pdf\". The length test skips the two leading backslashes of a network path.
      for (size_t at = folder.find(u'\\'); at != std::u16string::npos; at = folder.find(u'\\', at + 1)) {
        const std::u16string prefix = folder.substr(0, at + 1);
        if (prefix.size() <= 2) continue;
        dwLast = CreateDirectoryW(prefix.c_str(), nullptr) ? 0 : GetLastError();
      }
      // dwLast holds the result for the last level alone. A directory that already exists is not
      // among the refused errors.
      if (dwLast == ERROR_FILE_NOT_FOUND || dwLast == ERROR_PATH_NOT_FOUND || dwLast == ERROR_ACCESS_DENIED)
        return unusable();
    }
    if (bXps || ((pSetup->dwPdfSaveOptions >> 8) & 0xFFu) != 0) return 1;
    std::u16string path = folder;
    if (path.empty() || path.back() != u'\\') path += u'\\';
    // Room for the name, terminator included: a path of 20 characters leaves 240.
    const size_t cchRoom = path.size() < kMaxFileName ? kMaxFileName - path.size() : 1;
    path += ProposedFileName(pszDocName, kind.pszExtension, true, cchRoom);
    if (TryOpen(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE) == ERROR_SHARING_VIOLATION) {
      const std::u16string text = Text(pData, kind.uInUse);
      const std::u16string caption = Text(pData, kPdf.uTitle);
      MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    return 1;
  }

  // The Save dialog until a usable file is chosen or the user cancels.
  std::u16string filter = Text(pData, kind.uFilterText) + u" (" + kind.pszPattern + u")";
  filter.push_back(u'\0');
  filter += kind.pszPattern;
  filter.push_back(u'\0');
  filter += u"All Files (*.*)";
  filter.push_back(u'\0');
  filter += u"*.*";
  filter.push_back(u'\0');
  filter.push_back(u'\0');
  WCHAR szFile[kMaxFileName] = {};
  const std::u16string proposed = ProposedFileName(pszDocName, kind.pszExtension, false, kMaxFileName);
  std::copy(proposed.begin(), proposed.end(), szFile);
  // szFile lives outside the loop, so a name the user declined to overwrite is offered again in
  // the next round.
  for (;;) {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = kMaxFileName;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = kind.pszDefaultExt;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_LONGNAMES;
    if (!GetSaveFileNameW(&ofn)) return 2;
    szFile[kMaxFileName - 1] = u'\0';
    const std::u16string chosen(szFile);
    auto store = [&] {
      // Stored without a terminator, so a reader must go by the byte count: 10 characters make 20
      // bytes.
      SetRegistryData(userKey.c_str(), kind.pszFile, REG_BINARY, chosen.data(),
                      static_cast<DWORD>(chosen.size() * sizeof(WCHAR)));
      return 1;
    };
    if (TryOpen(chosen, GENERIC_READ, FILE_SHARE_READ) != 0) return store();
    const std::u16string exists = Text(pData, kind.uExists);
    if (MessageBoxW(nullptr, exists.c_str(), title.c_str(), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) continue;
    // The first test asked for read access alone; replacing the file also needs write access.
    // After a failure here the dialog comes back.
    const DWORD dwOpen = TryOpen(chosen, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (dwOpen == 0) return store();
    if (dwOpen == ERROR_SHARING_VIOLATION) {
      const std::u16string inUse = Text(pData, kind.uInUse);
      MessageBoxW(nullptr, inUse.c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
  }
}

}  // namespace zv::ui
