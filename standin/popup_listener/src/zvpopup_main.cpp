// zvpopup: the popup manager's side of device popups for one printer. It
// serves the printer's popup mailslot, prints each record it takes and
// writes the chosen answer back.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "host_guard.h"
#include "platform/errors.h"
#include "platform/strings.h"
#include "popup_listener/listener.h"

namespace {

volatile std::sig_atomic_t g_signalled = 0;
void OnSignal(int) { g_signalled = 1; }

const char* const kUsage =
    "usage: zvpopup PRINTER [--answer N|--no-answer] [--delay MS] [--count K]\n"
    "  --answer N    the button pressed for every popup (default 1, OK; 2 is Cancel)\n"
    "  --no-answer   take the popups and answer none\n"
    "  --delay MS    wait MS milliseconds before answering\n"
    "  --count K     stop after K popups (default: until interrupted)\n";

bool Number(const char* psz, long long lo, long long hi, long long* out) {
  char* end = nullptr;
  const long long v = std::strtoll(psz, &end, 10);
  if (!psz[0] || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

int Main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]).rfind("--", 0) == 0) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string printer = argv[1];
  zv::popup_listener::Options options;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    long long v = 0;
    const bool hasValue = i + 1 < argc;
    if (a == "--answer" && hasValue && Number(argv[i + 1], INT32_MIN, INT32_MAX, &v)) {
      options.answer = static_cast<int32_t>(v);
      ++i;
    } else if (a == "--no-answer") {
      options.answer.reset();
    } else if (a == "--delay" && hasValue && Number(argv[i + 1], 0, 3600000, &v)) {
      options.delayMs = static_cast<DWORD>(v);
      ++i;
    } else if (a == "--count" && hasValue && Number(argv[i + 1], 1, 1000000, &v)) {
      options.count = static_cast<size_t>(v);
      ++i;
    } else {
      std::cerr << "zvpopup: bad option " << a << "\n" << kUsage;
      return 2;
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  zv::popup_listener::Listener listener(zv::Utf8ToUtf16(printer), options);
  if (!listener.Open()) {
    std::cerr << "zvpopup: cannot serve " << zv::Utf16ToUtf8(listener.MailslotName()) << " (error "
              << GetLastError() << ")\n";
    return 1;
  }
  std::cout << "serving " << zv::Utf16ToUtf8(listener.MailslotName()) << std::endl;
  size_t records = 0;
  while (!g_signalled && (options.count == 0 || records < options.count)) {
    zv::popup_listener::Served served;
    if (!listener.ServeOne(100, &served)) continue;
    std::cout << zv::popup_listener::Describe(served);
    if (served.bRecord) {
      ++records;
      if (served.bAnswered)
        std::cout << "answered: " << (options.rawReply.empty() ? *options.answer : 0) << "\n";
      else if (!options.answer)
        std::cout << "answered: none\n";
      else
        std::cout << "answered: none (the reply path could not be written)\n";
    }
    std::cout.flush();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zvtools::GuardedMain("zvpopup", [&] { return Main(argc, argv); });
}
