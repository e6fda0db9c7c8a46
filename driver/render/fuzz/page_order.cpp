// Plans the page order of a document with arbitrary settings: pdMain's
// order words, insert and chapter pages, the printer's option bits and
// model words, a tab list and the job's blank pages. The plan must end,
// name no page above the count, and place every page that was not left out
// as empty.
#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../tests/stub_main_feature_set.h"
#include "framework/feature_set_api.h"
#include "framework/pdmain.h"
#include "platform/wingdi.h"
#include "render/page_order.h"
#include "render/print_job.h"

namespace {

class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  template <class T>
  T Get() {
    T v{};
    const size_t k = std::min(sizeof(T), m_n);
    if (k == 0) return v;  // the input is used up (or there was none)
    std::memcpy(&v, m_p, k);
    m_p += k;
    m_n -= k;
    return v;
  }

 private:
  const uint8_t* m_p;
  size_t m_n;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  const DWORD dwPages = in.Get<WORD>() % 2001;
  std::vector<BYTE> main(kPdMainSize, 0);
  auto& pd = *reinterpret_cast<PDMAIN*>(main.data());
  pd.header.dwSize = kPdMainSize;
  pd.dwFlags = in.Get<DWORD>();
  pd.Duplex.wFlags = in.Get<WORD>();
  pd.Booklet.wFlags = in.Get<WORD>();
  pd.Cover.dwFlags = in.Get<BYTE>();
  pd.Cover.dwPrintSides = in.Get<BYTE>();
  pd.Insert.dwFlags = in.Get<BYTE>();
  pd.Interleave.dwFlags = in.Get<BYTE>();
  // Pages per sheet as the settings give them (1 to 25), sometimes any value.
  const BYTE bNup = in.Get<BYTE>();
  pd.Nup.wPagesPerSheet = bNup & 0x80 ? in.Get<BYTE>() : static_cast<WORD>(bNup % 26);
  pd.Graphics.wFlags = in.Get<BYTE>();
  pd.bPreview = in.Get<BYTE>() & 1;
  pd.Fold.dwFold = in.Get<BYTE>() & 1;
  pd.Staple.wStaple = in.Get<WORD>();
  pd.TabPrintSettings.bDocumentOnTab = in.Get<BYTE>() & 1;
  pd.TabPrintSettings.bTabInsert = in.Get<BYTE>() & 1;
  pd.ChapterInsert.dwFlags = in.Get<BYTE>() & 1;
  const BYTE bInserts = in.Get<BYTE>() % 51;
  for (BYTE i = 0; i < bInserts; ++i) pd.wInsertPages[i] = static_cast<WORD>(in.Get<WORD>() % (dwPages + 3));
  const BYTE bChapters = in.Get<BYTE>() % 101;
  for (BYTE i = 0; i < bChapters; ++i) pd.ChapterInsert.wPages[i] = static_cast<WORD>(in.Get<WORD>() % (dwPages + 3));

  std::vector<BYTE> header(320, 0), bin(32, 0);
  const DWORD dwHeader = 320, dwBin = 32;
  std::memcpy(header.data() + 4, &dwHeader, 4);
  std::memcpy(bin.data() + 4, &dwBin, 4);
  const DWORD h198 = in.Get<DWORD>(), h210 = in.Get<DWORD>();
  const WORD w226 = in.Get<BYTE>(), w302 = in.Get<BYTE>() & 1, wBin = in.Get<BYTE>() & 1 ? 69 : 18;
  std::memcpy(header.data() + 198, &h198, 4);
  std::memcpy(header.data() + 210, &h210, 4);
  std::memcpy(header.data() + 226, &w226, 2);
  std::memcpy(header.data() + 302, &w302, 2);
  std::memcpy(bin.data() + 14, &wBin, 2);
  PageOrderDevice device;
  device.dwSetupOptions = in.Get<DWORD>();
  device.bPdlClass = in.Get<BYTE>() & 1 ? 3 : 0;
  device.pModelHeader = reinterpret_cast<const ModelDataRecord*>(header.data());
  device.pOutputBin = reinterpret_cast<const ModelDataRecord*>(bin.data());

