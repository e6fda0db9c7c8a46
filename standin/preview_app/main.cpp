// zvpreview: stands in for the outside print-preview application.
//
//   zvpreview [--pages DIR] [--commands LIST] [--silent] [--broken]
//             [--name-kind 9|10|bad] [--junk] [--ping] [--log FILE]
//
// It owns the instancing pipe "\\.\pipe\PrintPreviewInstancingPipe(0xff010310)"
// (answering 301 with 302), takes the driver's announcement 202, connects to
// the driver's pipe, makes a pipe of its own and names it with 101. It then
// takes the page messages, writes every page as page<N>.bmp (N from 1) into
// the --pages folder and, after each page, sends the next command of
// --commands (first, prev, next, last, print, cancel, comma separated).
// With the list used up it sends nothing more and leaves pings unanswered.
//   --silent     connects to the driver's pipe but never names its own
//   --broken     closes both pipes right after 101
//   --name-kind  101's text kind: 10 (bytes, the default), 9 (characters)
//                or bad (another kind)
//   --junk       sends a message with another magic before each command
//   --ping       sends 301 before each command
// Started without arguments (as the document start does) it reads them
// from "zvpreview.args" in the state folder and writes its log to
// "zvpreview.log" there; otherwise the log goes to standard output and to
// --log FILE. One line per event:
//   ready | instancing connected | keepalive | announce NAME |
//   driver connected | silent | named NAME | application pipe connected |
//   message command=N parameter=N length=N size=N [value=N | text=T |
//     page=WxHxBPP stride=N image=N | chunk=OFFSET+LENGTH]
//   page N FILE | sent COMMAND | idle | end | closed
// It runs until it is stopped.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/preview_pipe.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/namedpipe.h"
#include "platform/state.h"
#include "platform/strings.h"

