// The help files of the settings dialogs that carry their own help.
#include "framework/ui/help_files.h"

#include <cstring>

#include "framework/debug.h"
#include "framework/file_checks.h"
#include "framework/model_header_words.h"
#include "framework/ui/ui_language.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "platform/winuser.h"

namespace zv::ui {
namespace {

// Languages without a code of their own, 9 among them, get "EN"; ChooseCompiledHelpFile relies on
// that when it asks for language 9.
const char* CompiledHelpCode(BYTE bLanguage) {
  switch (bLanguage) {
    case 1: return "AR";
    case 5: return "CZ";
    case 6: return "DA";
    case 7: return "DE";
    case 8: return "GR";
    case 10: return "ES";
    case 11: return "FI";
    case 12: return "FR";
    case 13: return "HE";
    case 14: return "HU";
    case 16: return "IT";
    case 17: return "JP";
    case 18: return "KO";
    case 19: return "NL";
    case 20: return "NO";
    case 21: return "PO";
    case 22: return "PT";
    case 24: return "RO";
    case 25: return "RU";
    case 29: return "SW";
    case 31: return "TU";
    case 192: return "CS";
    case 193: return "CT";
    default: return "EN";
  }
}

}  // namespace

// A language with no code, or with the code "EN", shares the one English file; a code "DE" would
// give "VQWTDE84.HLP".
std::u16string ContextHelpFile(BYTE bLanguage) {
  const char* code = ContextHelpCode(bLanguage);
  if (!code || std::strcmp(code, "EN") == 0) return kEnglishContextHelpFile;
  return u"VQWT" + zv::Utf8ToUtf16(code) + u"84.HLP";
}

// The name is appended directly, so folder must end with its separator. The result is a full path,
// or empty when neither the language's file nor the English one can be read.
std::u16string ChooseContextHelpPath(const std::u16string& folder, BYTE bLanguage) {
  const std::u16string path = folder + ContextHelpFile(bLanguage);
  if (zv::fw::CanReadFile(path)) return path;
  const std::u16string english = folder + kEnglishContextHelpFile;
  if (zv::fw::CanReadFile(english)) return english;
  return {};
}

bool UsesSecondHelpSeries(const ModelDataRecord* pModelHeader) {
  return pModelHeader && ModelHeaderWords(pModelHeader).Has(model_header::kSecondHelpSeries);
}

// Language 7 gives "VQGKDE84.CHM", or "VQGODE84.CHM" in the second series.
std::u16string CompiledHelpFile(BYTE bLanguage, bool bSecondSeries) {
  return std::u16string(bSecondSeries ? u"VQGO" : u"VQGK") + zv::Utf8ToUtf16(CompiledHelpCode(bLanguage)) + u"84.CHM";
}

// Returns a bare name, not a path. The English name is returned without a test, so the caller can
// still get a file that is not there.
std::u16string ChooseCompiledHelpFile(const std::u16string& folder, BYTE bLanguage, bool bSecondSeries) {
  const std::u16string name = CompiledHelpFile(bLanguage, bSecondSeries);
  if (zv::fw::CanReadFile(folder + name)) return name;
  return CompiledHelpFile(9, bSecondSeries);
}

// True means the viewer process was started, not that it found the topic.
bool StartHtmlHelpViewer(const std::string& file, const char* pszTopic) {
  if (!pszTopic) return false;
  WCHAR szWindows[MAX_PATH] = {};
  const UINT cch = GetWindowsDirectoryW(szWindows, MAX_PATH);
  // When the buffer is too small the call returns the size it needs, so a value of MAX_PATH or
  // more is not a text length.
  if (cch == 0 || cch >= MAX_PATH) return false;
  std::u16string viewer(szWindows, cch);
  while (!viewer.empty() && viewer.back() == u'\\') viewer.pop_back();
  viewer += u"\\hh.exe";
  const std::u16string page = zv::MultiByteToU16(CP_ACP, file + "::" + pszTopic);
  // Both parts are quoted because either path may contain spaces.
  std::u16string line = u"\"" + viewer + u"\" \"" + page + u"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into its command line, so it is given the string's own buffer and not
  // a constant.
  if (!CreateProcessW(viewer.c_str(), line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                      &si, &pi)) {
    DebugPrint("StartHtmlHelpViewer(): the help viewer cannot be started\n");
    return false;
  }
  // Closing the handles does not end the viewer; it only gives up this process's hold on it.
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return true;
}

}  // namespace zv::ui
