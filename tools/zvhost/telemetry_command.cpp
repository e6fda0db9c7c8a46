// `zvhost telemetry`: stores the answer to the usage-statistics question as
// the consent dialog does ("ZvTelemetry" and both consent bytes of the
// printer's default settings), or shows both; `dialog` runs the consent
// dialog itself, as the About box opens it over the printing preferences.

#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "commands.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/settings/driver_control.h"
#include "framework/usage_consent.h"
#include "host_text.h"
#include "platform/errors.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace zvhost {
namespace {

// The printer's PRINTER_INFO_2 with its default DEVMODE.
bool ReadInfo2(CPrinterData& pd, std::vector<BYTE>* pInfo) {
  for (int i = 0; i < 100; ++i) {
    DWORD cb = 0;
    pd.GetPrinterInfo(2, nullptr, 0, &cb);
    if (cb < sizeof(PRINTER_INFO_2W)) return false;
    pInfo->assign(cb, 0);
    DWORD cbNeeded = 0;
    if (pd.GetPrinterInfo(2, pInfo->data(), cb, &cbNeeded)) return true;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  }
  return false;
}

// The consent dialog over the printing preferences (`properties --document
// --dialog usage-consent`): its OK stores the answer and the sheet's OK the
// consent bytes with the preferences; its Cancel stores nothing. --png FILE
// writes the dialog's picture to FILE.
int TelemetryDialog(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::string& printer = args[1];
  std::optional<std::filesystem::path> png, actions;
  for (size_t i = 3; i < args.size(); ++i) {
    if ((args[i] == "--png" || args[i] == "--actions") && i + 1 < args.size() && !args[i + 1].empty()) {
      (args[i] == "--png" ? png : actions) = std::filesystem::path(args[i + 1]);
      ++i;
    } else {
      return UsageError(err, "telemetry dialog takes --png FILE and --actions FILE, not '" + args[i] + "'.");
    }
  }
  std::vector<std::string> sheet{"properties", printer, "--document", "--dialog", "usage-consent"};
  if (actions) {
    sheet.push_back("--actions");
    sheet.push_back(actions->string());
  }
  // The sheet writes the dialog's picture into a folder of its own beside
  // FILE; it becomes FILE.
  std::filesystem::path folder;
  if (png) {
    folder = png->parent_path() / (".zv-consent-" + png->filename().string());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    sheet.push_back("--png");
    sheet.push_back(folder.string());
  }
  std::ostringstream said;
  const int code = CmdProperties(sheet, said, err);
  if (png) {
    std::error_code ec;
    std::filesystem::rename(folder / "dialog-usage-consent.png", *png, ec);
    const bool written = !ec;
    std::filesystem::remove_all(folder, ec);
    if (!written) {
      if (code == kExitOk || code == kExitCancelled)
        err << "zvhost: the consent dialog's picture could not be written to " << png->string() << ".\n";
      return code == kExitOk || code == kExitCancelled ? kExitFailed : code;
    }
    out << "Picture: " << png->string() << "\n";
  }
  if (code != kExitOk && code != kExitCancelled) return code;
  // What the sheet said of itself, but its page pictures.
  std::istringstream lines(said.str());
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Page picture: ", 0) != 0) out << line << "\n";
  const int shown = CmdTelemetry({"telemetry", printer, "show"}, out, err);
  return code == kExitOk ? shown : code;
}

}  // namespace

int CmdTelemetry(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() >= 3 && args[2] == "dialog" && !args[1].empty()) return TelemetryDialog(args, out, err);
  if (args.size() != 3 || (args[2] != "on" && args[2] != "off" && args[2] != "show")) {
    return UsageError(err, "telemetry needs a printer name and one of on, off, show, dialog.");
  }
  const std::string& printer = args[1];
  const std::u16string name = zv::Utf8ToUtf16(printer);
  CPrinterData pd;
  std::vector<BYTE> info;
  if (!pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false) || !ReadInfo2(pd, &info)) {
    err << "zvhost: cannot read the printer data of " << ShownName(printer) << ".\n";
    return kExitFailed;
  }
  const DEVMODEW* pDefault = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode;
  if (!pDefault) {
    err << "zvhost: " << ShownName(printer) << " has no default settings.\n";
    return kExitFailed;
  }
  // A copy of the default DEVMODE to change.
  std::vector<BYTE> devmode(reinterpret_cast<const BYTE*>(pDefault),
                            reinterpret_cast<const BYTE*>(pDefault) + pDefault->dmSize + pDefault->dmDriverExtra);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  auto* pMain = reinterpret_cast<BYTE*>(FindMainBlock(pDevMode));
  const DWORD cbMain = pMain ? reinterpret_cast<const PrivateBlockHeader*>(pMain)->dwSize : 0;
  if (!pMain || cbMain < zv::fw::kUsageConsentOffset + 2) {
    err << "zvhost: the default settings of " << ShownName(printer) << " are not the driver's.\n";
    return kExitFailed;
  }
  if (args[2] != "show") {
    const bool bAgreed = args[2] == "on";
    const bool bWritten = zv::fw::StoreUsageConsent(&pd, pMain, cbMain, bAgreed);
    reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode = pDevMode;
    if (!bWritten || !pd.SetPrinterInfoOwnHandle(2, info.data(), 0)) {
      err << "zvhost: the answer could not be stored for " << ShownName(printer) << ".\n";
      return kExitFailed;
    }
    pd.ProfileSaveDefaultDevMode(0);
    out << "Usage statistics of " << ShownName(printer) << (bAgreed ? ": agreed" : ": declined") << ".\n";
  }
  const bool bValue = zv::fw::ReadUsageConsent(&pd);
  out << "ZvTelemetry: " << (bValue ? 1 : 0) << "\n";
  out << "consent bytes of the default settings: " << int(pMain[zv::fw::kUsageConsentOffset]) << " "
      << int(pMain[zv::fw::kUsageConsentOffset + 1]) << "\n";
  out << "usage statistics are " << (zv::fw::HasUsageConsentBytes(pMain, cbMain) ? "sent" : "not sent")
      << " at the end of each document\n";
  return kExitOk;
}

}  // namespace zvhost
