// The management-code store: records, printer-data readers and writers, and
// the binary and comma-separated list files.
#include "framework/manage_code_list.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/transaction.h"

namespace {

// The text of a wide field of cchField characters whose first cbThere bytes
// are there, into pDst (the same width, zeroed). Without bCut a text whose
// terminator is not among those bytes stays empty; with bCut it is taken as
// far as it is there, at most cchField - 1 characters.
void CopyField(WCHAR* pDst, size_t cchField, const BYTE* pSrc, size_t cbThere, bool bCut) {
  std::fill(pDst, pDst + cchField, WCHAR{0});
  const size_t cchThere = std::min(cchField, cbThere / sizeof(WCHAR));
  size_t n = 0;
  bool bEnds = false;
  for (; n < cchThere; ++n) {
    WCHAR c;
    std::memcpy(&c, pSrc + n * sizeof(WCHAR), sizeof(WCHAR));
    if (c == 0) {
      bEnds = true;
      break;
    }
  }
  if (!bEnds) {
    if (!bCut) return;
    n = std::min(n, cchField - 1);
  }
  std::memcpy(pDst, pSrc, n * sizeof(WCHAR));
}

// The same from a terminated or unterminated text in memory.
void CopyText(WCHAR* pDst, size_t cchField, const WCHAR* pSrc, bool bCut) {
  CopyField(pDst, cchField, reinterpret_cast<const BYTE*>(pSrc), cchField * sizeof(WCHAR), bCut);
}

size_t There(size_t cbRecord, size_t offset) { return cbRecord > offset ? cbRecord - offset : 0; }

// Narrow text to wide through a code page (0: ANSI), cut to cchMax characters
// and to the field.
void Widen(WCHAR* pDst, size_t cchDst, const char* pSrc, size_t cbSrc, UINT uCodePage, size_t cchMax) {
  std::fill(pDst, pDst + cchDst, WCHAR{0});
  const size_t n = strnlen(pSrc, cbSrc);
  if (n == 0) return;
  std::u16string out(n, u'\0');
  const int got = MultiByteToWideChar(uCodePage ? uCodePage : CP_ACP, 0, pSrc, static_cast<int>(n), out.data(),
                                      static_cast<int>(out.size()));
  if (got <= 0) return;
  const size_t keep = std::min({static_cast<size_t>(got), cchDst - 1, cchMax});
  std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(keep), pDst);
}

// Wide text to narrow through a code page (0: ANSI), cut whole characters
// so that it takes at most cbMax bytes.
std::string Narrow(const WCHAR* pSrc, size_t cchSrc, UINT uCodePage, size_t cbMax) {
  std::string out;
  const UINT cp = uCodePage ? uCodePage : CP_ACP;
  for (size_t i = 0; i < cchSrc && pSrc[i]; ++i) {
    const bool bPair = pSrc[i] >= 0xD800 && pSrc[i] < 0xDC00 && i + 1 < cchSrc && pSrc[i + 1] >= 0xDC00 &&
                       pSrc[i + 1] < 0xE000;
    const int cch = bPair ? 2 : 1;
    char buf[16];
    const int cb = WideCharToMultiByte(cp, 0, pSrc + i, cch, buf, sizeof buf, nullptr, nullptr);
    if (cb <= 0) break;
    if (out.size() + static_cast<size_t>(cb) > cbMax) break;
    out.append(buf, static_cast<size_t>(cb));
    if (bPair) ++i;
  }
  return out;
}

size_t WideLen(const WCHAR* p, size_t cch) {
  size_t n = 0;
  while (n < cch && p[n]) ++n;
  return n;
}

std::u16string WideOf(const std::string& s, UINT uCodePage) {
  if (s.empty()) return {};
  std::u16string out(s.size(), u'\0');
  const int got = MultiByteToWideChar(uCodePage ? uCodePage : CP_ACP, 0, s.data(), static_cast<int>(s.size()),
                                      out.data(), static_cast<int>(out.size()));
  out.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return out;
}

void PutWide(WCHAR* pDst, size_t cchDst, const std::u16string& s, size_t cchMax) {
  std::fill(pDst, pDst + cchDst, WCHAR{0});
  const size_t n = std::min({s.size(), cchDst - 1, cchMax});
  std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n), pDst);
}

size_t NarrowCodeField(ManageCodeGeneration layout) { return layout == ManageCodeGeneration::kFirst ? 8 : 9; }

}  // namespace

// ---- Generation and capacity --------------------------------------------------------

ManageCodeGeneration ManageCodeGenerationOf(const ModelDataRecord* pHeader) {
  return pHeader && ModelHeader(pHeader).UsesManageCodeList2() ? ManageCodeGeneration::kSecond
                                                               : ManageCodeGeneration::kFirst;
}

