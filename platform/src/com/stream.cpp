// In-memory IStream. Clones share the bytes and keep their own position.
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/com.h"

namespace {

class MemoryStream final : public IStream {
 public:
  explicit MemoryStream(std::shared_ptr<std::vector<BYTE>> data, ULONGLONG pos = 0)
      : data_(std::move(data)), pos_(pos) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISequentialStream) || IsEqualIID(riid, IID_IStream)) {
      *ppv = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ZV_COM_REFCOUNT_METHODS

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    // The position may lie past the end, after a Seek or after a SetSize through a clone, and then
    // nothing is available. A short read is still S_OK: with 10 bytes, position 8 and cb 5, it
    // returns 2 bytes, and the next call returns 0.
    ULONGLONG size = data_->size();
    ULONGLONG avail = pos_ < size ? size - pos_ : 0;
    ULONG n = static_cast<ULONG>(avail < cb ? avail : cb);
    if (n) std::memcpy(pv, data_->data() + pos_, n);
    pos_ += n;
    if (pcbRead) *pcbRead = n;
    return S_OK;
  }

  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    // Returns before the resize, so an empty write past the end does not grow the stream.
    if (cb == 0) return S_OK;
    // Cannot wrap: Seek and the check below keep pos_ within the signed 64-bit range, and cb adds
    // at most 32 bits.
    ULONGLONG end = pos_ + cb;
    if (end > SIZE_MAX / 2) return STG_E_MEDIUMFULL;
    // An allocation failure becomes a COM error here, with the position unchanged and pcbWritten
    // still 0.
    try {
      // The vector only grows here, and a gap is filled with zeros: 4 bytes, position 10 and cb 2
      // give 12 bytes, with 4 to 9 zero.
      if (data_->size() < end) data_->resize(static_cast<size_t>(end));
    } catch (...) {
      return STG_E_MEDIUMFULL;
    }
    std::memcpy(data_->data() + pos_, pv, cb);
    pos_ = end;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override {
    LONGLONG base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(pos_); break;
      case STREAM_SEEK_END: base = static_cast<LONGLONG>(data_->size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    LONGLONG target;
    // A target before the start or outside the signed range is refused and the position stays as
    // it was. A target past the end is accepted; Read and Write deal with it.
    if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
    pos_ = static_cast<ULONGLONG>(target);
    if (newPos) newPos->QuadPart = pos_;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (size.QuadPart > SIZE_MAX / 2) return STG_E_MEDIUMFULL;
    try {
      // Growth adds zero bytes. Neither this position nor that of a clone is moved, so shrinking
      // can leave them past the end.
      data_->resize(static_cast<size_t>(size.QuadPart));
    } catch (...) {
      return STG_E_MEDIUMFULL;
    }
    return S_OK;
  }

  HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override {
    if (!target) return STG_E_INVALIDPOINTER;
    ULONGLONG size = data_->size();
    ULONGLONG avail = pos_ < size ? size - pos_ : 0;
    ULONGLONG n = avail < cb.QuadPart ? avail : cb.QuadPart;
    ULONGLONG written = 0;
    HRESULT hr = S_OK;
    // The target may share our bytes (a clone): copy out first.
    std::vector<BYTE> chunk(data_->begin() + static_cast<std::ptrdiff_t>(pos_),
                            data_->begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    // The position moves before the writes. If the target is this same stream, the copy therefore
    // lands after the bytes just read, and a failing target still leaves the position advanced by
    // n.
    pos_ += n;
    for (ULONGLONG off = 0; off < n && SUCCEEDED(hr);) {
      // Write takes a 32-bit count, so large copies go in pieces of at most 1 GiB: 2.5 GiB is sent
      // as 1, 1 and 0.5.
      ULONG part = static_cast<ULONG>(n - off > 0x40000000 ? 0x40000000 : n - off);
      ULONG done = 0;
      hr = target->Write(chunk.data() + off, part, &done);
      written += done;
      off += part;
    }
    if (pcbRead) pcbRead->QuadPart = n;
    if (pcbWritten) pcbWritten->QuadPart = written;
    return hr;
  }

  HRESULT Commit(DWORD) override { return S_OK; }
  // Writes go straight into the shared bytes, so success here does not mean that anything was
  // undone.
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* st, DWORD) override {
    if (!st) return STG_E_INVALIDPOINTER;
    // Fields other than the type and the size stay zero, including the name pointer, so the caller
    // has no name to free.
    std::memset(st, 0, sizeof *st);
    st->type = STGTY_STREAM;
    st->cbSize.QuadPart = data_->size();
    return S_OK;
  }

  // The clone starts at this stream's current position with a reference count of its own. Growing
  // or shrinking through either one is seen by both.
  HRESULT Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = new MemoryStream(data_, pos_);
    return S_OK;
  }

 private:
  // Private, so the object cannot live on the stack or be deleted from outside; its life is ruled
  // by the reference count.
  ~MemoryStream() = default;
  // Starts at one: the creator's reference, which CreateMemoryStream and Clone hand to their
  // caller.
  std::atomic<ULONG> refs_{1};
  std::shared_ptr<std::vector<BYTE>> data_;
  ULONGLONG pos_;
};

}  // namespace

namespace zv::com {

// The input is copied, so the caller may free it afterwards. Null data with size 0 gives an empty
// stream, and *stream is null on failure once the pointer itself has been accepted.
HRESULT CreateMemoryStream(const void* data, size_t size, IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  if (!data && size) return E_INVALIDARG;
  std::shared_ptr<std::vector<BYTE>> bytes;
  try {
    const BYTE* p = static_cast<const BYTE*>(data);
    bytes = std::make_shared<std::vector<BYTE>>(p, p + size);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  *stream = new MemoryStream(std::move(bytes));
  return S_OK;
}

// Reads from the start whatever the current position was, and leaves the stream where reading
// stopped. The bytes are appended as they are, zeros included, with no conversion.
std::string StreamText(IStream* stream) {
  std::string text;
  if (!stream) return text;
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  char buffer[4096];
  ULONG n = 0;
  while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &n)) && n > 0) text.append(buffer, n);
  return text;
}

}  // namespace zv::com
