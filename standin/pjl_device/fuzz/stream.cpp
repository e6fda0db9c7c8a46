// The device's reading of a host stream: arbitrary bytes in arbitrary chunks
// through the splitter and the command reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pjl_device/stream.h"

namespace {

// Checks the splitter's promises while exercising the command parser: data must come inside a
// section and hold no UEL, and a section must start before it ends. A broken promise traps, which
// the fuzzer records as a crash.
class Sink : public pjl_device::StreamSink {
 public:
  // Refers to the caller's pointer, because the sink must exist before the splitter does.
  explicit Sink(pjl_device::StreamSplitter*& s) : splitter_(s) {}
  void OnCommand(std::string_view line) override {
    auto cmd = pjl_device::ParseCommand(line);
    if (!cmd) return;
    for (const char* key : {"NAME", "LANGUAGE", "JOB", "TIMED"}) (void)pjl_device::FindOption(cmd->rest, key);
    (void)pjl_device::FirstWord(cmd->rest);
    // Calls back into the splitter during Feed, so the bytes after this line become section data.
    if (cmd->verb == "ENTER") splitter_->EnterLanguage(pjl_device::FindOption(cmd->rest, "LANGUAGE").value_or(""));
  }
  void OnSectionStart(std::string_view) override { in_section_ = true; }
  void OnData(const char* data, size_t size) override {
    if (!in_section_ || std::string_view(data, size).find(pjl_device::kUel) != std::string_view::npos) __builtin_trap();
  }
  void OnSectionEnd(bool) override {
    if (!in_section_) __builtin_trap();
    in_section_ = false;
  }

 private:
  pjl_device::StreamSplitter*& splitter_;
  bool in_section_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the chunk size.
  size_t chunk = data[0] % 17 + 1;
  pjl_device::StreamSplitter* self = nullptr;
  Sink sink(self);
  pjl_device::StreamSplitter splitter(sink);
  self = &splitter;
  const char* p = reinterpret_cast<const char*>(data) + 1;
  size_t left = size - 1;
  while (left > 0) {
    // Chunks are 1 to 17 bytes (a first byte of 20 gives 4), so the nine-byte UEL is often split.
    size_t n = left < chunk ? left : chunk;
    splitter.Feed(p, n);
    p += n;
    left -= n;
  }
  splitter.Finish();
  return 0;
}
