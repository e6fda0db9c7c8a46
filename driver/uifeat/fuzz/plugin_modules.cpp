// Module answers of any content as the Plug-ins page reads them: a module
// whose GetString fills the whole buffer the contract gives (kind 1: 272
// bytes, kind 2: 260 wide characters) with the input and no terminator,
// pictures of any size and depth, and port descriptions and printer names
// for the status-monitor tests.
//
// Input: one byte of picture depth, two of width and height, then the
// text bytes (name, title, description, printer name all from them).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/plugin_api.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "plugins/plugins_tab.h"

namespace {

class FuzzModule final : public CApiPlugInModule_110 {
 public:
  FuzzModule(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  DWORD GetSDKVersion() override { return 122; }
  PFN_PLUGIN_FREE_MODULE GetFreeRoutine() override { return nullptr; }
  INT GetString(DWORD dwKind, LPVOID pBuffer) override {
    if (dwKind == kPlugInStringName) {
      auto* out = static_cast<uint8_t*>(pBuffer);
      for (size_t i = 0; i < plugins::kNameBytes; ++i) out[i] = m_n ? static_cast<uint8_t>(m_p[i % m_n] | 1) : 'x';
      return 0;
    }
    auto* out = static_cast<char16_t*>(pBuffer);
    for (size_t i = 0; i < kPlugInTextChars; ++i) out[i] = m_n ? static_cast<char16_t>(m_p[i % m_n] | 1) : u'x';
    return 0;
  }
  HBITMAP GetBitmap() override { return nullptr; }
  void ShowSettings(PlugInSettingsBlock*, DWORD_PTR, DWORD_PTR) override {}
  bool GetPrivateDataId(PlugInPrivateDataId*) override { return false; }
  HBITMAP GetPicture() override { return nullptr; }

 private:
  const uint8_t* m_p;
  size_t m_n;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const WORD depth = data[0];
  const LONG cx = data[1], cy = data[2];
  data += 3;
  size -= 3;
  FuzzModule module(data, size);
  const std::string name = plugins::ModuleName(&module);
  if (name.size() >= plugins::kNameBytes) __builtin_trap();
  WCHAR title[plugins::kTitleChars];
  plugins::ModuleTitle(&module, title);
  if (std::char_traits<char16_t>::length(title) >= plugins::kTitleChars) __builtin_trap();
  // A picture of the input's size and depth, when the platform makes one.
  if (HBITMAP h = CreateBitmap(cx, cy, 1, depth, nullptr)) {
    BITMAP bm{};
    const bool usable = plugins::PictureUsable(h);
    GetObjectW(h, sizeof bm, &bm);
    if (usable && (bm.bmWidth < 1 || bm.bmWidth > 256 || bm.bmHeight < 1 || bm.bmHeight > 256)) __builtin_trap();
    DeleteObject(h);
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (WORD type = 0; type <= 5; ++type) plugins::PortDescriptionFits(type, (size & 1) != 0, text.c_str());
  std::u16string printer;
  for (uint8_t b : text) printer.push_back(static_cast<char16_t>(b ? b : '\\'));
  const std::string mutex = plugins::StatusMonitorMutexName(printer.c_str());
  if (mutex.size() > 259 || mutex.find('\\') != std::string::npos) __builtin_trap();
  return 0;
}
