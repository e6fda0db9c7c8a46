// The reader rig with the module blocks a DEVMODE may carry after pdMain
// and a walk that hands every top-level element of a ticket, in document
// order, to the converter's dispatchers (the conversion without the
// snapshot and without the constraint pass).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/private_block.h"
#include "pt2dm_rig.h"

namespace ptrig {

class WalkRig : public ReaderRig {
 protected:
  DWORD nextBlock = kMainBlockSize;  // the first free byte of the private area

  // Appends a block of the current version to the DEVMODE (before Build).
  DWORD AddBlock(WORD id, DWORD size) {
    const DWORD at = nextBlock;
    EXPECT_LE(at + size, DWORD{kPrivateAreaSize});
    PrivateBlockHeader h{kPrivateBlockSignature, id, 0, kPrivateBlockVersion, 0, size};
    std::memcpy(devmode.data() + kDevModeWPublicSize + at, &h, sizeof h);
    nextBlock += size;
    return at;
  }
  template <typename T>
  T* BlockAt(DWORD at) {
    return reinterpret_cast<T*>(devmode.data() + kDevModeWPublicSize + at);
  }
  void ResetBlocks() { nextBlock = kMainBlockSize; }

  // Loads the ticket and walks its top-level elements with fresh done flags;
  // the results of the dispatchers are not looked at, as in a conversion.
  void Walk(const std::string& body) { WalkDocument(Ticket(body)); }
  void WalkDocument(const std::string& text) {
    ASSERT_NO_FATAL_FAILURE(Load(text));
    conv->ResetReadFlags();
    ComPtr<IXMLDOMNode> child;
    ASSERT_EQ(xml.RootElement()->get_firstChild(&child), S_OK);
    while (child) {
      ComPtr<IXMLDOMElement> element;
      if (child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)) == S_OK && element) {
        Bstr base;
        ASSERT_EQ(child->get_baseName(base.Out()), S_OK);
        const std::u16string kind = base.Str();
        if (kind == u"Feature") conv->ApplyFeature(&xml, element.Get(), Dm());
        if (kind == u"ParameterInit") conv->ApplyParameterInit(&xml, element.Get(), Dm());
      }
      ComPtr<IXMLDOMNode> next;
      if (child->get_nextSibling(&next) != S_OK) break;
      child = std::move(next);
    }
  }
};

// A fixture ticket beside the tests.
inline std::string Fixture(const char* name) {
#ifdef ZV_PT_TEST_DATA
  const std::filesystem::path folder(ZV_PT_TEST_DATA);
#else
  const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / "data";
#endif
  return pttest::ReadFile(folder / name);
}

// A field of a block or of pdMain by its offset from the block start.
template <typename T>
T At(const void* pBlock, size_t offset) {
  T v{};
  std::memcpy(&v, static_cast<const BYTE*>(pBlock) + offset, sizeof v);
  return v;
}
template <typename T>
void PutAt(void* pBlock, size_t offset, T v) {
  std::memcpy(static_cast<BYTE*>(pBlock) + offset, &v, sizeof v);
}

}  // namespace ptrig