INT ManageCodeCapacityOf(const ModelDataRecord* pHeader) {
  const WORD w = pHeader ? ModelHeader(pHeader).ManageListMax() : 0;
  return w ? w : kManageCodeDefaultCapacity;
}

std::string ManageCodeSingleValueName(ManageCodeGeneration gen) {
  return gen == ManageCodeGeneration::kSecond ? "JtManageList2" : "JtManageList";
}

std::string ManageCodeChunkValueName(ManageCodeGeneration gen, DWORD nChunk) {
  return ManageCodeSingleValueName(gen) + static_cast<char>('A' + std::min<DWORD>(nChunk, kManageCodeChunks - 1));
}

std::string ManageCodeWideValueName(ManageCodeGeneration gen) { return ManageCodeSingleValueName(gen) + "W"; }

// ---- Records ------------------------------------------------------------------------

void ReadManageCodeRecord(const BYTE* pRecord, size_t cbRecord, ManageCodeRecordW* pEntry) {
  if (!pEntry) return;
  std::memset(pEntry, 0, sizeof *pEntry);
  if (!pRecord) return;
  CopyField(pEntry->szCode, std::size(pEntry->szCode), pRecord, There(cbRecord, offsetof(ManageCodeRecordW, szCode)),
            false);
  CopyField(pEntry->szDescription, std::size(pEntry->szDescription),
            pRecord + std::min<size_t>(offsetof(ManageCodeRecordW, szDescription), cbRecord),
            There(cbRecord, offsetof(ManageCodeRecordW, szDescription)), false);
  for (size_t s = 0; s < static_cast<size_t>(kManageCodeUserSlots); ++s) {
    const size_t at = offsetof(ManageCodeRecordW, szUserNames) + s * sizeof(pEntry->szUserNames[0]);
    CopyField(pEntry->szUserNames[s], std::size(pEntry->szUserNames[s]), pRecord + std::min(at, cbRecord),
              There(cbRecord, at), true);
    if (!pEntry->szUserNames[s][0]) break;
  }
}

void WriteManageCodeRecord(const ManageCodeRecordW& entry, BYTE* pRecord) {
  if (!pRecord) return;
  ManageCodeRecordW* pOut = reinterpret_cast<ManageCodeRecordW*>(pRecord);
  std::memset(pRecord, 0, sizeof(ManageCodeRecordW));
  CopyText(pOut->szCode, std::size(pOut->szCode), entry.szCode, false);
  CopyText(pOut->szDescription, std::size(pOut->szDescription), entry.szDescription, false);
  for (size_t s = 0; s < static_cast<size_t>(kManageCodeUserSlots) && entry.szUserNames[s][0]; ++s)
    CopyText(pOut->szUserNames[s], std::size(pOut->szUserNames[s]), entry.szUserNames[s], true);
}

void ReadManageCodeRecordA(const BYTE* pRecord, size_t cbRecord, const ManageCodeNarrowForm& form,
                           ManageCodeRecordW* pEntry) {
  if (!pEntry) return;
  std::memset(pEntry, 0, sizeof *pEntry);
  if (!pRecord) return;
  ManageCodeRecordA rec{};
  std::memcpy(rec.ab, pRecord, std::min<size_t>(cbRecord, sizeof rec.ab));
  const size_t cbCode = NarrowCodeField(form.layout);
  const char* p = reinterpret_cast<const char*>(rec.ab);
  // A code longer than the wide field holds is no code (never a shorter one).
  if (strnlen(p, cbCode) < std::size(pEntry->szCode))
    Widen(pEntry->szCode, std::size(pEntry->szCode), p, cbCode, form.uCodePage, std::size(pEntry->szCode) - 1);
  Widen(pEntry->szDescription, std::size(pEntry->szDescription), p + cbCode, sizeof rec.ab - cbCode, form.uCodePage,
        form.cchDescriptionMax);
}

void WriteManageCodeRecordA(const ManageCodeRecordW& entry, const ManageCodeNarrowForm& form, BYTE* pRecord) {
  if (!pRecord) return;
  ManageCodeRecordA rec{};
  const size_t cbCode = NarrowCodeField(form.layout);
  const std::string code = Narrow(entry.szCode, std::size(entry.szCode), form.uCodePage, cbCode - 1);
  const std::string desc =
      Narrow(entry.szDescription, std::size(entry.szDescription), form.uCodePage, kManageCodeDescriptionChars);
  std::memcpy(rec.ab, code.data(), code.size());
  std::memcpy(rec.ab + cbCode, desc.data(), desc.size());
  std::memcpy(pRecord, rec.ab, sizeof rec.ab);
}

std::unique_ptr<ManageCodeRecordW> NewManageCodeRecord() {
  std::unique_ptr<ManageCodeRecordW> e(new (std::nothrow) ManageCodeRecordW);
  if (e) std::memset(e.get(), 0, sizeof *e);
  return e;
}

