// The demo printer's driver: its files in the driver folder, and what the
// printer-data object makes of the printer (model data, setup record).
#include "demo_driver.h"

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "framework/dll_cache.h"
#include "framework/modeldata/record.h"
#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/printmonitor.h"
#include "platform/spooler.h"
#include "platform/strings.h"

#include "commands.h"
#include "host_text.h"
#include "install_step.h"

namespace zvhost {
namespace {

constexpr char16_t kDriverPath[] = u"VQUC84RE.DLL";
constexpr char16_t kConfigFile[] = u"VQUU84RE.DLL";
// The language monitor the driver names, and its module.
constexpr char16_t kMonitorName[] = u"VQ Language Monitor";
constexpr char kMonitorModule[] = "vqpjl64.dll";

struct SectionName {
  WORD section;
  const char* name;
};

constexpr SectionName kShownSections[] = {
    {MD_SECTION_MEDIA_SIZE, "paper sizes"},     {MD_SECTION_MEDIA_TYPE, "media types"},
    {MD_SECTION_PAPER_SOURCE, "paper sources"}, {MD_SECTION_OUTPUT_BIN, "output bins"},
    {MD_SECTION_RESOLUTION, "resolutions"},     {MD_SECTION_DEVICE_OPTION, "device options"},
    {MD_SECTION_FINISHER, "finishers"},         {MD_SECTION_PDL_COMMAND, "PDL commands"},
};

// A text field of a record, which need not be terminated.
std::string RecordText(const char (&field)[32]) { return std::string(field, strnlen(field, sizeof(field))); }

// Lists the module records of each stem, one line each, numbered from 1
// up to the first missing record.
void ListModuleRecords(CPrinterData& pd, std::ostream& out) {
  CModuleMgr* pMgr = pd.GetModuleMgr();
  if (!pMgr) return;
  out << "Module records:\n";
  size_t count = 0;
  for (const char* pszStem : {kModuleStemFeatureSet, kModuleStemPdl, kModuleStemRender}) {
    for (DWORD n = 1;; ++n) {
      char szName[kModuleValueNameSize] = {};
      ModuleRecord record{};
      if (!FormatModuleValueName(szName, sizeof(szName), pszStem, n) || !pMgr->GetModuleRegistryEntry(szName, &record))
        break;
      ++count;
      const ULONGLONG v = record.ullFileVersion;
      out << "  " << szName << ": " << ShownName(RecordText(record.szModuleFile)) << ", class " << ShownName(RecordText(record.szFeatureSetClass))
          << ", kind " << record.dwKind;
      if (std::string(pszStem) == kModuleStemPdl) out << ", PDL id " << (record.dwFlags & kModuleFlagPdlIndexMask);
      out << ((record.dwFlags & kModuleFlagActive) ? ", active" : ", inactive") << ", version " << (v >> 48) << "."
          << ((v >> 32) & 0xFFFF) << "." << ((v >> 16) & 0xFFFF) << "." << (v & 0xFFFF) << "\n";
    }
  }
  if (count == 0) out << "  (none)\n";
}

}  // namespace

bool InstallDemoDriver(const std::string& driverName, const std::string& modelFile, std::ostream& out,
                       std::ostream& err) {
  std::filesystem::path model(modelFile);
  if (!std::filesystem::is_regular_file(model)) {
    err << "zvhost: the model file \"" << modelFile << "\" does not exist.\n";
    return false;
  }
  std::u16string driver = zv::Utf8ToUtf16(driverName);
  std::u16string dataFile = model.filename().u16string();
  // The built driver modules go with it, listed among its dependent files.
  std::vector<std::filesystem::path> files{model};
  std::vector<std::u16string> dependents{dataFile};
  for (const std::filesystem::path& module : DriverModuleFiles()) {
    files.push_back(module);
    dependents.push_back(module.filename().u16string());
  }
  // The base PrintCapabilities file lies beside the model file.
  files.emplace_back(ZV_PT_BASE_FILE);
  dependents.push_back(files.back().filename().u16string());
  // A universal driver's supported-model list (the models its printer
  // selection offers).
  const bool bUniversal = driverName.find("Universal") != std::string::npos;
  if (bUniversal) {
    files.emplace_back(ZV_UPD_MODEL_LIST);
    dependents.push_back(files.back().filename().u16string());
  }
  // The device-font files installed with the driver, when they were built.
  for (const std::filesystem::path& fonts : DeviceFontFiles()) {
    files.push_back(fonts);
    dependents.push_back(fonts.filename().u16string());
  }
  // Modules that earlier commands loaded are let go before their files are
  // replaced.
  DLM_UnloadAllDlls();
  if (!zv::spooler::AddPrinterDriver(driver, kDriverPath, dataFile, kConfigFile, dependents) ||
      !zv::spooler::InstallDriverFiles(driver, files)) {
    err << "zvhost: cannot install the driver \"" << driverName << "\": " << Explain(GetLastError()) << "\n";
    return false;
  }
  out << "Driver \"" << driverName << "\" installed with the model file " << model.filename().string();
  const size_t cFontFiles = DeviceFontFiles().size();
  const size_t cModules = files.size() - 2 - cFontFiles - (bUniversal ? 1 : 0);
  if (cModules) out << " and " << cModules << (cModules == 1 ? " module" : " modules");
  if (cFontFiles) out << ", " << cFontFiles << " device-font " << (cFontFiles == 1 ? "file" : "files");
  out << " in " << zv::Utf16ToUtf8(zv::spooler::DriverDirectory()) << ".\n";
  // The driver's language monitor, when it was built.
  std::filesystem::path monitor = ModuleDirectory() / kMonitorModule;
  if (!std::filesystem::is_regular_file(monitor)) {
    out << "No language monitor: " << monitor.string() << " is not built.\n";
    return true;
  }
  if (!zv::printmonitor::InstallMonitor(monitor, kMonitorName, driver)) {
    err << "zvhost: cannot install the language monitor for \"" << driverName << "\": " << Explain(GetLastError())
        << "\n";
    return false;
  }
  out << "Language monitor \"" << zv::Utf16ToUtf8(kMonitorName) << "\" (" << kMonitorModule
      << ") registered for the driver.\n";
  return true;
}

bool ShowPrinterModel(const std::string& printerName, std::ostream& out, std::ostream& err) {
  std::u16string name = zv::Utf8ToUtf16(printerName);
  CPrinterData pd;
  if (!pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) {
    err << "zvhost: cannot bind the printer data of \"" << printerName << "\".\n";
    return false;
  }
  if (!pd.LoadModelData()) {
    err << "zvhost: the model data of \"" << printerName << "\" cannot be loaded.\n";
    return false;
  }
  out << "Model data of \"" << printerName << "\":\n";
  for (const SectionName& s : kShownSections) out << "  " << s.name << ": " << pd.GetMDRecordCount(s.section) << "\n";
  const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  if (!pSetup) {
    err << "zvhost: the printer setup record of \"" << printerName << "\" cannot be made.\n";
    return false;
  }
  out << "Printer setup record: " << pSetup->dwSize << " bytes, layout version " << pSetup->dwVersion
      << " (printer data \"Setup\", backup \"Setup_Copy\").\n";
  if (pSetup->bPdlModuleNo) {
    out << "The setup record names PDL" << static_cast<unsigned>(pSetup->bPdlModuleNo) << " (PDL id "
        << static_cast<unsigned>(pSetup->bPdlId) << ").\n";
  } else {
    out << "The setup record names no PDL module.\n";
  }
  ListModuleRecords(pd, out);
  return true;
}

}  // namespace zvhost
