// The DEVMODE snapshot of a PrintTicket: a fixed ticket frame whose
// snapshot value is the input, raw (each byte one character) or base64
// encoded. A snapshot is copied only when it passes the DEVMODE checks, and
// nothing is read outside the buffers.
//
// Input: the first byte chooses the form (even: base64 of the rest, odd:
// the rest as characters), at most 64 KiB.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flat_test_printer.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/strings.h"
#include "platform/xml.h"
#include "pt2dm.h"
#include "pt_fuzz_support.h"
#include "pt_xml_handler.h"

using zv::com::ComPtr;
using pt_fuzz::Parse;

namespace {

std::string Base64(const uint8_t* p, size_t cb) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < cb; i += 3) {
    const uint32_t v = (uint32_t{p[i]} << 16) | (i + 1 < cb ? uint32_t{p[i + 1]} << 8 : 0) | (i + 2 < cb ? p[i + 2] : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < cb ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < cb ? kAlphabet[v & 63] : '=';
  }
  return out;
}

// The bytes as character references (those XML cannot hold as '?').
std::string Raw(const uint8_t* p, size_t cb) {
  std::string out;
  char ref[16];
  for (size_t i = 0; i < cb; ++i) {
    const uint8_t b = p[i];
    if (b == 0x9 || b == 0xA || b == 0xD || b >= 0x20) {
      std::snprintf(ref, sizeof ref, "&#x%X;", b);
      out += ref;
    } else {
      out += '?';
    }
  }
  return out;
}

// What a copied snapshot must be: the driver's public size, the target's
// total size, pdMain of the current layout first in a sound chain.
bool LooksChecked(const std::vector<BYTE>& dm, size_t cbTarget) {
  const auto* p = reinterpret_cast<const DEVMODEW*>(dm.data());
  if (p->dmSize != kDevModeWPublicSize || size_t{p->dmSize} + p->dmDriverExtra != cbTarget) return false;
  PrivateBlockHeader main;
  std::memcpy(&main, dm.data() + kDevModeWPublicSize, sizeof main);
  if (main.dwSignature != kPrivateBlockSignature || main.wMainID != kBlockIdMain || main.dwSize != kPdMainSize ||
      main.wVersion != kPdMainVersion)
    return false;
  const BYTE* pArea = dm.data() + kDevModeWPublicSize;
  const DWORD cbArea = p->dmDriverExtra;
  DWORD offset = 0;
  while (offset + kPrivateBlockHeaderSize <= cbArea) {
    PrivateBlockHeader h;
    std::memcpy(&h, pArea + offset, sizeof h);
    if (h.dwSignature == 0 && h.dwSize == 0) break;
    if (!IsPrivateBlockHeaderSound(&h) || h.dwSize > cbArea - offset) return false;
    offset += h.dwSize;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  static const bool com = SUCCEEDED(CoInitialize(nullptr));
  if (!com) std::abort();
  const std::string value = (data[0] & 1) ? Raw(data + 1, size - 1) : Base64(data + 1, size - 1);
  const std::string text =
      "<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
      "xmlns:ns0000='" +
      zv::Utf16ToUtf8(pt::kPriv) + "'><psf:ParameterInit name='ns0000:PageDevmodeSnapshot'><psf:Value>" + value +
      "</psf:Value></psf:ParameterInit></psf:PrintTicket>";
  ComPtr<IXMLDOMDocument2> doc = Parse(zv::Utf8ToUtf16(text));
  ZvPTXMLHandler xml;
  if (xml.SetDocument(doc.Get()) != S_OK) return 0;
  ComPtr<IXMLDOMElement> init;
  if (xml.FindParameterInit(nullptr, pt::kPriv, u"PageDevmodeSnapshot", &init) == S_OK) {
    const std::vector<BYTE> before = zvtest::MainDevMode();
    std::vector<BYTE> dm = before;
    IZvPT2DM conv(nullptr);
    const HRESULT hr = conv.ReadDevmodeSnapshot(&xml, init.Get(), reinterpret_cast<DEVMODEW*>(dm.data()));
    if (FAILED(hr) && hr != E_OUTOFMEMORY) std::abort();
    if (dm != before && (!conv.SnapshotRestored() || !LooksChecked(dm, before.size()))) std::abort();
  }
  xml.ReleaseRootElement();
  doc->Release();
  return 0;
}
