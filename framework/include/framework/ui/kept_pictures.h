// The PNG pictures a dialog or a page decoded from its resource module,
// each kept with a copy of the bytes it was decoded from: a picture drawn
// again from the same bytes is not decoded again. The dialog or page owns
// its pictures (they go with it), at most kMaxPictures of them, the one
// used longest ago making room for a new one. What is drawn is the same
// picture a decoding of those bytes gives.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/resources.h"
#include "platform/types.h"
#include "platform/ximage.h"

namespace zv::ui {

class KeptPictures {
 public:
  static constexpr size_t kMaxPictures = 64;

  KeptPictures() = default;
  // A copy of a dialog starts with no pictures of its own.
  KeptPictures(const KeptPictures&) {}
  KeptPictures& operator=(const KeptPictures&) { return *this; }

  // The picture of PNG resource nId (type "PNGS") of hModule; null when the
  // module has no such resource or its bytes do not decode.
  const CxImage* Png(HMODULE hModule, UINT nId) {
    if (!hModule || nId == 0) return nullptr;
    HRSRC hRes = FindResourceW(hModule, MAKEINTRESOURCEW(nId), u"PNGS");
    if (!hRes) return nullptr;
    HGLOBAL block = LoadResource(hModule, hRes);
    const void* data = block ? LockResource(block) : nullptr;
    const DWORD size = SizeofResource(hModule, hRes);
    if (!data || size == 0) return nullptr;
    for (size_t i = 0; i < m_kept.size(); ++i) {
      Kept& k = *m_kept[i];
      if (k.bytes.size() != size || std::memcmp(k.bytes.data(), data, size) != 0) continue;
      if (i != 0) {
        std::unique_ptr<Kept> hit = std::move(m_kept[i]);
        m_kept.erase(m_kept.begin() + static_cast<std::ptrdiff_t>(i));
        m_kept.insert(m_kept.begin(), std::move(hit));
      }
      return &m_kept.front()->image;
    }
    auto k = std::make_unique<Kept>();
    const auto* p = static_cast<const BYTE*>(data);
    if (!k->image.Decode(p, size, CXIMAGE_FORMAT_PNG) || !k->image.IsValid()) return nullptr;
    k->bytes.assign(p, p + size);
    if (m_kept.size() >= kMaxPictures) m_kept.pop_back();
    m_kept.insert(m_kept.begin(), std::move(k));
    return &m_kept.front()->image;
  }

  size_t Count() const { return m_kept.size(); }
  // Trades pictures with another owner (a page made in place of one that
  // goes takes what that one decoded): each picture is still found only by
  // its exact bytes, so what is drawn stays the same.
  void Swap(KeptPictures& other) noexcept { m_kept.swap(other.m_kept); }

 private:
  struct Kept {
    std::vector<BYTE> bytes;
    CxImage image;
  };
  std::vector<std::unique_ptr<Kept>> m_kept;
};

}  // namespace zv::ui
