// zvxnfiled: the print server's file service on 127.0.0.1:9444.
//
//   zvxnfiled --root DIR [--fail close|slow|bad-json|huge]
//
// Each connection carries one request frame (type, length, JSON text) and
// its answer. Types 1 and 3 ask for the list of a set: the files of
// DIR/xnr (type 1) or DIR/sm (type 3) as a JSON array of objects with
// "FileName", "CreationTime", "ModificationTime" and "AccessTime" (Windows
// file times from the files' own times), after its 4-byte length. Types 2
// and 4 ask for one file of the set by the "Path" member (a name the list
// gives): its bytes, then the connection is closed. An unknown type, a bad
// frame or a name the set does not hold is answered by closing.
// --fail close: downloads are closed at once; slow: a download sends half
// of its file and then nothing until the client goes; bad-json: the list
// text is not JSON; huge: the list announces 2^31 bytes.
// The first line on standard output is "listening 127.0.0.1:9444"; every
// request is logged on standard error ("type=N path=... result=..."). It
// stops on SIGTERM.
#include <arpa/inet.h>
#include <cjson/cJSON.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t g_stop = 0;
void OnTerm(int) { g_stop = 1; }

constexpr int kPort = 9444;
constexpr uint32_t kMaxRequest = 64 * 1024;
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

int Usage() {
  std::fprintf(stderr, "usage: zvxnfiled --root DIR [--fail close|slow|bad-json|huge]\n");
  return 2;
}

bool ReadExactly(int fd, char* p, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::recv(fd, p + done, n - done, 0);
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

bool SendAll(int fd, const char* p, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::send(fd, p + done, n - done, MSG_NOSIGNAL);
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

double FileTime(const timespec& t) {
  return static_cast<double>(kUnixEpochAsFileTime + static_cast<uint64_t>(t.tv_sec) * 10000000ULL +
                             static_cast<uint64_t>(t.tv_nsec) / 100);
}

std::string SetFolder(const std::string& root, uint32_t type) {
  return root + (type <= 2 ? "/xnr" : "/sm");
}

std::string ListText(const std::string& folder) {
  cJSON* array = cJSON_CreateArray();
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    struct stat st {};
    if (::stat((folder + "/" + name).c_str(), &st) != 0) continue;
    cJSON* item = cJSON_CreateObject();
    cJSON_AddStringToObject(item, "FileName", name.c_str());
    cJSON_AddNumberToObject(item, "CreationTime", FileTime(st.st_mtim));
    cJSON_AddNumberToObject(item, "ModificationTime", FileTime(st.st_mtim));
    cJSON_AddNumberToObject(item, "AccessTime", FileTime(st.st_atim));
    cJSON_AddItemToArray(array, item);
  }
  char* text = cJSON_PrintUnformatted(array);
  std::string out = text ? text : "[]";
  cJSON_free(text);
  cJSON_Delete(array);
  return out;
}

// Waits until the client closes (or the server is stopped).
void HoldUntilClosed(int fd) {
  char c;
  while (!g_stop) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 200) > 0 && ::recv(fd, &c, 1, 0) <= 0) return;
  }
}

std::string Serve(int fd, const std::string& root, const std::string& fail, std::string* pPath) {
  unsigned char head[8];
  if (!ReadExactly(fd, reinterpret_cast<char*>(head), 8)) return "no frame";
  const uint32_t type = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
  const uint32_t length = head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<uint32_t>(head[7]) << 24);
  if (type < 1 || type > 4) return "unknown type " + std::to_string(type);
  if (length > kMaxRequest) return "frame too long";
  std::string text(length, '\0');
  if (!ReadExactly(fd, text.data(), length)) return "short frame";
  cJSON* request = cJSON_ParseWithLength(text.data(), text.size());
  const cJSON* command = cJSON_GetObjectItem(request, "Command");
  const cJSON* path = cJSON_GetObjectItem(request, "Path");
  const std::string commandText = cJSON_IsString(command) ? command->valuestring : "";
  *pPath = cJSON_IsString(path) ? path->valuestring : "";
  cJSON_Delete(request);
  const std::string folder = SetFolder(root, type);
  if (type == 1 || type == 3) {
    if (commandText != "GET_LIST_OF_XNR_FILES") return "bad command";
    std::string list = fail == "bad-json" ? std::string("[{\"FileName\": \"a.dll\",") : ListText(folder);
    uint32_t n = fail == "huge" ? 0x80000000u : static_cast<uint32_t>(list.size());
    unsigned char len[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                            static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    if (!SendAll(fd, reinterpret_cast<char*>(len), 4) || !SendAll(fd, list.data(), list.size())) return "send failed";
    return "list";
  }
  if (commandText != "DOWNLOAD_FILE_REQUEST") return "bad command";
  // Only a name of the set's folder.
  if (pPath->empty() || pPath->find('/') != std::string::npos || *pPath == "." || *pPath == "..")
    return "refused name";
  std::ifstream in(folder + "/" + *pPath, std::ios::binary);
  if (!in) return "no such file";
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (fail == "close") return "closed";
  if (fail == "slow") {
    if (!SendAll(fd, data.data(), data.size() / 2)) return "send failed";
    HoldUntilClosed(fd);
    return "held";
  }
  if (!SendAll(fd, data.data(), data.size())) return "send failed";
  return "sent";
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, fail;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string v = argv[++i];
    if (a == "--root") {
      root = v;
    } else if (a == "--fail") {
      if (v != "close" && v != "slow" && v != "bad-json" && v != "huge") return Usage();
      fail = v;
    } else {
      return Usage();
    }
  }
  if (root.empty()) return Usage();
  signal(SIGPIPE, SIG_IGN);
  struct sigaction sa {};
  sa.sa_handler = OnTerm;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 1;

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(kPort);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    std::fprintf(stderr, "zvxnfiled: cannot listen on 127.0.0.1:%d: %s\n", kPort, std::strerror(errno));
    return 1;
  }
  std::printf("listening 127.0.0.1:%d\n", kPort);
  std::fflush(stdout);
  while (!g_stop) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    timeval tv{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string path;
    const std::string result = Serve(client, root, fail, &path);
    std::fprintf(stderr, "zvxnfiled: path=%s result=%s\n", path.c_str(), result.c_str());
    std::fflush(stderr);
    ::close(client);
  }
  ::close(fd);
  return 0;
}
