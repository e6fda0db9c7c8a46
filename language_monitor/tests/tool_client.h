// An outside tool's side of the mailslot protocol, for tests.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/mailslot.h"
#include "platform/types.h"

namespace monitor_test {

// Plays the outside tool in the mailslot protocol: builds its binary records, posts them and reads
// the answers. A Client first creates its reply slot, then posts an OpenRecord carrying that
// slot's name to the server slot. AdvertisedSlot turns the answer into the slot that later
// PostRecord and CloseRecord bytes go to. U16 widens byte by byte, so it suits ASCII text only.
inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// ---------------------------------------------------------------------------
// An outside tool: its reply slot and the records it sends.

struct Client {
  // Clients of one process share its process id, so the tag must differ for two that live at once.
  explicit Client(std::u16string tag = u"") : tag_(std::move(tag)) {}
  std::u16string tag_;
  // Owned and closed by the destructor; pass a Client by reference.
  HANDLE reply = INVALID_HANDLE_VALUE;
  std::u16string replyName;

  bool Create() {
    replyName = u"zvtool\\" + U16(std::to_string(getpid())) + tag_;
    // Each read on this slot waits at most 20 ms, which lets Next check its deadline between
    // reads.
    reply = CreateMailslotW((u"\\\\.\\mailslot\\morvade\\quel\\" + replyName).c_str(), 0, 20, nullptr);
    return reply != INVALID_HANDLE_VALUE;
  }
  ~Client() {
    if (reply != INVALID_HANDLE_VALUE) CloseHandle(reply);
  }
  static bool Post(const std::u16string& slot, const std::vector<BYTE>& bytes) {
    HANDLE h = CreateFileW(slot.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return ok;
  }
  // The next record, waiting up to `ms` real milliseconds.
  std::vector<BYTE> Next(int ms) {
    // The deadline is tested after a read, so even `ms` 0 reads once, and a call may overrun by
    // one read.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      BYTE buffer[8192];
      DWORD read = 0;
      if (ReadFile(reply, buffer, sizeof buffer, &read, nullptr) && read > 0)
        return std::vector<BYTE>(buffer, buffer + read);
    } while (std::chrono::steady_clock::now() < until);
    return {};
  }
};

// Low byte first: 170 becomes AA 00 00 00.
inline void PutU32(std::vector<BYTE>& v, DWORD x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<BYTE>(x >> (8 * i)));
}
inline void PutText(std::vector<BYTE>& v, const std::u16string& s) {
  // The length is in bytes and includes the terminator: "AB" gives 6, an empty text 2.
  PutU32(v, static_cast<DWORD>(s.size() * 2 + 2));
  for (char16_t c : s) {
    v.push_back(static_cast<BYTE>(c));
    v.push_back(static_cast<BYTE>(c >> 8));
  }
  v.push_back(0);
  v.push_back(0);
}
inline DWORD U32At(const std::vector<BYTE>& v, size_t at) {
  DWORD x = 0;
  // Too short a record reads as 0, so callers check the size where 0 has a meaning.
  if (at + 4 <= v.size()) std::memcpy(&x, v.data() + at, 4);
  return x;
}


inline const std::u16string kServerSlotName = u"\\\\.\\mailslot\\morvade\\quel\\langmonitor\\rx";

inline std::vector<BYTE> OpenRecord(const std::u16string& port, const std::u16string& reply,
                                    const std::u16string& printer) {
  std::vector<BYTE> v;
  PutU32(v, 0);
  PutText(v, port);
  PutText(v, reply);
  PutText(v, printer);
  return v;
}

inline std::vector<BYTE> PostRecord(const std::string& pjl) {
  std::vector<BYTE> v;
  PutU32(v, 2);
  PutU32(v, static_cast<DWORD>(pjl.size()));
  v.insert(v.end(), pjl.begin(), pjl.end());
  return v;
}

inline std::vector<BYTE> CloseRecord() {
  std::vector<BYTE> v;
  PutU32(v, 4);
  PutU32(v, 4);
  PutU32(v, 0);
  return v;
}

// The access point slot named by a typeOpenReply, or empty.
inline std::u16string AdvertisedSlot(const std::vector<BYTE>& advert) {
  // A refusal such as {1, 170, 0} fails the second test and yields an empty name.
  if (advert.size() < 12 || U32At(advert, 0) != 1 || U32At(advert, 4) != 0) return {};
  std::u16string name;
  // The name follows three 32-bit words; an odd last byte is ignored.
  for (size_t i = 12; i + 1 < advert.size(); i += 2) {
    char16_t c = static_cast<char16_t>(advert[i] | (advert[i + 1] << 8));
    if (!c) break;
    name += c;
  }
  return u"\\\\.\\mailslot\\morvade\\quel\\" + name;
}

}  // namespace monitor_test
