// BSTR and VARIANT helpers.
#include "platform/oleauto.h"

#include <cstdlib>
#include <cstring>

#include "no_coverage.h"

namespace {

// Largest byte length whose block (prefix, text, terminator) stays in range.
constexpr UINT kMaxBstrBytes = 0x7FFFFFF0u;

// Allocates a BSTR of `bytes` bytes, copied from src or zeroed.
BSTR AllocBytes(const void* src, UINT bytes) {
  // A request over the limit fails like an out-of-memory one, with null, before any size
  // arithmetic is done on it.
  if (bytes > kMaxBstrBytes) return nullptr;
  auto* block = static_cast<BYTE*>(std::malloc(sizeof(uint32_t) + static_cast<size_t>(bytes) + sizeof(OLECHAR)));
  if (!block) return nullptr;
  uint32_t prefix = bytes;
  // The prefix counts bytes, not characters, and leaves out the terminator: "abc" stores 6 in a
  // block of 4 + 6 + 2 = 12 bytes.
  std::memcpy(block, &prefix, sizeof prefix);
  BYTE* text = block + sizeof(uint32_t);
  if (src)
    std::memcpy(text, src, bytes);
  else
    std::memset(text, 0, bytes);
  // The terminator is written as two single bytes because the length may be odd
  // (SysAllocStringByteLen takes any count), and then this spot is not aligned for an OLECHAR.
  text[bytes] = 0;
  text[bytes + 1] = 0;
  return reinterpret_cast<BSTR>(text);
}

ZV_NO_COVERAGE size_t WLen(const OLECHAR* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  size_t n = WLen(psz);
  // Compared in characters before the multiplication, so the byte count cannot be cut short by the
  // cast to UINT.
  if (n > kMaxBstrBytes / sizeof(OLECHAR)) return nullptr;
  return AllocBytes(psz, static_cast<UINT>(n * sizeof(OLECHAR)));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  if (ui > kMaxBstrBytes / sizeof(OLECHAR)) return nullptr;
  // A null strIn still gives a string, of ui zero characters.
  return AllocBytes(strIn, static_cast<UINT>(ui * sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) { return AllocBytes(psz, len); }

// The new string is made before the old one is freed, so psz may point into *pbstr, and a failed
// allocation leaves the old string in place. A null psz counts as success and stores null.
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  if (!pbstr) return FALSE;
  BSTR fresh = SysAllocString(psz);
  if (psz && !fresh) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return TRUE;
}

// Unlike SysReAllocString, a null psz gives a zeroed string of len characters here, so a null
// result can only mean failure.
INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
  if (!pbstr) return FALSE;
  BSTR fresh = SysAllocStringLen(psz, len);
  if (!fresh) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return TRUE;
}

void SysFreeString(BSTR bstrString) {
  // The caller's pointer is 4 bytes into the block; free needs the address malloc returned.
  if (bstrString) std::free(reinterpret_cast<BYTE*>(bstrString) - sizeof(uint32_t));
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<BYTE*>(bstr) - sizeof(uint32_t), sizeof prefix);
  return prefix;
}

// An odd byte length rounds down: 5 bytes count as 2 characters.
UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }

void VariantInit(VARIANTARG* pvarg) {
  if (!pvarg) return;
  std::memset(pvarg, 0, sizeof(VARIANT));
  pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  VARTYPE vt = pvarg->vt;
  // A by-reference variant does not own what it points to, so it is only wiped.
  if ((vt & VT_BYREF) == 0) {
    switch (vt) {
      case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
      case VT_ERROR: case VT_BOOL: case VT_DECIMAL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8:
      case VT_UI8: case VT_INT: case VT_UINT:
        break;
      case VT_BSTR:
        SysFreeString(pvarg->bstrVal);
        break;
      case VT_UNKNOWN:
        if (pvarg->punkVal) pvarg->punkVal->Release();
        break;
      case VT_DISPATCH:
        if (pvarg->pdispVal) pvarg->pdispVal->Release();
        break;
      default:
        // Returns before the wipe, so a variant of an unlisted type keeps its contents.
        return DISP_E_BADVARTYPE;
    }
  }
  std::memset(pvarg, 0, sizeof(VARIANT));
  pvarg->vt = VT_EMPTY;
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if (!pvargDest || !pvargSrc) return E_INVALIDARG;
  if (pvargDest == pvargSrc) return S_OK;
  // From here on a failure leaves the destination empty, not with its old value.
  HRESULT hr = VariantClear(pvargDest);
  if (FAILED(hr)) return hr;
  VARIANT copy = *pvargSrc;
  // The whole vt is compared, so VT_BSTR with VT_BYREF set takes the default branch and shares the
  // pointer.
  switch (copy.vt) {
    case VT_BSTR:
      if (pvargSrc->bstrVal) {
        // Copied by stored length, so zero characters inside the string survive.
        copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
      }
      break;
    case VT_UNKNOWN:
      if (copy.punkVal) copy.punkVal->AddRef();
      break;
    case VT_DISPATCH:
      if (copy.pdispVal) copy.pdispVal->AddRef();
      break;
    default:
      break;
  }
  *pvargDest = copy;
  return S_OK;
}
