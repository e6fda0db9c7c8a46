// Automation types: BSTR, VARIANT, VARIANT_BOOL and IDispatch.
//
// A BSTR points at UTF-16 text that is preceded by a 32-bit byte count and
// followed by a NUL; a NULL BSTR is an empty string.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/com.h"

using BSTR = OLECHAR*;
using LPBSTR = BSTR*;
using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
using DATE = double;
using DISPID = LONG;
using MEMBERID = DISPID;

#define VARIANT_TRUE static_cast<VARIANT_BOOL>(-1)
#define VARIANT_FALSE static_cast<VARIANT_BOOL>(0)

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_LPWSTR = 31,
  VT_VECTOR = 0x1000,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

struct IDispatch;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    BSTR* pbstrVal;
    VARIANT* pvarVal;
    PVOID byref;
    struct {
      PVOID pvRecord;
      PVOID pRecInfo;
    } brecord;
  };
};
static_assert(sizeof(VARIANT) == 24);
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

#define V_VT(v) ((v)->vt)
#define V_BSTR(v) ((v)->bstrVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_I4(v) ((v)->lVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_DISPATCH(v) ((v)->pdispVal)

// ---------------------------------------------------------------------------
// IDispatch (the platform's objects carry no type information: they answer
// GetTypeInfoCount with 0 and the other methods with E_NOTIMPL)

struct ITypeInfo;

struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  PVOID pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
  virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                         VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

 protected:
  ~IDispatch() = default;
};

// ---------------------------------------------------------------------------
// BSTR

// NULL psz gives NULL. SysAllocStringLen with a NULL source allocates `ui`
// characters set to zero.
BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
BSTR SysAllocStringByteLen(LPCSTR psz, UINT len);
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
void SysFreeString(BSTR bstrString);
UINT SysStringLen(BSTR pbstr);
UINT SysStringByteLen(BSTR bstr);

// ---------------------------------------------------------------------------
// VARIANT

void VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (BSTR, interface reference) and empties it;
// DISP_E_BADVARTYPE for an unknown type.
HRESULT VariantClear(VARIANTARG* pvarg);
// Clears the destination, then copies (BSTRs duplicated, references added).
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);

#ifndef DISP_E_BADVARTYPE
#define DISP_E_BADVARTYPE static_cast<HRESULT>(0x80020008)
#endif
#ifndef DISP_E_TYPEMISMATCH
#define DISP_E_TYPEMISMATCH static_cast<HRESULT>(0x80020005)
#endif

namespace zv::com {

// Owning BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::u16string_view s) : s_(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
  explicit Bstr(const OLECHAR* s) : s_(SysAllocString(s)) {}
  Bstr(const Bstr& o) : s_(o.s_ ? SysAllocStringLen(o.s_, SysStringLen(o.s_)) : nullptr) {}
  Bstr(Bstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  ~Bstr() { SysFreeString(s_); }
  Bstr& operator=(Bstr o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }

  BSTR Get() const { return s_; }
  operator BSTR() const { return s_; }
  // Frees the held string and gives the slot for an out-parameter.
  BSTR* Out() {
    Reset();
    return &s_;
  }
  void Reset() { SysFreeString(std::exchange(s_, nullptr)); }
  void Attach(BSTR s) {
    Reset();
    s_ = s;
  }
  BSTR Detach() { return std::exchange(s_, nullptr); }
  UINT Length() const { return SysStringLen(s_); }
  std::u16string_view View() const { return s_ ? std::u16string_view(s_, SysStringLen(s_)) : std::u16string_view(); }
  std::u16string Str() const { return std::u16string(View()); }

 private:
  BSTR s_ = nullptr;
};

// Owning VARIANT, cleared on destruction.
struct Variant : VARIANT {
  Variant() { VariantInit(this); }
  Variant(const Variant& o) {
    VariantInit(this);
    VariantCopy(this, &o);
  }
  Variant(Variant&& o) noexcept : VARIANT(o) { VariantInit(&o); }
  Variant& operator=(const Variant& o) {
    if (this != &o) VariantCopy(this, &o);
    return *this;
  }
  Variant& operator=(Variant&& o) noexcept {
    if (this != &o) {
      VariantClear(this);
      static_cast<VARIANT&>(*this) = o;
      VariantInit(&o);
    }
    return *this;
  }
  ~Variant() { VariantClear(this); }

  static Variant String(std::u16string_view s) {
    Variant v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    return v;
  }
  static Variant Int(LONG i) {
    Variant v;
    v.vt = VT_I4;
    v.lVal = i;
    return v;
  }
  static Variant Bool(bool b) {
    Variant v;
    v.vt = VT_BOOL;
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
  }
  // Holds its own reference to the object.
  static Variant Unknown(IUnknown* p) {
    Variant v;
    v.vt = VT_UNKNOWN;
    v.punkVal = p;
    if (p) p->AddRef();
    return v;
  }
  // Clears and gives the variant for an out-parameter.
  VARIANT* Out() {
    VariantClear(this);
    return this;
  }
  // The string of a VT_BSTR variant (empty otherwise).
  std::u16string_view View() const {
    return (vt == VT_BSTR && bstrVal) ? std::u16string_view(bstrVal, SysStringLen(bstrVal)) : std::u16string_view();
  }
};

}  // namespace zv::com
