// In-process COM: GUIDs, IUnknown and IClassFactory, apartment initialisation,
// a process-wide class registry behind CoCreateInstance, task memory, and
// IStream with an in-memory implementation.
//
// Interfaces keep the Windows vtable layout: IUnknown's three methods first,
// then each interface's methods in their published order, and no virtual
// destructors (objects free themselves in Release).
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/types.h"

// ---------------------------------------------------------------------------
// Basic types

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;
using LPIID = IID*;
using LPCLSID = CLSID*;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using SCODE = LONG;

// LARGE_INTEGER comes with the file functions.
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;
static_assert(sizeof(ULARGE_INTEGER) == 8);

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }

#define STDMETHODCALLTYPE
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type

// ---------------------------------------------------------------------------
// Result codes of the COM runtime (those not in errors.h)

#ifndef REGDB_E_CLASSNOTREG
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154)
#endif
#ifndef CLASS_E_NOAGGREGATION
#define CLASS_E_NOAGGREGATION static_cast<HRESULT>(0x80040110)
#endif
#ifndef CLASS_E_CLASSNOTAVAILABLE
#define CLASS_E_CLASSNOTAVAILABLE static_cast<HRESULT>(0x80040111)
#endif
#ifndef RPC_E_CHANGED_MODE
#define RPC_E_CHANGED_MODE static_cast<HRESULT>(0x80010106)
#endif
#ifndef CO_E_NOTINITIALIZED
#define CO_E_NOTINITIALIZED static_cast<HRESULT>(0x800401F0)
#endif
#ifndef CO_E_CLASSSTRING
#define CO_E_CLASSSTRING static_cast<HRESULT>(0x800401F3)
#endif
#ifndef STG_E_INVALIDFUNCTION
#define STG_E_INVALIDFUNCTION static_cast<HRESULT>(0x80030001)
#endif
#ifndef STG_E_INVALIDPOINTER
#define STG_E_INVALIDPOINTER static_cast<HRESULT>(0x80030009)
#endif
#ifndef STG_E_MEDIUMFULL
#define STG_E_MEDIUMFULL static_cast<HRESULT>(0x80030070)
#endif
#ifndef STG_E_INVALIDPARAMETER
#define STG_E_INVALIDPARAMETER static_cast<HRESULT>(0x80030057)
#endif

// ---------------------------------------------------------------------------
// Interface ids of the runtime's own interfaces

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
inline constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

// ---------------------------------------------------------------------------
// IUnknown, IClassFactory

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT LockServer(BOOL fLock) = 0;

 protected:
  ~IClassFactory() = default;
};

// ---------------------------------------------------------------------------
// Streams

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2
#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1
#define STGTY_STREAM 2
#define STGC_DEFAULT 0

struct STATSTG {
  LPOLESTR pwcsName;
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

struct ISequentialStream : IUnknown {
  virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
  virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

 protected:
  ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
  virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
  virtual HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) = 0;
  virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
  virtual HRESULT Clone(IStream** ppstm) = 0;

 protected:
  ~IStream() = default;
};
using LPSTREAM = IStream*;

// ---------------------------------------------------------------------------
// Runtime

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4
#define COINIT_SPEED_OVER_MEMORY 0x8

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// Per-thread initialisation count. The first call of a thread answers S_OK,
// repeats with the same model S_FALSE (each needs its CoUninitialize), a
// different model RPC_E_CHANGED_MODE (not counted).
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();

// Creates an object of a registered class. Only in-process classes exist:
// a class context without CLSCTX_INPROC_SERVER/HANDLER, or an unknown class,
// gives REGDB_E_CLASSNOTREG. The calling thread must have initialised COM,
// or some thread must hold the multithreaded apartment (CO_E_NOTINITIALIZED).
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
// The class factory of a registered class (riid is normally IID_IClassFactory).
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);

// ProgID -> CLSID, case-insensitive; CO_E_CLASSSTRING when unknown.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" -> GUID; CO_E_CLASSSTRING when malformed.
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid);
// Writes the braced form (38 characters and the terminator); returns the
// characters written with the terminator, 0 when cchMax is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);

LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);

namespace zv::com {

// Creates an instance: answers like IClassFactory::CreateInstance.
using CreateFunction = std::function<HRESULT(IUnknown* outer, REFIID riid, void** ppv)>;

// Registers (or replaces) a class. The platform's own classes are registered
// before the first lookup; tests and DLL hosts add theirs.
void RegisterClass(REFCLSID clsid, CreateFunction create);
// Registers a class through its factory (the registry keeps a reference).
void RegisterClass(REFCLSID clsid, IClassFactory* factory);
void UnregisterClass(REFCLSID clsid);
void RegisterProgID(std::u16string_view progId, REFCLSID clsid);

// A readable, writable, seekable stream over a private copy of the bytes.
HRESULT CreateMemoryStream(const void* data, size_t size, IStream** stream);
// The stream's whole content as bytes, read from its start (the stream is
// left at its end).
std::string StreamText(IStream* stream);

// Owning interface pointer for the platform's and the driver's own code.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~ComPtr() { Reset(); }
  ComPtr& operator=(const ComPtr& o) {
    ComPtr(o).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& o) noexcept {
    ComPtr(std::move(o)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(T* p) {
    ComPtr(p).Swap(*this);
    return *this;
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Releases the held pointer and gives the slot for an out-parameter.
  T** ReleaseAndGetAddressOf() {
    Reset();
    return &p_;
  }
  T** operator&() { return ReleaseAndGetAddressOf(); }
  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // Takes over a reference the caller owns.
  void Attach(T* p) {
    Reset();
    p_ = p;
  }
  T* Detach() { return std::exchange(p_, nullptr); }
  void Swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

  // QueryInterface into another smart pointer.
  template <class U>
  HRESULT As(REFIID riid, ComPtr<U>* out) const {
    if (!p_) return E_POINTER;
    return p_->QueryInterface(riid, reinterpret_cast<void**>(out->ReleaseAndGetAddressOf()));
  }

 private:
  T* p_ = nullptr;
};

// COM for the calling thread for the length of a scope: initialised on
// entry, uninitialised on leaving when that initialisation succeeded.
class ComScope {
 public:
  ComScope() : m_hr(CoInitialize(nullptr)) {}
  ~ComScope() {
    if (SUCCEEDED(m_hr)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT m_hr;
};

}  // namespace zv::com

// AddRef and Release of a COM object that deletes itself when its last
// reference goes; the class declares `std::atomic<ULONG> refs_{1};`.
#define ZV_COM_REFCOUNT_METHODS                  \
  ULONG AddRef() override { return ++refs_; }    \
  ULONG Release() override {                     \
    ULONG n = --refs_;                           \
    if (n == 0) delete this;                     \
    return n;                                    \
  }