std::unique_ptr<ManageCodeRecordW> CopyManageCodeRecord(const ManageCodeRecordW& entry) {
  std::unique_ptr<ManageCodeRecordW> e = NewManageCodeRecord();
  if (!e) return e;
  CopyText(e->szCode, std::size(e->szCode), entry.szCode, false);
  CopyText(e->szDescription, std::size(e->szDescription), entry.szDescription, false);
  for (size_t s = 0; s < static_cast<size_t>(kManageCodeUserSlots) && entry.szUserNames[s][0]; ++s)
    CopyText(e->szUserNames[s], std::size(e->szUserNames[s]), entry.szUserNames[s], true);
  return e;
}

bool DecodeManageCodeValue(const BYTE* pData, size_t cbData, size_t records, const ManageCodeNarrowForm* pForm,
                           ManageCodeList* pList) {
  if (!pList || records == 0) return pList != nullptr;
  // The stride in 64-bit: no count makes it wrap.
  const unsigned long long stride = (pData ? cbData : 0) / records;
  const size_t cbRecord = pForm ? kLegacyManageCodeSize : kManageCodeEntrySize;
  for (size_t i = 0; i < records; ++i) {
    std::unique_ptr<ManageCodeRecordW> e = NewManageCodeRecord();
    if (!e) return false;
    const unsigned long long at = stride * i;
    if (stride && at < cbData) {
      const size_t cb = static_cast<size_t>(std::min<unsigned long long>({stride, cbRecord, cbData - at}));
      if (pForm)
        ReadManageCodeRecordA(pData + at, cb, *pForm, e.get());
      else
        ReadManageCodeRecord(pData + at, cb, e.get());
    }
    pList->push_back(std::move(e));
  }
  return true;
}

// ---- Printer data ---------------------------------------------------------------------

bool ReadManageCodeCount(const ManageCodeValueGetter& get, DWORD* pdwCount) {
  if (!pdwCount) return false;
  for (const char* name : {kManageListCountValue, kManageListOldCountValue}) {
    DWORD dw = 0, cb = sizeof dw;
    if (get(name, &dw, &cb) && cb == sizeof dw) {
      *pdwCount = dw;
      return true;
    }
  }
  return false;
}

