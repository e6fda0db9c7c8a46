// The snapshot codec: arbitrary text decodes without writing past the
// buffer it is given (a short one included), and encoding arbitrary bytes
// then decoding them gives the same bytes for every flag.
//
// Input: a flag byte and a buffer-size byte, then the text (or bytes).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/pjl_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const DWORD flags = data[0] & 3;
  const DWORD cbShort = data[1];
  const char* text = reinterpret_cast<const char*>(data + 2);
  const DWORD cch = static_cast<DWORD>(size - 2);

  DWORD full = 0;
  CPTPCSupport::DecodeBase64(text, cch, nullptr, &full);
  std::vector<BYTE> out(full ? full : 1);
  DWORD cb = full;
  if (CPTPCSupport::DecodeBase64(text, cch, out.data(), &cb) != 1 || cb != full) std::abort();
  std::vector<BYTE> small(cbShort ? cbShort : 1);
  cb = cbShort;
  const int r = CPTPCSupport::DecodeBase64(text, cch, small.data(), &cb);
  if (cb != full || (r == 1) != (full <= cbShort)) std::abort();

  const BYTE* bytes = data + 2;
  DWORD need = CPTPCSupport::GetBase64Length(cch, flags);
  std::vector<char> enc(need + 1);
  DWORD n = need + 1;
  if (CPTPCSupport::EncodeBase64(bytes, cch, enc.data(), &n, flags) != 1 || n > need) std::abort();
  std::vector<BYTE> back(cch + 1);
  cb = cch + 1;
  if (CPTPCSupport::DecodeBase64(enc.data(), n, back.data(), &cb) != 1 || cb != cch) std::abort();
  if (cch && std::memcmp(back.data(), bytes, cch) != 0) std::abort();
  return 0;
}
