// zvpreviewsim: stands in for the print-preview application on its
// instancing pipe "\\.\pipe\PrintPreviewInstancingPipe(0xff010310)".
//
//   zvpreviewsim [--busy N] [--close-after N] [--pipe NAME]
//
// Serves one instance of the pipe (message type) and writes one line per
// event to standard output:
//   ready                      the pipe exists
//   connected                  a client connected
//   message magic=0x... command=N parameter=N length=N bytes=HEX ms=N
//                              a message (its first 16 bytes in hex; ms the
//                              real time since the start)
//   closed                     the client went away (or --close-after hung up)
// --busy N refuses the first N connects with "all instances busy";
// --close-after N hangs up after N messages of each client. It runs until
// it is stopped.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fs.h"
#include "platform/namedpipe.h"
#include "platform/strings.h"

namespace {

constexpr char16_t kDefaultPipe[] = u"\\\\.\\pipe\\PrintPreviewInstancingPipe(0xff010310)";

void Line(const std::string& text) {
  std::fputs((text + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::u16string name = kDefaultPipe;
  unsigned long busy = 0, closeAfter = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--busy" && i + 1 < argc) {
      busy = std::strtoul(argv[++i], nullptr, 10);
    } else if (a == "--close-after" && i + 1 < argc) {
      closeAfter = std::strtoul(argv[++i], nullptr, 10);
    } else if (a == "--pipe" && i + 1 < argc) {
      name = zv::Utf8ToUtf16(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: zvpreviewsim [--busy N] [--close-after N] [--pipe NAME]\n");
      return 2;
    }
  }
  HANDLE h = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1, 4096,
                              4096, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "zvpreviewsim: cannot create the pipe (%lu)\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  if (busy) zv::pipe::RefuseNextConnects(h, static_cast<DWORD>(busy));
  const auto start = std::chrono::steady_clock::now();
  Line("ready");
  for (;;) {
    if (!ConnectNamedPipe(h, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return 1;
    Line("connected");
    unsigned long count = 0;
    for (;;) {
      BYTE buffer[4096];
      DWORD read = 0;
      if (!ReadFile(h, buffer, sizeof buffer, &read, nullptr) && GetLastError() != ERROR_MORE_DATA) break;
      DWORD fields[4] = {};
      std::memcpy(fields, buffer, std::min<size_t>(read, sizeof fields));
      std::string hex;
      char pair[3];
      for (DWORD i = 0; i < read && i < 16; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", buffer[i]);
        hex += pair;
      }
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      char text[200];
      std::snprintf(text, sizeof text, "message magic=0x%08x command=%u parameter=%u length=%u size=%u ms=%lld",
                    fields[0], fields[1], fields[2], fields[3], read, static_cast<long long>(ms.count()));
      Line(std::string(text) + " bytes=" + hex);
      if (closeAfter && ++count >= closeAfter) break;
    }
    DisconnectNamedPipe(h);
    Line("closed");
  }
}