bool ReadManageCodeValue(const ManageCodeValueGetter& get, const char* pszName, size_t cbExpected, size_t cbLimit,
                         std::vector<BYTE>* pData) {
  if (!pData || cbExpected > 0xFFFFFFFFu) return false;
  pData->clear();
  // The stored size first, so that no buffer is larger than the bytes there:
  // a read at the expected size, and when the value has another size (at most
  // the limit), a read at its stored size.
  DWORD cb = 0;
  if (get(pszName, nullptr, &cb)) return true;  // a value of no bytes
  if (cb == 0) return false;                     // missing
  if (cb != cbExpected && cb > cbLimit) return false;
  try {
    pData->assign(cb, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  DWORD cbRead = cb;
  if (!get(pszName, pData->data(), &cbRead)) {
    pData->clear();
    return false;
  }
  pData->resize(std::min<DWORD>(cbRead, cb));
  return true;
}

bool ReadManageCodeList(const ManageCodeValueGetter& get, ManageCodeGeneration gen, INT nCapacity, bool bWide,
                        UINT uCodePage, ManageCodeList* pList) {
  if (!pList) return false;
  DWORD dwCount = 0;
  if (!ReadManageCodeCount(get, &dwCount)) return false;
  ManageCodeList list;
  if (dwCount == 0) {
    pList->swap(list);
    return true;
  }
  const size_t capacity = static_cast<size_t>(std::max(nCapacity, 1));
  const size_t count = std::min<size_t>(dwCount, capacity);
  const size_t cbLimit = capacity * kManageCodeEntrySize;
  const ManageCodeNarrowForm own{gen, uCodePage, kManageCodeStoredDescriptionChars};
  const ManageCodeNarrowForm firstForm{ManageCodeGeneration::kFirst, uCodePage, kManageCodeStoredDescriptionChars};
  std::vector<BYTE> data;

  if (bWide && ReadManageCodeValue(get, ManageCodeWideValueName(gen).c_str(), count * kManageCodeEntrySize, cbLimit,
                                   &data)) {
    if (!DecodeManageCodeValue(data.data(), data.size(), count, nullptr, &list)) return false;
    for (auto& e : list) e->szDescription[kManageCodeStoredDescriptionChars] = 0;
    pList->swap(list);
    return true;
  }

  // The chunks of the generation; a second generation without them reads a
  // first generation's chunks through the conversion.
  auto readChunks = [&](ManageCodeGeneration chunkGen, const ManageCodeNarrowForm& form) {
    ManageCodeList got;
    const size_t chunks = std::min<size_t>((count - 1) / kManageCodesPerChunk + 1, kManageCodeChunks);
    for (size_t i = 0; i < chunks; ++i) {
      const size_t records = std::min<size_t>(count - i * kManageCodesPerChunk, kManageCodesPerChunk);
      if (!ReadManageCodeValue(get, ManageCodeChunkValueName(chunkGen, static_cast<DWORD>(i)).c_str(),
                               records * kLegacyManageCodeSize, cbLimit, &data))
        return false;
      if (!DecodeManageCodeValue(data.data(), data.size(), records, &form, &got)) return false;
    }
    list.swap(got);
    return true;
  };
  bool bRead = readChunks(gen, own);
  if (!bRead && gen == ManageCodeGeneration::kSecond) bRead = readChunks(ManageCodeGeneration::kFirst, firstForm);
  if (!bRead) {
    // The older single values: the generation's own, then the first's (also
    // "ManageList"), each with the stride of its stored size.
    struct Single {
      std::string name;
      const ManageCodeNarrowForm* pForm;
    };
    std::vector<Single> singles = {{ManageCodeSingleValueName(gen), &own}};
    if (gen == ManageCodeGeneration::kSecond)
      singles.push_back({ManageCodeSingleValueName(ManageCodeGeneration::kFirst), &firstForm});
    singles.push_back({kManageListOldValue, &firstForm});
    for (const Single& s : singles) {
      if (!ReadManageCodeValue(get, s.name.c_str(), count * kLegacyManageCodeSize, cbLimit, &data)) continue;
      ManageCodeList got;
      if (!DecodeManageCodeValue(data.data(), data.size(), count, s.pForm, &got)) return false;
      list.swap(got);
      bRead = true;
      break;
    }
  }
  if (!bRead) return false;
  pList->swap(list);
  return true;
}

ManageCodeValueSink ManageCodeSinkOf(HANDLE hPrinter) {
  ManageCodeValueSink sink;
  sink.set = [hPrinter](const char* pszName, DWORD dwType, const BYTE* pData, DWORD cbData) {
    return SetPrinterDataW(hPrinter, zv::Utf8ToUtf16(pszName).c_str(), dwType, pData, cbData);
  };
  sink.remove = [hPrinter](const char* pszName) {
    return DeletePrinterDataW(hPrinter, zv::Utf8ToUtf16(pszName).c_str());
  };
  return sink;
}

namespace {

// The values written first, then the count; the older names go once both
// are there. One store transaction holds it all, so that a failed write
// keeps the stored list.
bool WriteValues(const ManageCodeValueSink& sink, const std::vector<std::pair<std::string, std::vector<BYTE>>>& values,
                 DWORD dwCount, const std::vector<std::string>& older) {
  if (!sink.set || !sink.remove) return false;
  zv::state::StoreTransaction transaction;
  for (const auto& v : values)
    if (sink.set(v.first.c_str(), REG_BINARY, v.second.empty() ? nullptr : v.second.data(),
                 static_cast<DWORD>(v.second.size())) != ERROR_SUCCESS)
      return false;
  if (sink.set(kManageListCountValue, REG_DWORD, reinterpret_cast<const BYTE*>(&dwCount), sizeof dwCount) !=
      ERROR_SUCCESS)
    return false;
  for (const std::string& name : older) {
    bool bWritten = false;
    for (const auto& v : values) bWritten = bWritten || v.first == name;
    if (!bWritten) sink.remove(name.c_str());  // a missing value is not an error
  }
  if (transaction.Status() == ERROR_SUCCESS && transaction.Commit() != ERROR_SUCCESS) return false;
  return true;
}

std::vector<std::string> OlderValues(ManageCodeGeneration gen) {
  std::vector<std::string> older = {kManageListOldCountValue, kManageListOldValue,
                                    ManageCodeSingleValueName(ManageCodeGeneration::kFirst)};
  if (gen == ManageCodeGeneration::kSecond) older.push_back(ManageCodeSingleValueName(gen));
  for (DWORD c = 0; c < kManageCodeChunks; ++c) older.push_back(ManageCodeChunkValueName(gen, c));
  return older;
}

}  // namespace

ManageCodeValueGetter ManageCodeGetterOf(CApiPrinterData* pd) {
  return [pd](const char* pszName, void* pData, DWORD* pcb) {
    return pd && pd->GetPrinterRegData(pszName, pData, pcb);
  };
}

ManageCodeValueSink ManageCodeSinkOf(CApiPrinterData* pd) {
  ManageCodeValueSink sink;
  sink.set = [pd](const char* pszName, DWORD dwType, const BYTE* pData, DWORD cbData) -> DWORD {
    return pd && pd->SetPrinterRegData(pszName, dwType, pData, cbData) ? ERROR_SUCCESS : ERROR_CANTWRITE;
  };
  sink.remove = [pd](const char* pszName) -> DWORD {
    if (pd) pd->DeletePrinterRegData(pszName);
    return ERROR_SUCCESS;
  };
  return sink;
}

bool WriteManageCodeListNarrow(const ManageCodeValueSink& sink, ManageCodeGeneration gen, const ManageCodeList& list,
                               UINT uCodePage) {
  if (list.size() > kManageCodesPerChunk * kManageCodeChunks) return false;
  const ManageCodeNarrowForm form{gen, uCodePage, kManageCodeDescriptionChars};
  std::vector<std::pair<std::string, std::vector<BYTE>>> values;
  const size_t chunks = list.empty() ? 1 : (list.size() - 1) / kManageCodesPerChunk + 1;
  for (size_t c = 0; c < chunks; ++c) {
    const size_t first = c * kManageCodesPerChunk;
    const size_t n = std::min<size_t>(list.size() - first, kManageCodesPerChunk);
    std::vector<BYTE> bytes(n * kLegacyManageCodeSize, 0);
    for (size_t i = 0; i < n; ++i)
      if (list[first + i]) WriteManageCodeRecordA(*list[first + i], form, bytes.data() + i * kLegacyManageCodeSize);
    values.emplace_back(ManageCodeChunkValueName(gen, static_cast<DWORD>(c)), std::move(bytes));
  }
  return WriteValues(sink, values, static_cast<DWORD>(list.size()), OlderValues(gen));
}

bool WriteManageCodeListWide(const ManageCodeValueSink& sink, ManageCodeGeneration gen, const ManageCodeList& list,
                             const std::vector<std::string>* pOlder) {
  if (list.size() > 0xFFFFFFFFu / kManageCodeEntrySize) return false;
  std::vector<BYTE> bytes;
  try {
    bytes.assign(list.size() * kManageCodeEntrySize, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]) WriteManageCodeRecord(*list[i], bytes.data() + i * kManageCodeEntrySize);
  std::vector<std::pair<std::string, std::vector<BYTE>>> values;
  values.emplace_back(ManageCodeWideValueName(gen), std::move(bytes));
  return WriteValues(sink, values, static_cast<DWORD>(list.size()), pOlder ? *pOlder : OlderValues(gen));
}

// ---- Files -----------------------------------------------------------------------------

namespace {

// A source of file bytes: the bytes read into pBuffer (0 at the end).
using ByteSource = std::function<DWORD(void* pBuffer, DWORD cb)>;

ByteSource MemorySource(const BYTE* pData, size_t cbData, size_t* pAt) {
  return [pData, cbData, pAt](void* pBuffer, DWORD cb) -> DWORD {
    const size_t n = std::min<size_t>(cb, cbData - *pAt);
    if (n) std::memcpy(pBuffer, pData + *pAt, n);
    *pAt += n;
    return static_cast<DWORD>(n);
  };
}

ByteSource FileSource(HANDLE h) {
  return [h](void* pBuffer, DWORD cb) -> DWORD {
    DWORD got = 0;
    if (!ReadFile(h, pBuffer, cb, &got, nullptr)) return 0;
    return got;
  };
}

// Reads exactly cb bytes (several reads when the source gives fewer).
bool ReadExactly(const ByteSource& src, void* pBuffer, DWORD cb) {
  DWORD at = 0;
  while (at < cb) {
    const DWORD got = src(static_cast<BYTE*>(pBuffer) + at, cb - at);
    if (got == 0) return false;
    at += got;
  }
  return true;
}

class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : m_h(h) {}
  ~FileHandle() {
    if (m_h != INVALID_HANDLE_VALUE) CloseHandle(m_h);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE Get() const { return m_h; }
  bool Ok() const { return m_h != INVALID_HANDLE_VALUE; }

 private:
  HANDLE m_h;
};

bool WriteAll(HANDLE h, const void* p, size_t cb) {
  const BYTE* b = static_cast<const BYTE*>(p);
  while (cb) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(cb, 1u << 20));
    DWORD wrote = 0;
    if (!WriteFile(h, b, chunk, &wrote, nullptr) || wrote != chunk) return false;
    b += chunk;
    cb -= chunk;
  }
  return true;
}

bool WriteFileWhole(LPCWSTR pszPath, const std::string& bytes) {
  if (!pszPath) return false;
  FileHandle f(CreateFileW(pszPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.Ok()) return false;
  return WriteAll(f.Get(), bytes.data(), bytes.size());
}

constexpr char kMagic[] = "MGMTCODE";
constexpr size_t kMagicField = 16;
constexpr size_t kFileDescriptionField = 33;

INT ParseBinary(const ByteSource& src, const ManageCodeBinaryFile::Form& form, ManageCodeList* pList) {
  BYTE header[kManageFileHeaderSize];
  if (!ReadExactly(src, header, sizeof header)) return kManageFileInvalid;
  if (std::memcmp(header, kMagic, 9) != 0) return kManageFileInvalid;  // the eight letters and a zero byte
  DWORD n = 0;
  std::memcpy(&n, header + kMagicField, sizeof n);
  if (n > static_cast<DWORD>(std::max(form.nCapacity, 0))) return kManageFileCountOutOfRange;
  const size_t cbRecord = form.cbRecord == 41 ? 41 : 42;
  const size_t cbCode = cbRecord - kFileDescriptionField;
  const UINT cpNarrow = form.bUserNames ? CP_UTF8 : form.uCodePage;
  ManageCodeList list;
  for (DWORD i = 0; i < n; ++i) {
    char rec[42] = {};
    if (!ReadExactly(src, rec, static_cast<DWORD>(cbRecord))) return kManageFileInvalid;
    rec[cbCode - 1] = 0;
    rec[cbCode + 32] = 0;
    std::unique_ptr<ManageCodeRecordW> e = NewManageCodeRecord();
    if (!e) return kManageFileInvalid;
    Widen(e->szCode, std::size(e->szCode), rec, cbCode, cpNarrow, cbCode - 1);
    Widen(e->szDescription, std::size(e->szDescription), rec + cbCode, kFileDescriptionField, cpNarrow,
          kManageCodeDescriptionChars);
    list.push_back(std::move(e));
  }
  if (form.bUserNames) {
    std::vector<BYTE> block(kManageFileUserBlockSize);
    for (DWORD i = 0; i < n; ++i) {
      if (!ReadExactly(src, block.data(), static_cast<DWORD>(block.size()))) break;  // this and later: no names
      DWORD names = 0;
      std::memcpy(&names, block.data() + kManageFileUserBlockSize - 4, sizeof names);
      names = std::min<DWORD>(names, kManageCodeUserSlots);
      INT slot = 0;
      for (DWORD s = 0; s < names; ++s) {
        const char* p = reinterpret_cast<const char*>(block.data() + s * kManageFileUserSlotSize);
        const size_t cb = std::min(strnlen(p, kManageFileUserSlotSize), kManageCodeUserNameChars);
        if (cb == 0) continue;
        Widen(list[i]->szUserNames[slot], std::size(list[i]->szUserNames[slot]), p, cb, CP_UTF8,
              kManageCodeUserNameChars);
        if (list[i]->szUserNames[slot][0]) ++slot;
      }
    }
  }
  BYTE extra;
  if (src(&extra, 1) != 0) return kManageFileInvalid;
  pList->swap(list);
  return kManageFileRead;
}

}  // namespace

INT ManageCodeBinaryFile::Parse(const BYTE* pData, size_t cbData, const Form& form, ManageCodeList* pList) {
  if (!pList || (!pData && cbData)) return kManageFileInvalid;
  size_t at = 0;
  return ParseBinary(MemorySource(pData, cbData, &at), form, pList);
}

INT ManageCodeBinaryFile::Read(LPCWSTR pszPath, const Form& form, ManageCodeList* pList) {
  if (!pszPath || !pList) return kManageFileInvalid;
  FileHandle f(CreateFileW(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.Ok()) return kManageFileInvalid;
  return ParseBinary(FileSource(f.Get()), form, pList);
}

bool ManageCodeBinaryFile::Write(LPCWSTR pszPath, const Form& form, const ManageCodeList& list) {
  const size_t cbRecord = form.cbRecord == 41 ? 41 : 42;
  const size_t cbCode = cbRecord - kFileDescriptionField;
  const UINT cp = form.bUserNames ? CP_UTF8 : form.uCodePage;
  std::string out(kManageFileHeaderSize, '\0');
  std::memcpy(out.data(), kMagic, 8);
  const DWORD n = static_cast<DWORD>(list.size());
  std::memcpy(out.data() + kMagicField, &n, sizeof n);
  for (const auto& e : list) {
    std::string rec(cbRecord, '\0');
    if (e) {
      const std::string code = Narrow(e->szCode, std::size(e->szCode), cp, cbCode - 1);
      const std::string desc = Narrow(e->szDescription, std::size(e->szDescription), cp, kManageCodeDescriptionChars);
      std::memcpy(rec.data(), code.data(), code.size());
      std::memcpy(rec.data() + cbCode, desc.data(), desc.size());
    }
    out += rec;
  }
  if (form.bUserNames) {
    for (const auto& e : list) {
      std::string block(kManageFileUserBlockSize, '\0');
      DWORD names = 0;
      for (INT s = 0; e && s < kManageCodeUserSlots && e->szUserNames[s][0]; ++s) {
        const std::string name =
            Narrow(e->szUserNames[s], std::size(e->szUserNames[s]), CP_UTF8, kManageCodeUserNameChars);
        std::memcpy(block.data() + static_cast<size_t>(s) * kManageFileUserSlotSize, name.data(), name.size());
        ++names;
      }
      std::memcpy(block.data() + kManageFileUserBlockSize - 4, &names, sizeof names);
      out += block;
    }
  }
  return WriteFileWhole(pszPath, out);
}

// ---- The comma-separated file -------------------------------------------------------------

namespace {

constexpr size_t kHeaderLineMax = 255;
constexpr size_t kPlainRowMax = 255;
constexpr size_t kUserRowMax = 13256;

// One line up to and including CR LF, at most cbMax bytes with them. 1: a
// line; 0: the end of the file (nothing read); -1: a line that is too long
// or has no CR LF.
int ReadLine(const ByteSource& src, size_t cbMax, std::string* pLine) {
  pLine->clear();
  char c;
  while (src(&c, 1) == 1) {
    pLine->push_back(c);
    if (pLine->size() >= 2 && c == '\n' && (*pLine)[pLine->size() - 2] == '\r')
      return pLine->size() <= cbMax ? 1 : -1;
    if (pLine->size() > cbMax) return -1;
  }
  return pLine->empty() ? 0 : -1;
}

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool bAny = false;
  for (char c : line) {
    if (c == ',' || c == '\r' || c == '\n') {
      if (bAny) out.push_back(cur);
      cur.clear();
      bAny = false;
    } else {
      cur.push_back(c);
      bAny = true;
    }
  }
  if (bAny) out.push_back(cur);
  return out;
}

bool AllAsciiDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Cut to at most cbMax bytes without splitting a character of the code page.
std::string CutBytes(const std::string& s, size_t cbMax, UINT uCodePage) {
  if (s.size() <= cbMax) return s;
  const std::u16string w = WideOf(s, uCodePage);
  return Narrow(w.c_str(), w.size(), uCodePage, cbMax);
}

INT ParseList(const ByteSource& src, const ManageCodeListFile::Form& form, ManageCodeList* pList) {
  std::string line;
  for (int i = 0; i < 4; ++i) {
    if (ReadLine(src, kHeaderLineMax, &line) != 1) return kManageFileInvalid;
    if (i >= 2 && line != "\r\n") return kManageFileInvalid;
  }
  if (ReadLine(src, kHeaderLineMax, &line) != 1) return kManageFileInvalid;
  std::vector<std::string> t = Tokens(line);
  if (t.empty() || t[0] != "Management Codes:") return kManageFileInvalid;
  long long count = 0;
  if (t.size() > 1) {
    const std::string& s = t[1];
    size_t k = 0;
    while (k < s.size() && s[k] == ' ') ++k;
    bool bNeg = false;
    if (k < s.size() && (s[k] == '-' || s[k] == '+')) bNeg = s[k++] == '-';
    for (; k < s.size() && s[k] >= '0' && s[k] <= '9' && count <= 0xFFFFFFFFLL; ++k) count = count * 10 + (s[k] - '0');
    if (bNeg) count = -count;
  }
  if (count < 1 || count > form.nCapacity) return kManageFileCountOutOfRange;
  if (ReadLine(src, kHeaderLineMax, &line) != 1) return kManageFileInvalid;
  t = Tokens(line);
  if (t.size() < 2 || t[0] != "Description" || t[1] != "Code") return kManageFileInvalid;
  if (form.bUserNames && !(t.size() == 2 || (t.size() == 4 && t[2] == "Count Usernames" && t[3] == "Usernames")))
    return kManageFileInvalid;

  const size_t cbRow = form.bUserNames ? kUserRowMax : kPlainRowMax;
  const UINT cpRow = form.bUserNames ? CP_UTF8 : form.uCodePage;
  ManageCodeList list;
  for (long long r = 0; r < count; ++r) {
    if (ReadLine(src, cbRow, &line) != 1) return kManageFileInvalid;
    const std::vector<std::string> f = ManageCodeListFile::SplitRow(line);
    const std::string code = f.size() > 1 ? f[1] : std::string();
    const bool bLength = form.bFirstGenerationCodes ? (code.size() == 7 || code.size() == 4)
                                                    : (code.size() >= 1 && code.size() <= 8);
    if (!bLength || !AllAsciiDigits(code)) return kManageFileInvalid;
    std::unique_ptr<ManageCodeRecordW> e = NewManageCodeRecord();
    if (!e) return kManageFileInvalid;
    PutWide(e->szCode, std::size(e->szCode), WideOf(code, CP_UTF8), 8);
    for (const auto& other : list)
      if (std::u16string_view(other->szCode) == std::u16string_view(e->szCode)) return kManageFileInvalid;
    const std::string desc0 = f.empty() ? std::string() : f[0];
    if (form.bUserNames) {
      PutWide(e->szDescription, std::size(e->szDescription), WideOf(desc0, cpRow), kManageCodeDescriptionChars);
      long long names = 0;
      if (f.size() > 2) {
        const std::string& s = f[2];
        for (size_t k = 0; k < s.size() && s[k] >= '0' && s[k] <= '9' && names < 1000; ++k)
          names = names * 10 + (s[k] - '0');
      }
      INT slot = 0;
      for (long long k = 0; k < names && slot < kManageCodeUserSlots && 3 + static_cast<size_t>(k) < f.size(); ++k) {
        const std::u16string name = WideOf(f[3 + static_cast<size_t>(k)], CP_UTF8);
        if (name.empty()) continue;
        PutWide(e->szUserNames[slot], std::size(e->szUserNames[slot]), name, kManageCodeUserNameChars);
        ++slot;
      }
    } else {
      PutWide(e->szDescription, std::size(e->szDescription), WideOf(CutBytes(desc0, 31, cpRow), cpRow),
              kManageCodeDescriptionChars);
    }
    list.push_back(std::move(e));
  }
  // Nothing more than a partial line may follow: no further CR LF.
  char prev = 0, c = 0;
  while (src(&c, 1) == 1) {
    if (prev == '\r' && c == '\n') return kManageFileInvalid;
    prev = c;
  }
  pList->swap(list);
  return kManageFileRead;
}

std::string Field(const std::string& text) {
  std::string out = "\"'";
  for (char c : text) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::vector<std::string> ManageCodeListFile::SplitRow(const std::string& row) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (at < row.size()) {
    const bool bQuoted = row[at] == '"';
    size_t start = bQuoted ? at + 1 : at;
    size_t end = start;
    bool bInside = bQuoted;
    for (; end < row.size(); ++end) {
      const char c = row[end];
      if (c == '\r' || c == '\n') break;
      if (c == '"') bInside = !bInside;
      else if (c == ',' && !bInside) break;
    }
    std::string text = row.substr(start, end - start);
    if (bQuoted && !text.empty() && text.back() == '"') text.pop_back();
    if (!text.empty() && text[0] == '\'') text.erase(0, 1);
    std::string clean;
    for (size_t k = 0; k < text.size(); ++k) {
      clean.push_back(text[k]);
      if (text[k] == '"' && k + 1 < text.size() && text[k + 1] == '"') ++k;
    }
    fields.push_back(std::move(clean));
    if (end >= row.size() || row[end] == '\r' || row[end] == '\n') break;
    at = end + 1;
  }
  return fields;
}

INT ManageCodeListFile::Parse(const BYTE* pData, size_t cbData, const Form& form, ManageCodeList* pList) {
  if (!pList || (!pData && cbData)) return kManageFileInvalid;
  size_t at = 0;
  return ParseList(MemorySource(pData, cbData, &at), form, pList);
}

INT ManageCodeListFile::Read(LPCWSTR pszPath, const Form& form, ManageCodeList* pList) {
  if (!pszPath || !pList) return kManageFileInvalid;
  FileHandle f(CreateFileW(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.Ok()) return kManageFileInvalid;
  return ParseList(FileSource(f.Get()), form, pList);
}

std::string ManageCodeListFile::Format(const Form& form, const Heading& heading, const ManageCodeList& list) {
  const UINT cpHead = form.uCodePage;
  const UINT cpRow = form.bUserNames ? CP_UTF8 : form.uCodePage;
  auto narrow = [](const std::u16string& s, UINT cp) { return Narrow(s.c_str(), s.size(), cp, 0xFFFF); };
  std::string out;
  out += narrow(heading.driverName, cpHead) + ",\r\n";
  out += narrow(heading.text2001, cpHead) + ",\r\n";
  out += "\r\n\r\n";
  out += "Management Codes:," + std::to_string(list.size()) + "\r\n";
  out += form.bUserNames ? "Description,Code,Count Usernames,Usernames\r\n" : "Description,Code\r\n";
  for (const auto& e : list) {
    if (!e) continue;
    out += Field(Narrow(e->szDescription, std::size(e->szDescription), cpRow, 0xFFFF)) + ",";
    out += Field(Narrow(e->szCode, std::size(e->szCode), CP_UTF8, 8));
    if (form.bUserNames) {
      INT names = 0;
      while (names < kManageCodeUserSlots && e->szUserNames[names][0]) ++names;
      out += "," + Field(std::to_string(names)) + ",";
      for (INT s = 0; s < names; ++s)
        out += Field(Narrow(e->szUserNames[s], WideLen(e->szUserNames[s], std::size(e->szUserNames[s])), CP_UTF8,
                            0xFFFF)) +
               ",";
    }
    out += "\r\n";
  }
  return out;
}

bool ManageCodeListFile::Write(LPCWSTR pszPath, const Form& form, const Heading& heading, const ManageCodeList& list) {
  return WriteFileWhole(pszPath, Format(form, heading, list));
}
