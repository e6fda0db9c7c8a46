// The PostScript document header over arbitrary settings: the model header,
// the output-bin record, pdMain, the setup record, the page state and the
// per-user and printer values that the finishing, job-processing and
// job-hold blocks read (accounting codes, access codes, box numbers and
// passwords).
//
// Input: a control byte (bit 0 landscape page state, bit 1 wide paper, bit
// 2 the desktop shell, bit 3 the hand-off value), the model header (a length
// byte, then twice that many bytes), the output-bin record, pdMain (a
// dword length, then the bytes), the setup record (likewise), the page
// state's second word, the values (each a length byte, 0 for none, 255 for
// a 16-bit length that follows, and its bytes), and the document name.
//
// Checked: every PostScript string that carries an outside value closes on
// its own line, so that no value can open or end code of its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "job_fuzz_support.h"
#include "pdl/ps/pdl_tpdl.h"
#include "platform/loader.h"
#include "platform/settings.h"

namespace {

constexpr const char* kUserValues[] = {
    "ZvUseJobAccountClient", "ZvJobAccountClient", "ZvJobStorageAccessCode", "ZvPrivatePrintAccessCode",
    "JobJStorageId",         "JobPPId",            "ZvBoxNumber",            "ZvBoxPassword",
    "CustomBoxNum",          "CustomBoxPass",
};
constexpr const char* kPrinterValues[] = {"ZvJobAccountClient", "CustomBoxNumber", "CustomBoxPassword",
                                          "ExcelCustomBoxNumber", "ExcelCustomBoxPassword"};

class CHeaderFuzzJob : public jobfuzz::FuzzJob {
 public:
  DWORD pageState[2] = {1u << 4, 0};
  DWORD* GetPageState() override { return pageState; }
};

// A model image: the header, two paper sizes, one output bin.
std::vector<BYTE> Image(const std::string& header, const std::string& bin) {
  std::vector<BYTE> image;
  auto add = [&image](WORD wSection, WORD wIndex, DWORD cb, const std::string& bytes) {
    const size_t at = image.size();
    image.resize(at + cb, 0);
    const ModelDataRecord rec{wSection, wIndex, cb, MD_SIGNATURE};
    std::memcpy(&image[at], &rec, sizeof rec);
    std::memcpy(&image[at + sizeof rec], bytes.data(), std::min<size_t>(bytes.size(), cb - sizeof rec));
  };
  add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, header);
  std::string a4(MD_MEDIA_SIZE_SIZE, '\0');
  const WORD kA4[] = {9, 0, 0, 0, 2100, 2970};
  std::memcpy(&a4[16 - sizeof(ModelDataRecord)], kA4, sizeof kA4);
  add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE, a4);
  add(MD_SECTION_MEDIA_SIZE, 1, MD_MEDIA_SIZE_SIZE, std::string());
  add(MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE, bin);
  return image;
}

// The end of the PostScript string that opens at `at` ('('), honouring
// backslash escapes; npos when a line ends or another '(' opens first.
size_t StringEnd(const std::string& s, size_t at) {
  for (size_t i = at + 1; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == '\\') {
      ++i;
      if (i < s.size() && (s[i] == '\n' || s[i] == '\r')) return std::string::npos;
      continue;
    }
    if (ch == '\n' || ch == '\r' || ch == '(') return std::string::npos;
    if (ch == ')') return i;
  }
  return std::string::npos;
}

void Check(const std::string& out) {
  for (const char* marker : {"/HoldKey (", "*JobManagement (", "BF{\n  ("}) {
    for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1)) {
      // A comment line (the document's title, the user's name) may hold
      // the marker's text as outside text: only the blocks' own lines count.
      const size_t bol = out.rfind('\n', at) == std::string::npos ? 0 : out.rfind('\n', at) + 1;
      if (out.compare(bol, 2, "%%") == 0 && out.compare(bol, 16, "%%BeginFeature: ") != 0) continue;
      const size_t open = out.find('(', at);
      const size_t end = StringEnd(out, open);
      if (end == std::string::npos) {
        std::fprintf(stderr, "an outside value leaves its string at %zu: %.120s\n", open, out.c_str() + at);
        std::abort();
      }
      // What follows the string on its line is the block's own text.
      const size_t eol = out.find('\n', end);
      const std::string tail = out.substr(end + 1, eol == std::string::npos ? std::string::npos : eol - end - 1);
      if (tail != "" && tail != " put" && tail != " pop pop pop" && tail != " & /setmanagementnumber get exec" &&
          tail.rfind(" put /Destination [", 0) != 0) {
        std::fprintf(stderr, "unexpected text after a value string: %s\n", tail.c_str());
        std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jobfuzz::Input in(data, size);
  const uint8_t control = in.Byte();
  CHeaderFuzzJob job;
  if (control & 1) job.pageState[0] = 2u << 4;
  const std::string header = in.Take(in.Byte() * 2);
  const std::string bin = in.Take(MD_OUTPUT_BIN_SIZE - sizeof(ModelDataRecord));
  const std::vector<BYTE> image = Image(header, bin);
  job.pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()));
  job.pd.UseMain(in.Take(in.Dword() % 4700));
  const std::string setup = in.Take(in.Dword() % (sizeof(PRINTER_SETUP) + 1));
  std::memcpy(&job.pd.setup, setup.data(), setup.size());
  job.pageState[1] = in.Dword();
  for (const char* name : kUserValues) {
    const uint8_t cb = in.Byte();
    const std::u16string wide(name, name + std::strlen(name));
    if (cb) {
      // 255: a 16-bit length follows, for values longer than any line.
      const size_t n = cb == 255 ? static_cast<size_t>(in.Byte() | (in.Byte() << 8)) : cb - 1u;
      job.pd.user[name] = in.Take(n);
      jobfuzz::PutUserValue(wide.c_str(), &job.pd.user[name]);
    } else {
      jobfuzz::PutUserValue(wide.c_str(), nullptr);
    }
  }
  for (const char* name : kPrinterValues) {
    const uint8_t cb = in.Byte();
    if (cb) job.pd.printer[name] = in.Take(cb - 1);
  }
  {
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey,
                        nullptr) == ERROR_SUCCESS) {
      static const char16_t kName[] = u"Fuzz Printer";
      if (control & 8)
        RegSetValueExW(hKey, u"PrinterName", 0, REG_SZ, reinterpret_cast<const BYTE*>(kName), sizeof kName);
      else
        RegDeleteValueW(hKey, u"PrinterName");
      RegCloseKey(hKey);
    }
  }
  const std::string doc = in.Rest();
  job.document.assign(reinterpret_cast<const char16_t*>(doc.data()), doc.size() / 2);

  zv::settings::ScopedSetting host(zv::loader::kHostImageSetting,
                                   (control & 4) ? "C:\\Windows\\explorer.exe" : "C:\\Apps\\Writer.exe");
  CPdlTpdl pdl(nullptr);
  pdl.SetPrintJob(&job);
  pdl.m_nPageNumber = 1;
  pdl.EmitPSHeader();
  Check(job.output);
  return 0;
}
