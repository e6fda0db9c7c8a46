// Time-based UUIDs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/rpc.h"
#include "platform/testpoint.h"

namespace {

struct Node {
  BYTE bytes[6]{};
  bool bHardware = false;
};

// The first adapter (in name order) with a non-zero, non-broadcast address.
Node FindNode() {
  Node node;
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/sys/class/net", ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name == "lo") continue;
    std::ifstream in("/sys/class/net/" + name + "/address");
    std::string text;
    if (!(in >> text)) continue;
    unsigned v[6];
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) continue;
    bool bZero = true, bOnes = true;
    for (unsigned x : v) {
      bZero = bZero && x == 0;
      bOnes = bOnes && x == 0xFF;
    }
    if (bZero || bOnes) continue;
    for (int i = 0; i < 6; ++i) node.bytes[i] = static_cast<BYTE>(v[i]);
    node.bHardware = true;
    return node;
  }
  std::random_device rd;
  for (BYTE& b : node.bytes) b = static_cast<BYTE>(rd());
  node.bytes[0] |= 0x01;  // multicast bit: not a hardware address
  return node;
}

}  // namespace

RPC_STATUS UuidCreateSequential(UUID* Uuid) {
  static std::mutex mutex;
  static Node node = FindNode();
  static uint64_t lastTicks = 0;
  static uint16_t clockSeq = static_cast<uint16_t>(std::random_device{}() & 0x3FFF);
  if (!Uuid) return 1702;  // RPC_S_INVALID_ARG
  uint64_t ticks;
  uint16_t seq;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // 100-ns intervals from 1582-10-15 to 1970-01-01.
    constexpr uint64_t kGregorianOffset = 0x01B21DD213814000ull;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    ticks = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100) +
            kGregorianOffset;
    if (ticks <= lastTicks) ticks = lastTicks + 1;
    lastTicks = ticks;
    seq = clockSeq;
  }
  Uuid->Data1 = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  Uuid->Data2 = static_cast<WORD>((ticks >> 32) & 0xFFFFu);
  Uuid->Data3 = static_cast<WORD>(((ticks >> 48) & 0x0FFFu) | 0x1000u);  // version 1
  Uuid->Data4[0] = static_cast<BYTE>(((seq >> 8) & 0x3F) | 0x80);         // RFC 4122 variant
  Uuid->Data4[1] = static_cast<BYTE>(seq & 0xFF);
  std::memcpy(Uuid->Data4 + 2, node.bytes, 6);
  zv::testpoint::Reach("uuid-created");
  return node.bHardware ? RPC_S_OK : RPC_S_UUID_LOCAL_ONLY;
}