namespace {

constexpr char16_t kInstancingPipe[] = u"\\\\.\\pipe\\PrintPreviewInstancingPipe(0xff010310)";
constexpr DWORD kLargestPage = 64u * 1024 * 1024;

struct Options {
  std::string pages;
  std::vector<std::string> commands;
  bool silent = false, broken = false, junk = false, ping = false;
  std::string nameKind = "10";
  std::string log;
};

FILE* g_log = nullptr;

void Line(const std::string& text) {
  std::fputs((text + "\n").c_str(), stdout);
  std::fflush(stdout);
  if (g_log) {
    std::fputs((text + "\n").c_str(), g_log);
    std::fflush(g_log);
  }
}

DWORD Dword(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool Write(HANDLE h, DWORD command, DWORD parameter, DWORD length, const void* payload, size_t cbPayload,
           DWORD magic = kPreviewMagic) {
  std::vector<BYTE> block(sizeof(PreviewPipeMessage) + cbPayload);
  const PreviewPipeMessage header{magic, command, parameter, length};
  std::memcpy(block.data(), &header, sizeof header);
  if (cbPayload) std::memcpy(block.data() + sizeof header, payload, cbPayload);
  DWORD written = 0;
  return WriteFile(h, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) && written == block.size();
}

bool Command(HANDLE h, DWORD command) { return Write(h, command, 0, 0, nullptr, 0); }

std::string Utf8(const BYTE* p, size_t bytes) {
  std::u16string s;
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    char16_t c;
    std::memcpy(&c, p + i, 2);
    if (!c) break;
    s.push_back(c);
  }
  return zv::Utf16ToUtf8(s);
}

// Writes a page as a bottom-up device-independent bitmap file.
bool WriteBitmap(const std::string& path, const PreviewPageInfo& info, const std::vector<BYTE>& pixels) {
  const DWORD palette = info.nBitsPerPixel == 8 ? 256 * 4 : 0;
  const DWORD offset = 14 + 40 + palette;
  std::vector<BYTE> file(offset);
  auto put16 = [&](size_t at, unsigned v) {
    file[at] = static_cast<BYTE>(v);
    file[at + 1] = static_cast<BYTE>(v >> 8);
  };
  auto put32 = [&](size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, offset + static_cast<DWORD>(pixels.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, static_cast<DWORD>(info.nWidth));
  put32(22, static_cast<DWORD>(info.nHeight));
  put16(26, 1);
  put16(28, static_cast<unsigned>(info.nBitsPerPixel));
  put32(34, static_cast<DWORD>(pixels.size()));
  if (palette) {
    put32(46, 256);
    for (DWORD i = 0; i < 256; ++i) put32(54 + 4 * i, i | (i << 8) | (i << 16));
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  return static_cast<bool>(out);
}

const std::map<std::string, DWORD>& CommandCodes() {
  static const std::map<std::string, DWORD> codes{{"first", kPreviewCmdFirst}, {"prev", kPreviewCmdPrevious},
                                                  {"next", kPreviewCmdNext},   {"last", kPreviewCmdLast},
                                                  {"print", kPreviewCmdPrint}, {"cancel", kPreviewCmdCancel}};
  return codes;
}

class Session {
 public:
  Session(const Options& o, size_t* nextCommand, int* pageCount) : o_(o), next_(nextCommand), pages_(pageCount) {}

  void Run(const std::u16string& driverPipe) {
    HANDLE driver = CreateFileW(driverPipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (driver == INVALID_HANDLE_VALUE) {
      Line("cannot open the driver's pipe " + std::to_string(GetLastError()));
      return;
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetNamedPipeHandleState(driver, &mode, nullptr, nullptr);
    Line("driver connected");
    if (o_.silent) {
      Line("silent");
      WaitForEnd(driver);
      CloseHandle(driver);
      Line("closed");
      return;
    }
    static int serial = 0;
    const std::u16string own =
        zv::Utf8ToUtf16("\\\\.\\pipe\\zvpreview." + std::to_string(::getpid()) + "." + std::to_string(++serial));
    HANDLE mine = CreateNamedPipeW(own.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_NOWAIT,
                                   1, kPreviewBufferSize, kPreviewBufferSize, 0, nullptr);
    if (mine == INVALID_HANDLE_VALUE) {
      Line("cannot create the application's pipe " + std::to_string(GetLastError()));
      CloseHandle(driver);
      return;
    }
    std::u16string text = own;
    text.push_back(u'\0');
    const size_t bytes = text.size() * 2;
    const DWORD parameter = o_.nameKind == "9" ? kPreviewPayloadTextChars
                            : o_.nameKind == "bad" ? kPreviewPayloadValue
                                                   : kPreviewPayloadTextBytes;
    const DWORD length = parameter == kPreviewPayloadTextChars ? static_cast<DWORD>(text.size()) : static_cast<DWORD>(bytes);
    Write(driver, kPreviewCmdAppPipe, parameter, length, text.data(), bytes);
    Line("named " + zv::Utf16ToUtf8(own));
    if (o_.broken) {
      CloseHandle(mine);
      CloseHandle(driver);
      Line("closed");
      return;
    }
    // The driver opens the pipe unless it refused the name or went.
    DWORD noWait = PIPE_READMODE_MESSAGE | PIPE_NOWAIT;
    SetNamedPipeHandleState(driver, &noWait, nullptr, nullptr);
    bool connected = false;
    for (;;) {
      if (ConnectNamedPipe(mine, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
        connected = true;
        break;
      }
      BYTE probe[64];
      DWORD n = 0;
      if (!ReadFile(driver, probe, sizeof probe, &n, nullptr) && GetLastError() == ERROR_BROKEN_PIPE) break;
      Sleep(10);
    }
    SetNamedPipeHandleState(driver, &mode, nullptr, nullptr);
    if (connected) {
      SetNamedPipeHandleState(mine, &mode, nullptr, nullptr);
      Line("application pipe connected");
      Pages(mine, driver);
    }
    CloseHandle(mine);
    CloseHandle(driver);
    Line("closed");
  }

 private:
  static void WaitForEnd(HANDLE h) {
    std::vector<BYTE> buffer(4096);
    DWORD n = 0;
    while (ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr) || GetLastError() == ERROR_MORE_DATA) {
    }
  }

  void Pages(HANDLE mine, HANDLE driver) {
    std::vector<BYTE> buffer(kPreviewBufferSize);
    PreviewPageInfo info{};
    std::vector<BYTE> image;
    for (;;) {
      DWORD n = 0;
      if (!ReadFile(mine, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
        if (GetLastError() == ERROR_MORE_DATA) {
          Line("message too long");
          continue;
        }
        return;
      }
      if (n < sizeof(PreviewPipeMessage)) {
        Line("short message size=" + std::to_string(n));
        continue;
      }
      const DWORD command = Dword(&buffer[4]), parameter = Dword(&buffer[8]), length = Dword(&buffer[12]);
      const BYTE* payload = &buffer[16];
      const size_t cbPayload = n - 16;
      std::ostringstream line;
      line << "message command=" << command << " parameter=" << parameter << " length=" << length << " size=" << n;
      if (Dword(&buffer[0]) != kPreviewMagic) line << " magic=other";
      if (parameter == kPreviewPayloadValue && cbPayload >= 4) line << " value=" << Dword(payload);
      if (parameter == kPreviewPayloadTextBytes) line << " text=" << Utf8(payload, cbPayload);
      if (command == kPreviewCmdPageBegin && cbPayload >= sizeof info) {
        std::memcpy(&info, payload, sizeof info);
        line << " page=" << info.nWidth << "x" << info.nHeight << "x" << info.nBitsPerPixel << " stride=" << info.nStride
             << " image=" << info.dwImageSize;
        image.assign(std::min(info.dwImageSize, kLargestPage), 0);
      }
      if (command == kPreviewCmdPageData && cbPayload >= sizeof(PreviewPageChunk)) {
        PreviewPageChunk chunk;
        std::memcpy(&chunk, payload, sizeof chunk);
        line << " chunk=" << chunk.dwOffset << "+" << chunk.dwLength;
        const size_t have = std::min<size_t>(chunk.dwLength, cbPayload - sizeof chunk);
        if (chunk.dwOffset <= image.size() && have <= image.size() - chunk.dwOffset)
          std::memcpy(image.data() + chunk.dwOffset, payload + sizeof chunk, have);
      }
      Line(line.str());
      if (command == kPreviewCmdPing) {
        if (*next_ < o_.commands.size()) Command(driver, kPreviewCmdPingAnswer);
        continue;
      }
      if (command == kPreviewCmdEnd) {
        Line("end");
        return;
      }
      if (command != kPreviewCmdPageEnd) continue;
      ++*pages_;
      std::string file;
      if (!o_.pages.empty()) {
        file = o_.pages + "/page" + std::to_string(*pages_) + ".bmp";
        if (!WriteBitmap(file, info, image)) file = "(not written)";
      }
      Line("page " + std::to_string(*pages_) + (file.empty() ? "" : " " + file));
      if (*next_ >= o_.commands.size()) {
        Line("idle");
        continue;
      }
      const std::string name = o_.commands[(*next_)++];
      const auto code = CommandCodes().find(name);
      if (code == CommandCodes().end()) {
        Line("unknown command " + name);
        continue;
      }
      if (o_.junk) Write(driver, code->second, 0, 0, nullptr, 0, kPreviewMagic ^ 0x00000100u);
      if (o_.ping) Command(driver, kPreviewCmdPing);
      Command(driver, code->second);
      Line("sent " + name);
    }
  }

  const Options& o_;
  size_t* next_;
  int* pages_;
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

bool Parse(const std::vector<std::string>& args, Options* o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--pages" && hasValue) {
      o->pages = args[++i];
    } else if (a == "--commands" && hasValue) {
      o->commands = Split(args[++i], ',');
    } else if (a == "--name-kind" && hasValue) {
      o->nameKind = args[++i];
    } else if (a == "--log" && hasValue) {
      o->log = args[++i];
    } else if (a == "--silent") {
      o->silent = true;
    } else if (a == "--broken") {
      o->broken = true;
    } else if (a == "--junk") {
      o->junk = true;
    } else if (a == "--ping") {
      o->ping = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options o;
  if (args.empty()) {
    std::ifstream in(zv::state::Folder() / "zvpreview.args");
    std::string word;
    while (in >> word) args.push_back(word);
    o.log = (zv::state::Folder() / "zvpreview.log").string();
  }
  if (!Parse(args, &o)) {
    std::fprintf(stderr,
                 "usage: zvpreview [--pages DIR] [--commands LIST] [--silent] [--broken] [--name-kind 9|10|bad] "
                 "[--junk] [--ping] [--log FILE]\n");
    return 2;
  }
  if (!o.log.empty()) g_log = std::fopen(o.log.c_str(), "a");
  HANDLE instancing = CreateNamedPipeW(kInstancingPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE,
                                       1, 4096, 4096, 0, nullptr);
  if (instancing == INVALID_HANDLE_VALUE) {
    Line("cannot create the instancing pipe " + std::to_string(GetLastError()));
    return 1;
  }
  Line("ready");
  size_t nextCommand = 0;
  int pages = 0;
  for (;;) {
    if (!ConnectNamedPipe(instancing, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return 1;
    Line("instancing connected");
    bool keepalive = false;
    for (;;) {
      BYTE buffer[4096];
      DWORD n = 0;
      if (!ReadFile(instancing, buffer, sizeof buffer, &n, nullptr) && GetLastError() != ERROR_MORE_DATA) break;
      if (n < sizeof(PreviewPipeMessage) || Dword(buffer) != kPreviewMagic) continue;
      const DWORD command = Dword(buffer + 4);
      if (command == kPreviewCmdPingAnswer && !keepalive) {
        keepalive = true;
        Line("keepalive");
      } else if (command == kPreviewCmdPing) {
        Command(instancing, kPreviewCmdPingAnswer);
      } else if (command == kPreviewCmdDriverPipe && Dword(buffer + 8) == kPreviewPayloadTextBytes) {
        std::u16string name;
        for (DWORD i = 16; i + 1 < n; i += 2) {
          char16_t c;
          std::memcpy(&c, buffer + i, 2);
          if (!c) break;
          name.push_back(c);
        }
        Line("announce " + zv::Utf16ToUtf8(name));
        Session(o, &nextCommand, &pages).Run(name);
      }
    }
    DisconnectNamedPipe(instancing);
    Line("instancing closed");
  }
}
