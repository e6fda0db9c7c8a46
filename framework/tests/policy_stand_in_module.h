// The stand-in policy module of the tests placed in the driver folder under
// the name the driver looks for, and loaded there by the test so that its
// script survives the driver's own loading and unloading.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/loader.h"
#include "policy_mgr_stand_in.h"
#include "printer_data_model_test_support.h"

namespace pdtest {

// Copies the built module (builtPath) into the driver folder as fileName
// and loads it; *ppState is its freshly reset state. Null when it cannot be
// loaded.
inline HMODULE LoadPolicyStandIn(const char* builtPath, const std::u16string& fileName,
                                 PolicyStandInModuleState** ppState) {
  *ppState = nullptr;
  // Written only when missing: rewriting a loaded library in place (a child
  // process while its parent holds it) would corrupt the parent's mapping.
  const std::u16string path = mdtest::DriverFolder() + fileName;
  const std::string bytes = mdtest::ReadHostFile(builtPath);
  const std::filesystem::path host = mdtest::HostOf(path);
  std::error_code ec;
  if (host.empty() || std::filesystem::file_size(host, ec) != bytes.size()) mdtest::WriteFile(path, bytes);
  HMODULE h = LoadLibraryW(path.c_str());
  if (!h) return nullptr;
  auto pfn = reinterpret_cast<PFN_POLICY_STAND_IN_STATE>(GetProcAddress(h, kPolicyStandInStateExport));
  *ppState = pfn ? pfn() : nullptr;
  if (*ppState) **ppState = PolicyStandInModuleState{};
  return h;
}

}  // namespace pdtest
