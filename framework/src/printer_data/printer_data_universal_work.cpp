// The universal driver's work folder and the producer of its model files
// (framework/universal_driver.h).
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include "framework/debug.h"
#include "framework/modeldata/udmj_converter.h"
#include "framework/universal_driver.h"
#include "platform/fs.h"
#include "platform/identity.h"
#include "platform/strings.h"

namespace {

constexpr char16_t kServiceFolder[] = u"\\spool\\ZvUniversal";

constexpr std::u16string_view kServiceAccounts[] = {u"SYSTEM",       u"LocalSystem",     u"LOCAL SERVICE",
                                                    u"LocalService", u"NETWORK SERVICE", u"NetworkService"};

std::mutex g_producerLock;
UniversalModelProducer g_producer{ConvertUdmjModel, WriteUdmjModelList};

bool EndsWithSeparator(std::u16string_view s) { return !s.empty() && (s.back() == u'\\' || s.back() == u'/'); }

// Whether the folder exists as a real folder (not a link to another place).
bool IsRealFolder(const std::u16string& folder) {
  std::filesystem::path host = zv::fs::ToHostPath(folder);
  if (host.empty()) return false;
  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::symlink_status(host, ec);
  return !ec && status.type() == std::filesystem::file_type::directory;
}

std::u16string TempFolder() {
  WCHAR szTemp[MAX_PATH] = {};
  DWORD cch = GetTempPathW(MAX_PATH, szTemp);
  if (cch == 0 || cch >= MAX_PATH) return {};
  std::u16string folder(szTemp, cch);
  if (!EndsWithSeparator(folder)) folder += u'\\';
  return folder;
}

}  // namespace

bool IsServiceProcess() {
  WCHAR szWindows[MAX_PATH] = {};
  UINT cch = GetWindowsDirectoryW(szWindows, MAX_PATH);
  std::u16string temp = TempFolder();
  if (cch > 0 && cch < MAX_PATH && !temp.empty()) {
    std::u16string windows(szWindows, cch);
    if (!EndsWithSeparator(windows)) windows += u'\\';
    if (temp.size() >= windows.size() && zv::EqualsI(std::u16string_view(temp).substr(0, windows.size()), windows))
      return true;
  }
  const std::u16string user = zv::identity::UserName();
  for (std::u16string_view account : kServiceAccounts)
    if (zv::EqualsI(user, account)) return true;
  return false;
}

bool GetUniversalWorkFolder(std::u16string* pFolder) {
  if (!pFolder) return false;
  pFolder->clear();
  if (!IsServiceProcess()) {
    std::u16string temp = TempFolder();
    if (temp.empty()) return false;
    *pFolder = temp;
    return true;
  }

  WCHAR szSystem[MAX_PATH] = {};
  UINT cch = GetSystemDirectoryW(szSystem, MAX_PATH);
  if (cch == 0 || cch >= MAX_PATH) return false;
  std::u16string system(szSystem, cch);
  std::u16string spool = system + u"\\spool";
  std::u16string folder = system + kServiceFolder;
  CreateDirectoryW(spool.c_str(), nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);
  if (!IsRealFolder(folder)) {
    DebugPrintW(u" *** the universal work folder %s is not a plain folder\n", folder.c_str());
    return false;
  }
  *pFolder = folder + u"\\";
  return true;
}

bool IsPlainFileName(std::u16string_view name) {
  if (name.empty() || name.size() >= MAX_PATH || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return false;
  return true;
}

UniversalModelProducer SetUniversalModelProducer(UniversalModelProducer producer) {
  std::lock_guard<std::mutex> lock(g_producerLock);
  UniversalModelProducer previous = std::move(g_producer);
  g_producer = std::move(producer);
  return previous;
}

DWORD ProduceUniversalMdxFile(const std::u16string& sectionTablePath, const std::u16string& bundlePath,
                              const std::string& bundleKey, const std::u16string& targetPath) {
  decltype(UniversalModelProducer::convert) convert;
  {
    std::lock_guard<std::mutex> lock(g_producerLock);
    convert = g_producer.convert;
  }
  return convert ? convert(sectionTablePath, bundlePath, bundleKey, targetPath) : kUniversalProducerMissing;
}

DWORD ProduceUniversalXmlFile(const std::u16string& modelListPath, const std::string& modelName,
                              const std::u16string& targetPath) {
  decltype(UniversalModelProducer::writeModelList) write;
  {
    std::lock_guard<std::mutex> lock(g_producerLock);
    write = g_producer.writeModelList;
  }
  return write ? write(modelListPath, modelName, targetPath) : kUniversalProducerMissing;
}
