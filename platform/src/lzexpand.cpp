#include "platform/lzexpand.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/handles.h"

namespace {

constexpr size_t kWindow = 4096;
constexpr size_t kStart = kWindow - 16;
constexpr size_t kMinMatch = 3, kMaxMatch = 18;

struct LzFile {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool bWrite = false;
};

std::mutex g_mutex;
std::map<INT, LzFile> g_files;
INT g_next = 0x400;

bool ReadAll(HANDLE h, std::vector<BYTE>* out) {
  out->clear();
  BYTE chunk[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &n, nullptr)) return false;
    if (n == 0) return true;
    if (out->size() + n > zv::lz::kMaxExpandedBytes) return false;
    out->insert(out->end(), chunk, chunk + n);
  }
}

}  // namespace

namespace zv::lz {

std::vector<BYTE> CompressSzdd(const BYTE* data, size_t size, char missing) {
  std::vector<BYTE> out(kSzddMagic, kSzddMagic + 8);
  out.push_back('A');
  out.push_back(static_cast<BYTE>(missing));
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<BYTE>((size >> (8 * k)) & 0xFF));
  size_t i = 0;
  while (i < size) {
    const size_t controlAt = out.size();
    out.push_back(0);
    for (int bit = 0; bit < 8 && i < size; ++bit) {
      // The longest earlier match within the window's reach.
      size_t best = 0, bestFrom = 0;
      const size_t lowest = i > kWindow - kMaxMatch ? i - (kWindow - kMaxMatch) : 0;
      for (size_t j = lowest; j < i; ++j) {
        size_t n = 0;
        while (n < kMaxMatch && i + n < size && data[j + n] == data[i + n]) ++n;
        if (n > best) {
          best = n;
          bestFrom = j;
        }
      }
      if (best >= kMinMatch) {
        const size_t ring = (kStart + bestFrom) % kWindow;
        out.push_back(static_cast<BYTE>(ring & 0xFF));
        out.push_back(static_cast<BYTE>(((ring >> 4) & 0xF0) | (best - kMinMatch)));
        i += best;
      } else {
        out[controlAt] = static_cast<BYTE>(out[controlAt] | (1u << bit));
        out.push_back(data[i++]);
      }
    }
  }
  return out;
}

bool ExpandSzdd(const BYTE* data, size_t size, std::vector<BYTE>* out, size_t limit) {
  out->clear();
  if (size < kSzddHeaderBytes || std::memcmp(data, kSzddMagic, 8) != 0 || data[8] != 'A') return false;
  size_t length = 0;
  for (int k = 0; k < 4; ++k) length |= static_cast<size_t>(data[10 + k]) << (8 * k);
  if (length > limit) return false;
  out->reserve(length);
  BYTE window[kWindow];
  std::memset(window, ' ', sizeof window);
  size_t pos = kStart;
  size_t i = kSzddHeaderBytes;
  auto put = [&](BYTE b) {
    out->push_back(b);
    window[pos] = b;
    pos = (pos + 1) % kWindow;
  };
  while (i < size && out->size() < length) {
    const BYTE control = data[i++];
    for (int bit = 0; bit < 8 && i < size && out->size() < length; ++bit) {
      if (control & (1u << bit)) {
        put(data[i++]);
        continue;
      }
      if (i + 1 >= size) return false;  // a match cut in half
      const size_t from = data[i] | ((static_cast<size_t>(data[i + 1]) & 0xF0) << 4);
      const size_t n = (data[i + 1] & 0x0F) + kMinMatch;
      i += 2;
      for (size_t k = 0; k < n && out->size() < length; ++k) put(window[(from + k) % kWindow]);
    }
  }
  return out->size() == length;
}

}  // namespace zv::lz

INT LZOpenFileW(LPWSTR lpFileName, LPOFSTRUCT lpReOpenBuf, WORD wStyle) {
  if (lpReOpenBuf) std::memset(lpReOpenBuf, 0, sizeof *lpReOpenBuf);
  if (!lpFileName) return LZERROR_BADVALUE;
  const bool bCreate = (wStyle & OF_CREATE) != 0;
  HANDLE h = bCreate ? CreateFileW(lpFileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                     : CreateFileW(lpFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (lpReOpenBuf) lpReOpenBuf->nErrCode = static_cast<WORD>(GetLastError());
    return bCreate ? LZERROR_BADOUTHANDLE : LZERROR_BADINHANDLE;
  }
  if (lpReOpenBuf) lpReOpenBuf->cBytes = sizeof(OFSTRUCT);
  std::lock_guard<std::mutex> lock(g_mutex);
  const INT id = g_next++;
  g_files[id] = LzFile{h, bCreate};
  return id;
}

LONG LZCopy(INT hfSource, INT hfDest) {
  HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto s = g_files.find(hfSource);
    if (s == g_files.end() || s->second.bWrite) return LZERROR_BADINHANDLE;
    const auto d = g_files.find(hfDest);
    if (d == g_files.end() || !d->second.bWrite) return LZERROR_BADOUTHANDLE;
    in = s->second.file;
    out = d->second.file;
  }
  std::vector<BYTE> source;
  if (!ReadAll(in, &source)) return LZERROR_READ;
  std::vector<BYTE> expanded;
  const std::vector<BYTE>* pData = &source;
  if (source.size() >= 8 && std::memcmp(source.data(), zv::lz::kSzddMagic, 8) == 0) {
    if (source.size() < zv::lz::kSzddHeaderBytes) return LZERROR_READ;
    if (source[8] != 'A') return LZERROR_UNKNOWNALG;
    if (!zv::lz::ExpandSzdd(source.data(), source.size(), &expanded)) return LZERROR_READ;
    pData = &expanded;
  }
  size_t done = 0;
  while (done < pData->size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(pData->size() - done, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(out, pData->data() + done, chunk, &written, nullptr) || written != chunk) return LZERROR_WRITE;
    done += chunk;
  }
  if (done > 0x7FFFFFFF) return LZERROR_WRITE;
  return static_cast<LONG>(done);
}

void LZClose(INT hFile) {
  HANDLE h = INVALID_HANDLE_VALUE;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_files.find(hFile);
    if (it == g_files.end()) return;
    h = it->second.file;
    g_files.erase(it);
  }
  CloseHandle(h);
}