  const BYTE bTabs = in.Get<BYTE>() % 61;
  std::vector<BYTE> block(bTabs * size_t{kTabRecordSize}, 0);
  for (BYTE i = 0; i < bTabs; ++i) {
    BYTE* r = block.data() + i * size_t{kTabRecordSize};
    const SHORT sType = static_cast<SHORT>(in.Get<BYTE>() % 6);
    const WORD wPage = static_cast<WORD>(in.Get<WORD>() % (dwPages + 3));
    std::memcpy(r + kTabRecordTypeOffset, &sType, 2);
    std::memcpy(r + kTabRecordPageOffset, &wPage, 2);
    r[kTabRecordPrintOffset] = in.Get<BYTE>() & 1;
  }
  std::vector<DWORD> blanks;
  const BYTE bBlanks = in.Get<BYTE>();
  for (BYTE i = 0; i < bBlanks; ++i) blanks.push_back(in.Get<WORD>() % (dwPages + 2));
  const BYTE bMode = in.Get<BYTE>();
  const bool bWithJob = (bMode & 1) != 0;
  const bool bWithFlags = !bWithJob && (bMode & 2);
  std::vector<BYTE> changes(dwPages, 0);
  std::vector<INT> sources(dwPages, 0);
  for (DWORD i = 0; bWithFlags && i < dwPages; ++i) {
    sources[i] = in.Get<BYTE>() & 3;
    changes[i] = i && sources[i] != sources[i - 1];
  }

  CPrintJob job(nullptr, 2, nullptr);
  job.BlankPages() = blanks;
  *job.GetFeatureSets()->Add(0) = new CTabBlockFeatureSet(std::move(block));
  CPageOrder planner(dwPages, main.data(), kPdMainSize, &job);
  planner.SetDevice(device);
  DWORD dwEntries = 0;
  bool bWarning = false, bChanged = false;
  const PageOrderEntry* p = planner.Plan(&dwEntries, &bWarning, bWithFlags ? changes.data() : nullptr,
                                         bWithFlags ? &bChanged : nullptr, bWithFlags ? sources.data() : nullptr,
                                         bWithJob ? &job : nullptr);
  auto fail = [&](const char* what, DWORD page) {
    std::fprintf(stderr, "%s: page %u of %u; order:", what, page, dwPages);
    for (DWORD i = 0; p && i < dwEntries; ++i) std::fprintf(stderr, " %u/%x", p[i].dwPage, p[i].dwFlags);
    std::fprintf(stderr, "\n");
    std::abort();
  };
  std::vector<bool> placed(dwPages + 1, false);
  for (DWORD i = 0; p && i < dwEntries; ++i) {
    if (p[i].dwPage > dwPages) fail("a page above the count", p[i].dwPage);
    placed[p[i].dwPage] = true;
  }
  // Booklets of bindings 2 and 3 without covers lay out no page; every
  // other order places each page that was not left out as empty.
  const bool bNoLayout = (pd.Booklet.wFlags & 1) && ((pd.Booklet.wFlags >> 14) & 3) != 1 &&
                         ((pd.Booklet.wFlags >> 2) & 3) >= 2;
  // The last page waits for an odd duplex page in print preview.
  const bool bPreviewDrop = pd.bPreview != 0;
  if (!bNoLayout) {
    const std::vector<DWORD>& left = job.BlankPages();
    for (DWORD page = 1; page <= dwPages; ++page) {
      if (placed[page] || (bPreviewDrop && page == dwPages)) continue;
      if (bWithJob && std::find(left.begin(), left.end(), page) != left.end()) continue;
      const std::vector<WORD>& anchors = planner.AnchorPages();
      if (std::find(anchors.begin(), anchors.end(), page) != anchors.end()) continue;
      fail("a page lost", page);
    }
  }
  return 0;
}
