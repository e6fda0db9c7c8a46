// `zvgdi print`: files or the test document printed through the driver,
// options set through the driver's settings object on the printer's
// default DEVMODE, progress in the form of a CUPS filter.
#include "print_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/driver_control_api.h"
#include "framework/settings/flat_api.h"
#include "answers.h"
#include "gdi_host.h"
#include "host_guard.h"
#include "mapped_file.h"
#include "host_text.h"
#include "image_file.h"
#include "input_format.h"
#include "install_step.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "pdl/ps_decode/ps_job_reader.h"
#include "platform/devmode.h"
#include "platform/printticket.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "setting_table.h"
#include "text_document.h"
#include "text_faces.h"
#include "text_shaping.h"

extern char** environ;

namespace zvgdi {

// Runs a program with an argument vector (no shell), its output and errors
// into a log file; its exit status, -1 when it cannot be started.
int RunProgram(const std::vector<std::string>& argv, const std::string& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> pointers;
  for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char kPrintUsage[] =
    "usage: zvgdi print [-d PRINTER] [-n COPIES] [-t TITLE] [-o NAME=VALUE]... [--output FILE] [--png DIR]\n"
    "                   [--ticket FILE] [--answers FILE] [FILE...]\n"
    "  Prints the files (UTF-8 text, PNG or JPEG images, one page each, fitted to the printable area;\n"
    "  \"-\" standard input), or without FILE the test document (two pages), as one job on the printer.\n"
    "  -d PRINTER  an installed printer (default: the demo printer, installed when missing)\n"
    "  -n COPIES   copies, 1 to 999\n"
    "  -t TITLE    the job's title (default: the first file's name)\n"
    "  -o sides=one-sided|two-sided-long-edge|two-sided-short-edge\n"
    "  -o number-up=1|2|4|6|9|12|16|25\n"
    "  -o media=NAME                 a paper size the printer's model lists (A4, Letter, A3, ...)\n"
    "  -o orientation-requested=3|4  3 portrait, 4 landscape\n"
    "  -o printer-resolution=300dpi|600dpi|1200dpi\n"
    "              several NAME=VALUE may share one -o, separated by spaces; a later one wins\n"
    "  --ticket FILE  applies the PrintTicket in FILE to the printer's default settings (through the\n"
    "                 driver's PrintTicket provider) before the -o options\n"
    "  --output FILE  copies the spooler job's bytes to FILE\n"
    "  --png DIR      writes DIR/page001.png, ...: PostScript output rendered by Ghostscript, raster\n"
    "                 PCL XL output as the stream's images, PCL5c and PCL5e output by the PCL 5 reader;\n"
    "                 vector PCL XL output has none (\"no page pictures for vector PCL XL\")\n"
    "  --answers FILE answers the prompts the driver shows when the document starts (management code,\n"
    "                 login, e-mail address, job codes, boxes, mailboxes, messages, the Save dialog),\n"
    "                 one step a line, \"#\" comments:\n"
    "                   dialog ID        the next prompt must be the dialog of template ID\n"
    "                   type ID TEXT     types TEXT into control ID key by key; TEXT \"-\" reads one line\n"
    "                                    from standard input (for secrets)\n"
    "                   check ID 0|1     sets check box ID\n"
    "                   select ID N      selects item N (from 0) of list or combo box ID, it alone\n"
    "                   add ID N         adds item N to the selection of multi-select list box ID\n"
    "                                    (several mailboxes, say)\n"
    "                   click ID         presses button ID (1 OK, 2 Cancel)\n"
    "                   escape           presses Esc in the dialog: it cancels, as its Cancel does\n"
    "                   message ok|cancel|yes|no    answers the next message box\n"
    "                   save FILE|cancel            answers the next Save dialog\n"
    "                   png FILE         writes the dialog as it shows to FILE, a PNG picture\n"
    "                 Each answered prompt gives \"INFO: prompt <template id> \"<caption>\": ...\" (a message\n"
    "                 box: \"INFO: prompt message \"<caption>\": <button>; it says \"<text>\"\"); a typed\n"
    "                 secret shows by its length only. A prompt no step answers is shown in an X window\n"
    "                 when DISPLAY is set, else cancelled. A cancelled prompt cancels the job: \"ERROR: the\n"
    "                 job was cancelled at its start (prompt <id>)\", exit status 1; so does a step that\n"
    "                 does not match its prompt (the ERROR line names the line).\n"
    "  Options are set through the driver's settings on the printer's default settings.\n"
    "  Progress goes to standard error as a CUPS filter reports it: \"INFO: \" lines per stage,\n"
    "  \"PAGE: <n> <copies>\" per page sent to the driver, \"ERROR: <reason>\" on failure.\n"
    "  Exit status: 0 printed, 1 failed, 2 usage error.\n";

namespace {

constexpr int kExitOk = 0, kExitFailed = 1, kExitUsage = 2;

// ---- Options --------------------------------------------------------------

// One value of a -o option: its name and the record set for it.
struct OptionValue {
  const char* name;
  std::vector<INT> record;
};
// The -o options: the setting each goes through (by its name in the shared
// setting table) and the values it takes. The media option's values come
// from the model.
struct PrintOption {
  const char* name;
  const char* setting;
  std::vector<OptionValue> values;
};
const std::vector<PrintOption>& PrintOptions() {
  static const std::vector<PrintOption> kOptions = {
      {"sides", "duplex", {{"one-sided", {1}}, {"two-sided-long-edge", {2}}, {"two-sided-short-edge", {3}}}},
      {"number-up",
       "nup",
       {{"1", {1, 0, 0}},
        {"2", {2, 0, 0}},
        {"4", {4, 0, 0}},
        {"6", {6, 0, 0}},
        {"9", {9, 0, 0}},
        {"12", {12, 0, 0}},
        {"16", {16, 0, 0}},
        {"25", {25, 0, 0}}}},
      {"media", "paper", {}},
      {"orientation-requested", "orientation", {{"3", {1}}, {"4", {2}}}},
      // Custom quality at one of the model's resolutions (index 0 1200, 2
      // 600, 3 300 dpi), without smoothing or toner saving.
      {"printer-resolution", "quality", {{"300dpi", {3, 3, 0, 0}}, {"600dpi", {3, 2, 0, 0}}, {"1200dpi", {3, 0, 0, 0}}}},
  };
  return kOptions;
}

// Paper names by paper size code.
struct PaperName {
  INT code;
  const char* name;
};
constexpr PaperName kPaperNames[] = {
    {1, "Letter"},     {3, "Tabloid"},   {4, "Ledger"},      {5, "Legal"},   {6, "Statement"}, {7, "Executive"},
    {8, "A3"},         {9, "A4"},        {11, "A5"},         {12, "B4"},     {13, "B5"},       {14, "Folio"},
    {20, "Env10"},     {27, "EnvDL"},    {28, "EnvC5"},      {34, "EnvB5"},  {37, "EnvMonarch"}, {70, "A6"},
};

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A setting to make: the option as given and the record.
struct Change {
  std::string given;  // "sides=two-sided-long-edge", "-n 3"
  const zvhost::Setting* setting = nullptr;
  std::vector<INT> record;
  std::string paperName;  // media: the name, resolved to a code once the model is read
};

struct Request {
  std::string printer;
  int copies = 1;
  std::string title;
  std::vector<Change> changes;
  std::string output, pngDir;
  std::string ticket;   // a PrintTicket file applied before the -o options
  std::string answers;  // the answers file, empty: none
  std::vector<std::string> files;
};

// "ERROR: <reason>" for a usage error.
int UsageError(std::ostream& err, const std::string& reason) {
  err << "ERROR: " << reason << " (zvgdi print --help shows the usage)\n";
  return kExitUsage;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Adds a setting to make; a later option replaces an earlier one of the
// same setting.
void SetChange(Request* pRequest, Change c) {
  std::erase_if(pRequest->changes, [&](const Change& e) { return e.setting == c.setting; });
  pRequest->changes.push_back(std::move(c));
}

// Parses one -o NAME=VALUE; an empty text on success, else the reason.
std::string ParseOption(const std::string& text, Request* pRequest) {
  const size_t eq = text.find('=');
  const std::string name = text.substr(0, eq);
  const PrintOption* option = nullptr;
  for (const PrintOption& o : PrintOptions())
    if (name == o.name) option = &o;
  if (!option) return "unknown option " + Quoted(name);
  if (eq == std::string::npos) return "option " + Quoted(name) + " needs a value";
  const std::string value = text.substr(eq + 1);
  Change c;
  c.given = text;
  c.setting = zvhost::FindSetting(option->setting);
  if (option->values.empty()) {
    if (value.empty()) return "option " + Quoted(name) + " needs a value";
    c.paperName = value;
    // The page is printed on that paper, not fitted to another one.
    Change fit;
    fit.given = text;
    fit.setting = zvhost::FindSetting("print-size");
    fit.record = {0};
    SetChange(pRequest, std::move(fit));
  } else {
    const OptionValue* found = nullptr;
    for (const OptionValue& v : option->values)
      if (value == v.name) found = &v;
    if (!found) {
      std::string allowed;
      for (size_t i = 0; i < option->values.size(); ++i)
        allowed += std::string(i ? (i + 1 == option->values.size() ? " or " : ", ") : "") + option->values[i].name;
      return "unknown value " + Quoted(value) + " of option " + Quoted(name) + "; it takes " + allowed;
    }
    c.record = found->record;
  }
  SetChange(pRequest, std::move(c));
  return {};
}

// Parses the command line; -1 when it is good, else the exit code (help
// shown or a usage error reported).
int ParseArgs(const std::vector<std::string>& args, Request* pRequest, std::ostream& out, std::ostream& err) {
  bool bFilesOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (bFilesOnly || a == "-" || a.empty() || a[0] != '-') {
      pRequest->files.push_back(a);
      continue;
    }
    if (a == "--") {
      bFilesOnly = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      out << kPrintUsage;
      return kExitOk;
    }
    // The value of an option: the rest of a short option ("-n3") or the
    // next argument.
    std::string value;
    const bool bShort = a.size() >= 2 && a[1] != '-' && std::string_view("dnto").find(a[1]) != std::string_view::npos;
    const bool bLong = a == "--output" || a == "--png" || a == "--ticket" || a == "--answers";
    if (!bShort && !bLong) return UsageError(err, "unknown option " + Quoted(a));
    if (bShort && a.size() > 2) {
      value = a.substr(2);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return UsageError(err, "option " + Quoted(a) + " needs a value");
    }
    const std::string flag = bShort ? a.substr(0, 2) : a;
    if (flag == "-d") {
      if (value.empty()) return UsageError(err, "option \"-d\" needs a printer name");
      pRequest->printer = value;
    } else if (flag == "-n") {
      size_t used = 0;
      int n = 0;
      try {
        n = std::stoi(value, &used);
      } catch (...) {
        used = 0;
      }
      if (used != value.size() || n < 1 || n > 999)
        return UsageError(err, "unknown value " + Quoted(value) + " of option \"-n\"; it takes a count from 1 to 999");
      pRequest->copies = n;
      Change c;
      c.given = "-n " + value;
      c.setting = zvhost::FindSetting("copies");
      c.record = {n};
      SetChange(pRequest, std::move(c));
    } else if (flag == "-t") {
      pRequest->title = value;
    } else if (flag == "-o") {
      // Several options may come in one argument, separated by spaces.
      std::istringstream words(value);
      std::string word;
      bool any = false;
      while (words >> word) {
        any = true;
        const std::string reason = ParseOption(word, pRequest);
        if (!reason.empty()) return UsageError(err, reason);
      }
      if (!any) return UsageError(err, "option \"-o\" needs NAME=VALUE");
    } else if (flag == "--answers") {
      if (value.empty()) return UsageError(err, "option \"--answers\" needs a file");
      pRequest->answers = value;
    } else if (flag == "--output") {
      if (value.empty()) return UsageError(err, "option \"--output\" needs a file");
      pRequest->output = value;
    } else if (flag == "--ticket") {
      if (value.empty()) return UsageError(err, "option \"--ticket\" needs a PrintTicket file");
      pRequest->ticket = value;
    } else {
      if (value.empty()) return UsageError(err, "option \"--png\" needs a folder");
      pRequest->pngDir = value;
    }
  }
  return -1;
}

// The order in which settings are made: what later settings depend on
// first (the resolution, the paper before the orientation and the sheet
// layout).
int SettingRank(const zvhost::Setting* s) {
  static const char* const kOrder[] = {"quality", "paper", "print-size", "orientation", "duplex", "nup", "copies"};
  for (int i = 0; i < 7; ++i)
    if (std::string_view(s->name) == kOrder[i]) return i;
  return 7;
}

// The paper size codes the printer's model lists.
std::vector<INT> ModelPaperCodes(CDriverControl* pControl) {
  const zvhost::Setting* media = zvhost::FindSetting("media");
  INT count[64] = {};
  const BOOL n = DriverControl_GetData(pControl, static_cast<DWORD>(media->featureId), count);
  if (n <= 0 || n > 4096) return {};
  std::vector<BYTE> table(12 * static_cast<size_t>(n), 0);
  if (!DriverControl_GetData(pControl, static_cast<DWORD>(media->featureId + 1), table.data())) return {};
  std::vector<INT> codes;
  for (INT i = 0; i < n; ++i) {
    INT code = 0;
    std::memcpy(&code, table.data() + 12 * static_cast<size_t>(i), 4);
    codes.push_back(code);
  }
  return codes;
}

// Makes the settings on the DEVMODE through the driver's settings object;
// false with the ERROR: line written (a media name the model does not list
// is a usage error: *pUsage).
bool ApplySettings(HANDLE hPrinter, std::vector<BYTE>* pDevMode, Request& request, bool* pUsage, std::ostream& err) {
  CDriverControl* pControl = CreateDriverControl(hPrinter, reinterpret_cast<DEVMODEW*>(pDevMode->data()), nullptr);
  if (!pControl) {
    err << "ERROR: the printer's settings cannot be opened (code "
        << DriverControl_GetLastError(pControl) << ")\n";
    return false;
  }
  struct Closer {
    CDriverControl* p;
    ~Closer() { DestroyDriverControl(p); }
  } closer{pControl};
  std::stable_sort(request.changes.begin(), request.changes.end(),
                   [](const Change& a, const Change& b) { return SettingRank(a.setting) < SettingRank(b.setting); });
  for (Change& c : request.changes) {
    if (!c.paperName.empty()) {
      const std::vector<INT> codes = ModelPaperCodes(pControl);
      std::string listed;
      for (const PaperName& p : kPaperNames) {
        if (std::find(codes.begin(), codes.end(), p.code) == codes.end()) continue;
        listed += std::string(listed.empty() ? "" : ", ") + p.name;
        if (SameName(c.paperName, p.name)) c.record = {p.code};
      }
      if (c.record.empty()) {
        *pUsage = true;
        err << "ERROR: unknown value " << Quoted(c.paperName) << " of option \"media\"; the printer's model lists "
            << (listed.empty() ? "no named sizes" : listed) << "\n";
        return false;
      }
    }
    std::vector<INT> record(256, 0);
    std::copy(c.record.begin(), c.record.end(), record.begin());
    // A read first, as the settings interface's callers do: an accessor
    // that refuses without a code of its own then leaves 0.
    std::vector<INT> current(256, 0);
    DriverControl_GetData(pControl, static_cast<DWORD>(c.setting->featureId), current.data());
    if (!DriverControl_SetData(pControl, static_cast<DWORD>(c.setting->featureId), record.data())) {
      const DWORD code = DriverControl_GetLastError(pControl);
      err << "ERROR: the printer refused " << c.given << " (setting " << c.setting->name << ", error " << code << ", "
          << zv::flatapi::ErrorText(code) << ")\n";
      return false;
    }
    err << "INFO: set " << c.given << " (setting " << c.setting->name << ")\n";
  }
  return true;
}

// The readable settings of a DEVMODE by name (number, flag and paper settings).
std::map<std::string, std::vector<INT>> SettingValues(HANDLE hPrinter, std::vector<BYTE>& devmode) {
  std::map<std::string, std::vector<INT>> values;
  CDriverControl* pControl = CreateDriverControl(hPrinter, reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr);
  if (!pControl) return values;
  for (const zvhost::Setting& s : zvhost::Settings()) {
    if ((s.kind != zvhost::Kind::Number && s.kind != zvhost::Kind::Flag && s.kind != zvhost::Kind::Paper) ||
        zvhost::IsSetOnlyKind(s.kind))
      continue;
    std::vector<INT> record(256, 0);
    if (DriverControl_GetData(pControl, static_cast<DWORD>(s.featureId), record.data())) values[s.name] = record;
  }
  DestroyDriverControl(pControl);
  return values;
}

// Applies the request's PrintTicket file to the DEVMODE through the driver's
// PrintTicket provider, as the print system converts tickets; false with the
// ERROR: line written.
bool ApplyTicket(HANDLE hPrinter, const Request& request, std::vector<BYTE>* pDevMode, std::ostream& err) {
  std::ifstream in(request.ticket, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    err << "ERROR: cannot read the PrintTicket " << Quoted(request.ticket) << "\n";
    return false;
  }
  zv::com::ComScope com;
  zv::com::ComPtr<IStream> stream;
  HPTPROVIDER hProvider = nullptr;
  HRESULT hr = zv::com::CreateMemoryStream(text.data(), text.size(), &stream);
  if (SUCCEEDED(hr)) hr = PTOpenProvider(zv::Utf8ToUtf16(request.printer).c_str(), 1, &hProvider);
  if (FAILED(hr)) {
    err << "ERROR: the PrintTicket provider of " << Quoted(request.printer) << " cannot be opened (0x" << std::hex
        << static_cast<unsigned>(hr) << std::dec << ")\n";
    return false;
  }
  ULONG cb = 0;
  DEVMODEW* pOut = nullptr;
  BSTR bstrError = nullptr;
  hr = PTConvertPrintTicketToDevMode(hProvider, stream.Get(), kUserDefaultDevmode, kPTJobScope, &cb, &pOut, &bstrError);
  PTCloseProvider(hProvider);
  if (FAILED(hr) || !pOut) {
    err << "ERROR: the PrintTicket " << Quoted(request.ticket) << " was refused";
    if (bstrError) err << ": " << zv::Utf16ToUtf8(std::u16string_view(bstrError, SysStringLen(bstrError)));
    err << " (0x" << std::hex << static_cast<unsigned>(hr) << std::dec << ")\n";
    SysFreeString(bstrError);
    PTReleaseMemory(pOut);
    return false;
  }
  std::vector<BYTE> converted(reinterpret_cast<const BYTE*>(pOut), reinterpret_cast<const BYTE*>(pOut) + cb);
  PTReleaseMemory(pOut);
  err << "INFO: PrintTicket " << Quoted(request.ticket) << "\n";
  const auto before = SettingValues(hPrinter, *pDevMode);
  const auto after = SettingValues(hPrinter, converted);
  for (const auto& [name, record] : after) {
    const auto was = before.find(name);
    if (was != before.end() && was->second == record) continue;
    err << "INFO: the ticket set " << name << " to " << record[0];
    if (was != before.end()) err << " (was " << was->second[0] << ")";
    err << "\n";
  }
  *pDevMode = std::move(converted);
  return true;
}

// Opens the request's printer and makes its default DEVMODE with the
// request's settings; false with the ERROR: line written (*pUsage for a
// usage error).
bool JobDevMode(Request& request, std::vector<BYTE>* pDevMode, bool* pUsage, std::ostream& err) {
  HANDLE hPrinter = nullptr;
  if (!OpenPrinterW(zv::Utf8ToUtf16(request.printer).c_str(), &hPrinter, nullptr)) {
    const DWORD dwError = GetLastError();
    if (dwError == ERROR_INVALID_PRINTER_NAME)
      err << "ERROR: " << zvhost::NotInstalled(request.printer) << "\n";
    else
      err << "ERROR: cannot open the printer " << Quoted(request.printer) << " (error " << dwError << ")\n";
    return false;
  }
  struct PrinterCloser {
    HANDLE h;
    ~PrinterCloser() { ClosePrinter(h); }
  } closer{hPrinter};
  err << "INFO: printer " << Quoted(request.printer) << "\n";

  *pDevMode = DefaultDeviceDevMode(hPrinter, request.printer);
  if (pDevMode->empty()) {
    err << "ERROR: the printer " << Quoted(request.printer) << " has no default settings\n";
    return false;
  }
  if (!request.ticket.empty() && !ApplyTicket(hPrinter, request, pDevMode, err)) return false;
  return ApplySettings(hPrinter, pDevMode, request, pUsage, err);
}

// ---- Documents --------------------------------------------------------------

// The face of text documents and its size.
constexpr char16_t kTextFace[] = u"Liberation Mono";
constexpr double kTextPoints = 10;

struct TextMetrics {
  LONG em, lineHeight, margin;
  TextLayout layout;
};
TextMetrics MeasureText(LONG cx, LONG cy, LONG dpiY) {
  TextMetrics t{};
  t.em = std::max<LONG>(1, static_cast<LONG>(std::lround(kTextPoints * dpiY / 72.0)));
  t.lineHeight = t.em * 6 / 5 + 1;
  t.margin = t.em;
  // The face's advance is 0.6 em.
  const double advance = 0.6 * t.em;
  t.layout.columns = static_cast<size_t>(std::max<double>(2, (cx - 2 * t.margin) / advance));
  t.layout.linesPerPage = static_cast<size_t>(std::max<LONG>(1, (cy - 2 * t.margin) / t.lineHeight));
  return t;
}

// A text file's pages, laid out as they are printed: the pages are counted
// in a pass that keeps none of them, and each is laid out again when it is
// drawn, so that a long text never stands in memory laid out whole.
class TextPages : public PageSource {
 public:
  explicit TextPages(std::string bytes) : m_bytes(std::move(bytes)) {}
  int Pages(LONG cx, LONG cy, LONG, LONG dpiY) override {
    m_metrics = MeasureText(cx, cy, dpiY);
    TextPageReader counter(m_bytes, m_metrics.layout);
    std::vector<std::u16string> lines;
    size_t count = 0;
    while (counter.Next(&lines)) ++count;
    m_reader.reset();
    return static_cast<int>(std::max<size_t>(1, count));
  }
  ~TextPages() override {
    if (m_font) DeleteObject(m_font);
    for (auto& [face, font] : m_fallbackFonts) DeleteObject(font);
  }
  void Draw(HDC hdc, int page, LONG, LONG) override {
    if (page < 1) return;
    // The pages come in order; a page asked for again is laid out afresh
    // from the start.
    if (!m_reader || page < m_next) {
      m_reader = std::make_unique<TextPageReader>(m_bytes, m_metrics.layout);
      m_next = 1;
    }
    std::vector<std::u16string> lines;
    for (; m_next <= page; ++m_next)
      if (!m_reader->Next(&lines)) return;
    // One font for the whole document, made at its first page: the engine
    // realizes it (and its glyphs) once, not once a page.
    if (!m_font || m_fontEm != m_metrics.em) {
      if (m_font) DeleteObject(m_font);
      for (auto& [face, font] : m_fallbackFonts) DeleteObject(font);
      m_fallbackFonts.clear();
      LOGFONTW lf{};
      lf.lfHeight = -m_metrics.em;
      std::copy(std::begin(kTextFace), std::end(kTextFace), lf.lfFaceName);
      m_font = CreateFontIndirectW(&lf);
      m_fontEm = m_metrics.em;
    }
    HGDIOBJ old = SelectObject(hdc, m_font);
    SetBkMode(hdc, TRANSPARENT);
    LONG y = m_metrics.margin;
    for (const std::u16string& line : lines) {
      if (!line.empty() && !DrawLine(hdc, line, y)) Fail("a line of text was not drawn (ExtTextOutW failed)");
      y += m_metrics.lineHeight;
    }
    SelectObject(hdc, old);
  }

 private:
  std::string m_bytes;
  HFONT m_font = nullptr;
  TextMetrics m_metrics{};
  // A line in the text face; the characters it lacks in the faces
  // fontconfig finds for them, each run at its place in the columns.
  // False when a call failed.
  bool DrawLine(HDC hdc, const std::u16string& line, LONG y) {
    if (NeedsLayout(line)) return DrawLaidOutLine(hdc, line, y);
    const std::vector<FaceRun> runs = FaceRuns(line, kTextFace);
    if (runs.size() == 1 && runs[0].face == kTextFace)
      return ExtTextOutW(hdc, m_metrics.margin, y, 0, nullptr, line.data(), static_cast<UINT>(line.size()), nullptr);
    // The column of each code unit's start, and the device x of a column.
    std::vector<size_t> column(line.size() + 1, 0);
    for (size_t i = 0; i < line.size(); ++i) {
      char32_t c = line[i];
      const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < line.size();
      if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (line[i + 1] - 0xDC00);
      column[i + 1] = column[i] + (IsWideCharacter(c) ? 2 : 1);
      if (pair) column[i + 2] = column[i + 1], ++i;
    }
    const double advance = 0.6 * m_metrics.em;
    auto x = [&](size_t col) { return m_metrics.margin + static_cast<LONG>(std::lround(col * advance)); };
    for (const FaceRun& run : runs) {
      HFONT font = run.face == kTextFace ? m_font : FallbackFont(run.face);
      HGDIOBJ previous = SelectObject(hdc, font);
      std::vector<INT> dx;
      for (size_t i = run.begin; i < run.end; ++i) dx.push_back(x(column[i + 1]) - x(column[i]));
      const bool drawn = ExtTextOutW(hdc, x(column[run.begin]), y, 0, nullptr, line.data() + run.begin,
                                     static_cast<UINT>(run.end - run.begin), dx.data());
      SelectObject(hdc, previous);
      if (!drawn) return false;
    }
    return true;
  }
  // A line with right-to-left or joining text: its runs in the order they
  // are read on paper, each in the columns its characters take, the shaped
  // ones drawn as the face's glyphs at their own advances. A right-to-left
  // line ends at the right margin (its last column the layout's last).
  bool DrawLaidOutLine(HDC hdc, const std::u16string& line, LONG y) {
    const double advance = 0.6 * m_metrics.em;
    auto x = [&](size_t c) { return m_metrics.margin + static_cast<LONG>(std::lround(c * advance)); };
    const std::vector<LaidRun> runs = LayOutLine(line, kTextFace);
    // Each run's columns and, unshaped, its characters left to right.
    std::vector<size_t> runColumns;
    std::vector<std::u16string> runText;
    size_t total = 0;
    for (const LaidRun& run : runs) {
      size_t columns = 0;
      std::u16string text;
      for (size_t i = run.begin; i < run.end; ++i) {
        char32_t c = line[i];
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < run.end;
        if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (line[i + 1] - 0xDC00);
        const size_t width = IsWideCharacter(c) ? 2 : 1;
        const std::u16string unit = line.substr(i, pair ? 2 : 1);
        text = run.rightToLeft ? unit + text : text + unit;
        columns += width;
        if (pair) ++i;
      }
      runColumns.push_back(columns);
      runText.push_back(std::move(text));
      total += columns;
    }
    const size_t width = m_metrics.layout.columns;
    size_t col = IsRightToLeftLine(line) && total < width ? width - total : 0;
    for (size_t k = 0; k < runs.size(); ++k) {
      const LaidRun& run = runs[k];
      const size_t columns = runColumns[k];
      const std::u16string& text = runText[k];
      HFONT font = run.face == kTextFace ? m_font : FallbackFont(run.face);
      HGDIOBJ previous = SelectObject(hdc, font);
      bool drawn = true;
      if (!run.glyphs.empty()) {
        std::vector<WORD> glyphs;
        std::vector<INT> dx;
        LONG shapedWidth = 0;
        for (size_t g = 0; g < run.glyphs.size(); ++g) {
          glyphs.push_back(static_cast<WORD>(run.glyphs[g]));
          dx.push_back(static_cast<INT>(std::lround(run.advances[g] * m_metrics.em)));
          shapedWidth += dx.back();
        }
        // Its glyphs take their own width, not the columns' (joined letters
        // and ligatures are narrower): a right-to-left run, read from its
        // right, ends where its columns end.
        const LONG left = run.rightToLeft ? x(col + columns) - shapedWidth : x(col);
        drawn = ExtTextOutW(hdc, left, y, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(glyphs.data()),
                            static_cast<UINT>(glyphs.size()), dx.data());
      } else if (!text.empty()) {
        std::vector<INT> dx;
        for (size_t i = 0; i < text.size(); ++i) {
          const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
          dx.push_back(high ? 0 : static_cast<INT>(std::lround(advance * (IsWideCharacter(text[i]) ? 2 : 1))));
        }
        drawn = ExtTextOutW(hdc, x(col), y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), dx.data());
      }
      SelectObject(hdc, previous);
      if (!drawn) return false;
      col += columns;
    }
    return true;
  }
  HFONT FallbackFont(const std::u16string& face) {
    if (auto it = m_fallbackFonts.find(face); it != m_fallbackFonts.end()) return it->second;
    LOGFONTW lf{};
    lf.lfHeight = -m_metrics.em;
    const size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(n), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    m_fallbackFonts[face] = font;
    return font;
  }

  LONG m_fontEm = 0;
  std::map<std::u16string, HFONT> m_fallbackFonts;  // by face, for the document
  std::unique_ptr<TextPageReader> m_reader;
  int m_next = 1;  // the page m_reader gives next
};

// An image reduced to w x h pixels (each pixel the mean of the pixels it
// covers).
DecodedImage ReduceImage(const DecodedImage& image, long w, long h) {
  DecodedImage out;
  out.width = w;
  out.height = h;
  out.stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
  out.bgr.assign(out.stride * static_cast<size_t>(h), 0xFF);
  std::vector<unsigned long long> sums(static_cast<size_t>(w) * 3);
  std::vector<unsigned long long> counts(static_cast<size_t>(w));
  for (long y = 0; y < h; ++y) {
    const long y0 = static_cast<long>(static_cast<long long>(y) * image.height / h);
    const long y1 = std::max(y0 + 1, static_cast<long>(static_cast<long long>(y + 1) * image.height / h));
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
    for (long sy = y0; sy < y1; ++sy) {
      const unsigned char* row = &image.bgr[static_cast<size_t>(sy) * image.stride];
      for (long x = 0; x < w; ++x) {
        const long x0 = static_cast<long>(static_cast<long long>(x) * image.width / w);
        const long x1 = std::max(x0 + 1, static_cast<long>(static_cast<long long>(x + 1) * image.width / w));
        for (long sx = x0; sx < x1; ++sx)
          for (size_t c = 0; c < 3; ++c) sums[static_cast<size_t>(x) * 3 + c] += row[static_cast<size_t>(sx) * 3 + c];
        counts[static_cast<size_t>(x)] += static_cast<unsigned long long>(x1 - x0);
      }
    }
    unsigned char* dst = &out.bgr[static_cast<size_t>(y) * out.stride];
    for (long x = 0; x < w; ++x)
      for (size_t c = 0; c < 3; ++c) {
        const unsigned long long n = counts[static_cast<size_t>(x)];
        dst[static_cast<size_t>(x) * 3 + c] =
            static_cast<unsigned char>((sums[static_cast<size_t>(x) * 3 + c] + n / 2) / n);
      }
  }
  return out;
}

// An image file's page: the image fitted to the printable area and centred.
// An image of more pixels than its place on the page has is first reduced
// to that place at the printer's resolution, and it is drawn in strips of
// rows, each a block the platform holds, so that no image is too large to
// print.
//
// The file's bytes are kept as read, checked when the job is made, and
// decoded again only while the page is drawn: a job of many images holds
// one decoded at a time.
class ImagePage : public PageSource {
 public:
  ImagePage(std::string bytes, FileKind kind) : m_bytes(std::move(bytes)), m_kind(kind) {}
  int Pages(LONG, LONG, LONG, LONG) override { return 1; }
  void Draw(HDC hdc, int, LONG cx, LONG cy) override {
    DecodedImage image;
    std::string reason;
    if (!DecodeImage(m_bytes, m_kind, &image, &reason)) return Fail("the image does not decode (" + reason + ")");
    DrawImage(hdc, image, cx, cy);
  }

 private:
  void DrawImage(HDC hdc, const DecodedImage& image, LONG cx, LONG cy) {
    const LONG iw = static_cast<LONG>(image.width), ih = static_cast<LONG>(image.height);
    const double scale = std::min(static_cast<double>(cx) / iw, static_cast<double>(cy) / ih);
    const LONG w = std::max<LONG>(1, static_cast<LONG>(iw * scale));
    const LONG h = std::max<LONG>(1, static_cast<LONG>(ih * scale));
    DecodedImage reduced;
    const DecodedImage* src = &image;
    if (iw > w || ih > h) {
      reduced = ReduceImage(image, std::min(iw, w), std::min(ih, h));
      src = &reduced;
    }
    const LONG sw = static_cast<LONG>(src->width), sh = static_cast<LONG>(src->height);
    // A strip's bytes, as the image's rows and as the rows of the page it
    // covers (at 4 bytes a pixel), stay within a quarter of the block limit.
    const int64_t limit = zv::settings::GetInt(zv::gdi::kGlobalBlockLimitSetting, zv::gdi::kDefaultGlobalBlockLimit);
    const uint64_t budget = static_cast<uint64_t>(std::clamp<int64_t>(limit / 4, 1, int64_t{16} << 20));
    const uint64_t destRowBytes = static_cast<uint64_t>(w) * 4 * static_cast<uint64_t>((h + sh - 1) / sh);
    const uint64_t rowBytes = std::max<uint64_t>(src->stride, destRowBytes);
    const LONG rows = static_cast<LONG>(std::clamp<uint64_t>(budget / rowBytes, 1, static_cast<uint64_t>(sh)));
    const LONG left = (cx - w) / 2, top = (cy - h) / 2;
    for (LONG y0 = 0; y0 < sh; y0 += rows) {
      const LONG y1 = std::min(sh, y0 + rows);
      const LONG d0 = static_cast<LONG>(static_cast<int64_t>(y0) * h / sh);
      const LONG d1 = static_cast<LONG>(static_cast<int64_t>(y1) * h / sh);
      if (d1 <= d0) continue;
      BITMAPINFO info{};
      info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), sw, -(y1 - y0), 1, 24, BI_RGB, 0, 0, 0, 0, 0};
      // A call that fails is the page's failure; one the driver refuses
      // shows in the page's drawing calls, which the session checks too.
      if (StretchDIBits(hdc, left, top + d0, w, d1 - d0, 0, 0, sw, y1 - y0,
                        &src->bgr[static_cast<size_t>(y0) * src->stride], &info, DIB_RGB_COLORS, SRCCOPY) == 0)
        return Fail("rows " + std::to_string(y0) + " to " + std::to_string(y1 - 1) + " of the " +
                    std::to_string(sw) + " x " + std::to_string(sh) + " image were not drawn (StretchDIBits failed)");
    }
  }

  std::string m_bytes;
  FileKind m_kind;
};

// The files of a job one after the other.
class JobPages : public PageSource {
 public:
  void Add(std::unique_ptr<PageSource> part) { m_parts.push_back(std::move(part)); }
  bool Empty() const { return m_parts.empty(); }
  int Pages(LONG cx, LONG cy, LONG dpiX, LONG dpiY) override {
    m_counts.clear();
    int total = 0;
    for (auto& part : m_parts) {
      m_counts.push_back(part->Pages(cx, cy, dpiX, dpiY));
      total += m_counts.back();
    }
    return total;
  }
  void BeforePage(HDC hdc, int page) override {
    for (size_t i = 0; i < m_parts.size(); ++i) {
      if (page <= m_counts[i]) return m_parts[i]->BeforePage(hdc, page);
      page -= m_counts[i];
    }
  }
  void Draw(HDC hdc, int page, LONG cx, LONG cy) override {
    for (size_t i = 0; i < m_parts.size(); ++i) {
      if (page <= m_counts[i]) return m_parts[i]->Draw(hdc, page, cx, cy);
      page -= m_counts[i];
    }
  }
  std::string TakeFailure() override {
    std::string failure;
    for (auto& part : m_parts)
      if (std::string f = part->TakeFailure(); failure.empty()) failure = std::move(f);
    return failure;
  }

 private:
  std::vector<std::unique_ptr<PageSource>> m_parts;
  std::vector<int> m_counts;
};

// Reads the files into page sources; false with the ERROR: line written.
bool ReadFiles(const std::vector<std::string>& files, JobPages* pPages, std::ostream& err) {
  for (const std::string& file : files) {
    // "-" is standard input. A folder, a file whose reading fails or one
    // gone by now is named in the error.
    zv::testpoint::Reach(kReadingFilePoint);
    std::string bytes, reason;
    if (file == "-") {
      // The program's standard input as the caller gave it.
      bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
      if (std::cin.bad()) {
        err << "ERROR: cannot read standard input\n";
        return false;
      }
    } else if (!zvtools::ReadHostFile(file, &bytes, &reason)) {
      err << "ERROR: " << reason << "\n";
      return false;
    }
    if (bytes.empty()) {
      err << "INFO: " << Quoted(file) << " is empty: nothing to print from it\n";
      continue;
    }
    if (const std::string unsupported = UnsupportedFormat(bytes); !unsupported.empty()) {
      err << "ERROR: " << Quoted(file) << ": " << unsupported << "\n";
      return false;
    }
    const FileKind kind = DetectFileKind(bytes);
    if (kind == FileKind::kText) {
      std::string reason;
      if (!CheckTextDocument(bytes, &reason)) {
        err << "ERROR: " << Quoted(file) << " is not UTF-8 text (" << reason << ")\n";
        return false;
      }
      err << "INFO: " << Quoted(file) << ": UTF-8 text, " << bytes.size() << " bytes\n";
      pPages->Add(std::make_unique<TextPages>(std::move(bytes)));
    } else {
      std::string reason;
      {
        DecodedImage image;
        if (!DecodeImage(bytes, kind, &image, &reason)) {
          err << "ERROR: " << Quoted(file) << ": " << reason << "\n";
          return false;
        }
        err << "INFO: " << Quoted(file) << ": " << (kind == FileKind::kPng ? "PNG" : "JPEG") << " image, "
            << image.width << " x " << image.height << " pixels\n";
      }
      pPages->Add(std::make_unique<ImagePage>(std::move(bytes), kind));
    }
  }
  return true;
}

struct PrinterPlace {
  std::string port;  // empty when it cannot be read
  bool keepsPrintedJobs = false;
};

// The printer's port and whether it keeps the spool files of printed jobs.
PrinterPlace ReadPrinterPlace(const std::string& printer) {
  PrinterPlace place;
  HANDLE hPrinter = nullptr;
  if (!OpenPrinterW(zv::Utf8ToUtf16(printer).c_str(), &hPrinter, nullptr)) return place;
  DWORD needed = 0;
  GetPrinterW(hPrinter, 2, nullptr, 0, &needed);
  if (needed >= sizeof(PRINTER_INFO_2W)) {
    std::vector<BYTE> buffer(needed);
    if (GetPrinterW(hPrinter, 2, buffer.data(), needed, &needed)) {
      const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
      if (info->pPortName) place.port = zv::Utf16ToUtf8(info->pPortName);
      place.keepsPrintedJobs = (info->Attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) != 0;
    }
  }
  ClosePrinter(hPrinter);
  return place;
}

// Where the job is: the copy --output made; the spooler's job file when the
// printer keeps printed jobs (otherwise the spooler removes it once printed);
// the printer's port.
std::string JobWhereabouts(const std::string& printer, DWORD jobId, const std::string& output) {
  const PrinterPlace place = ReadPrinterPlace(printer);
  std::string where = output.empty() ? "" : "the job's bytes are in " + Quoted(output) + "; ";
  if (place.keepsPrintedJobs)
    where += "the printer keeps printed jobs: the job is in the spooler's file " +
             Quoted(zv::spooler::JobFilePath(jobId).string());
  else
    where += std::string(output.empty() ? "the job is not kept" : "the spooler keeps no copy") +
             " (--output FILE copies it; zvhost keep-printed-jobs " + Quoted(printer) + " yes keeps printed jobs)";
  if (place.port.empty()) return where;
  if (place.port == "FILE:") return where + "; the printer's port is FILE:, a file: nothing is sent on";
  return where + "; the job went to the printer's port " + place.port;
}

// ---- Page images --------------------------------------------------------------

// The PostScript part rendered by Ghostscript, one PNG a page.
bool PostScriptPngs(const std::string& job, const std::filesystem::path& dir, unsigned long dpi, int* pWritten,
                    std::ostream& err) {
  const pstest::PostScriptPart part = pstest::ReadPostScriptPart(job);
  if (part.status != pstest::PostScriptPart::Status::kOk || part.text.empty()) {
    err << "ERROR: the job holds no PostScript part to render\n";
    return false;
  }
  const std::string* ps = &part.text;
  const std::filesystem::path file = dir / ".zvgdi-job.ps", log = dir / ".zvgdi-gs.log";
  std::ofstream(file, std::ios::binary) << *ps;
  // "%" in the folder's name is not a page-number field.
  std::string pattern;
  for (char c : dir.string()) pattern += c == '%' ? std::string("%%") : std::string(1, c);
  pattern += "/page%03d.png";
  const std::vector<std::string> argv = {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=png16m",
                                         "-r" + std::to_string(dpi ? dpi : 150), "-sOutputFile=" + pattern, "-f",
                                         file.string()};
  err << "INFO: rendering the PostScript part with Ghostscript at " << (dpi ? dpi : 150) << " dpi\n";
  const int rc = RunProgram(argv, log.string());
  std::ifstream logIn(log);
  std::string last, line;
  while (std::getline(logIn, line))
    if (!line.empty()) last = line;
  std::error_code ec;
  std::filesystem::remove(file, ec);
  std::filesystem::remove(log, ec);
  if (rc != 0) {
    err << "ERROR: Ghostscript " << (rc < 0 ? "could not be started" : "failed (exit " + std::to_string(rc) + ")")
        << (last.empty() ? "" : ": " + last) << "\n";
    return false;
  }
  int n = 0;
  while (std::filesystem::exists(PagePng(dir, n + 1), ec)) ++n;
  *pWritten = n;
  return true;
}

// A media name of the stream in inches.
bool MediaInches(std::string media, double* pWidth, double* pLength) {
  std::erase(media, '"');
  struct Size {
    const char* name;
    double w, l;
  };
  static const Size kSizes[] = {{"LETTER", 8.5, 11},           {"LEGAL", 8.5, 14},
                                {"EXEC", 7.25, 10.5},          {"LEDGER", 11, 17},
                                {"A3", 297 / 25.4, 420 / 25.4}, {"A4", 210 / 25.4, 297 / 25.4},
                                {"A5", 148 / 25.4, 210 / 25.4}, {"A6", 105 / 25.4, 148 / 25.4},
                                {"JISB4", 257 / 25.4, 364 / 25.4}, {"JISB5", 182 / 25.4, 257 / 25.4}};
  for (const Size& s : kSizes)
    if (SameName(media, s.name)) {
      *pWidth = s.w;
      *pLength = s.l;
      return true;
    }
  return false;
}

// A page's custom media size (its BeginPage's size and units: inches,
// millimetres or tenths of a millimetre) in inches; false without one.
bool CustomMediaInches(const pxldec::Result& pageItems, double* pWidth, double* pLength) {
  for (const pxldec::Item& item : pageItems.items) {
    if (item.kind != pxldec::Item::Kind::kOperator || item.op != 0x43) continue;
    const pxldec::Attribute* size = item.Find(0x2F);
    if (!size || size->values.size() != 2) return false;
    const double unit[] = {1.0, 1 / 25.4, 1 / 254.0};
    const double units = item.Value(0x30, 0);
    if (!(units >= 0 && units <= 2) || units != static_cast<int>(units)) return false;
    const double w = size->values[0] * unit[static_cast<int>(units)];
    const double l = size->values[1] * unit[static_cast<int>(units)];
    if (!(w > 0 && l > 0)) return false;
    *pWidth = w;
    *pLength = l;
    return true;
  }
  return false;
}

// `bits` bits (1, 4 or 8) of a row at a bit offset, the first bit the
// highest of its byte.
unsigned RowBits(const uint8_t* row, size_t bit, int bits) {
  if (bits == 8) return row[bit / 8];
  return (row[bit / 8] >> (8 - bits - static_cast<int>(bit % 8))) & ((1u << bits) - 1);
}

// One pixel of a rebuilt image as red, green and blue. Direct RGB takes
// three components of the colour depth a pixel; grey and indexed pixels
// one value.
void RasterPixel(const pxldec::Raster& r, long x, long y, unsigned char* rgb) {
  const uint8_t* row = r.Row(static_cast<size_t>(y));
  const int bits = r.BitsPerPixel();
  unsigned v = 0;
  if (r.colorSpace == 2 && r.colorMapping != 1 && (bits == 3 || bits == 12 || bits == 24)) {
    const int depth = bits / 3;
    const unsigned max = (1u << depth) - 1;
    for (size_t i = 0; i < 3; ++i)
      rgb[i] = static_cast<unsigned char>(RowBits(row, (static_cast<size_t>(x) * 3 + i) * static_cast<size_t>(depth), depth) *
                                          255 / max);
    return;
  }
  if (bits == 1 || bits == 4 || bits == 8) {
    v = RowBits(row, static_cast<size_t>(x) * static_cast<size_t>(bits), bits);
  } else {
    // A depth the stream does not define: black.
    rgb[0] = rgb[1] = rgb[2] = 0;
    return;
  }
  if (r.colorMapping == 1) {
    const size_t entry = r.colorSpace == 2 ? 3 : 1;
    if ((v + 1) * entry <= r.palette.size()) {
      for (size_t i = 0; i < 3; ++i) rgb[i] = static_cast<unsigned char>(r.palette[v * entry + (entry == 3 ? i : 0)]);
      return;
    }
    v = 0;
  }
  const unsigned max = (1u << bits) - 1;
  const unsigned char grey = static_cast<unsigned char>(max ? v * 255 / max : 0);
  rgb[0] = rgb[1] = rgb[2] = grey;
}

}  // namespace

std::filesystem::path PagePng(const std::filesystem::path& dir, int page) {
  char name[32];
  std::snprintf(name, sizeof name, "page%03d.png", page);
  return dir / name;
}

void RemovePagePngs(const std::filesystem::path& dir) {
  std::error_code ec;
  for (int p = 1; std::filesystem::exists(PagePng(dir, p), ec); ++p) std::filesystem::remove(PagePng(dir, p), ec);
}

bool HasPclXlPageImages(const std::string& printer, std::string_view job) {
  return JobLanguage(job) == "PCLXL" && zvhost::IsRasterMode(printer);
}

bool ComposePclXlPages(std::string_view job, const std::function<bool(const PclXlPage&)>& onPage,
                       std::string* pReason, size_t maxPagePixels) {
  const auto* data = reinterpret_cast<const uint8_t*>(job.data());
  double unitsX = 600, unitsY = 600;
  int index = 0;
  bool composed = true;
  PclXlPage out;
  // Each page's items, from the EndPage before: its images are rebuilt on
  // their own (the graphics state starts afresh at BeginPage).
  const pxldec::Result rest = pxldec::DecodeEachPage(data, job.size(), [&](const pxldec::Result& read) {
    for (const pxldec::Item& it : read.items)
      if (it.kind == pxldec::Item::Kind::kOperator && it.op == 0x41)
        if (const pxldec::Attribute* a = it.Find(0x89); a && a->values.size() == 2 && a->values[0] > 0 && a->values[1] > 0)
          unitsX = a->values[0], unitsY = a->values[1];
    const std::vector<pxldec::PageSummary> pages = pxldec::Pages(read);
    if (pages.size() != 1) {
      *pReason = "the PCL XL stream's pages do not pair BeginPage with EndPage";
      return composed = false;
    }
    pxldec::PageSummary page = pages[0];
    page.index = ++index;
    const std::vector<pxldec::Raster> rasters = pxldec::Rasters(read, data, job.size());
    double w = 8.5, l = 11;
    if (!MediaInches(page.media, &w, &l)) CustomMediaInches(read, &w, &l);
    if (page.orientation == 1 || page.orientation == 3) std::swap(w, l);
    out.streamOffset = read.items.back().offset;
    out.index = page.index;
    // The page's size comes from the stream's units: a page beyond the
    // limit is refused before its bitmap is made.
    const double pw = w * unitsX, ph = l * unitsY;
    if (!(pw >= 1 && ph >= 1 && pw <= 1e6 && ph <= 1e6 && pw * ph <= static_cast<double>(maxPagePixels))) {
      char size[160];
      std::snprintf(size, sizeof size, "%.4g x %.4g pixels at %.4g x %.4g units an inch", pw, ph, unitsX, unitsY);
      *pReason = "page " + std::to_string(page.index) + " is too large to compose (" + size + "; at most " +
                 std::to_string(maxPagePixels) + " pixels)";
      return composed = false;
    }
    out.width = std::lround(pw);
    out.height = std::lround(ph);
    out.originX = out.originY = 0;
    out.images = 0;
    out.colour = false;
    out.rgb.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3, 0xFF);
    const long width = out.width, height = out.height;
    for (const pxldec::Raster& r : rasters) {
      if (r.pattern) continue;
      if (!r.ok) {
        *pReason = "an image of page " + std::to_string(page.index) + " does not rebuild (at byte " +
                   std::to_string(r.error.offset) + ": " + r.error.rule + ")";
        return composed = false;
      }
      if (out.images++ == 0) {
        out.originX = std::lround(r.originX);
        out.originY = std::lround(r.originY);
      }
      out.colour = out.colour || r.colorSpace == 2;
      if (r.width <= 0 || r.height <= 0 || r.pixels.size() / static_cast<size_t>(r.height) < r.rowBytes) continue;
      // Positions and sizes far off the page are held where their sums
      // cannot overflow; they draw nothing there.
      constexpr long kFar = 1L << 40;
      auto place = [&](double v) { return std::isfinite(v) ? std::lround(std::clamp(v, -1e12, 1e12)) : kFar; };
      const long dw = std::min(r.destWidth > 0 ? r.destWidth : r.width, kFar);
      const long dh = std::min(r.destHeight > 0 ? r.destHeight : r.height, kFar);
      const long left = place(r.originX + r.x), top = place(r.originY + r.y);
      for (long y = std::max(0L, top); y < std::min(height, top + dh); ++y) {
        const long sy = (y - top) * r.height / dh;
        unsigned char* row = &out.rgb[static_cast<size_t>(y) * static_cast<size_t>(width) * 3];
        for (long x = std::max(0L, left); x < std::min(width, left + dw); ++x)
          RasterPixel(r, (x - left) * r.width / dw, sy, &row[static_cast<size_t>(x) * 3]);
      }
    }
    return composed = onPage(out);
  });
  if (!composed) return false;
  if (!rest.ok) {
    *pReason = "the PCL XL stream does not decode (at byte " + std::to_string(rest.error.offset) + ": " +
               rest.error.rule + ")";
    return false;
  }
  return true;
}

// The page's rows through libpng: false when libpng reported an error (its
// jump lands here). Nothing lives across the jump but the arguments, which
// keeps it simple for the compiler as well.
static bool WritePngRows(png_structp png, png_infop info, FILE* out, const PclXlPage& page,
                         std::vector<unsigned char>& grey) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  const size_t width = static_cast<size_t>(page.width);
  png_init_io(png, out);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(page.width), static_cast<png_uint_32>(page.height), 8,
               page.colour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  for (long y = 0; y < page.height; ++y) {
    const unsigned char* row = &page.rgb[static_cast<size_t>(y) * width * 3];
    if (!page.colour) {
      for (size_t x = 0; x < width; ++x) grey[x] = row[3 * x];
      row = grey.data();
    }
    png_write_row(png, const_cast<png_bytep>(row));
  }
  png_write_end(png, nullptr);
  return true;
}

bool WritePclXlPagePng(const PclXlPage& page, const std::filesystem::path& file) {
  // Written row by row at zlib's fastest level: a page at 600 dpi is some
  // 100 MB of pixels, mostly white, and a long job has many.
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<unsigned char> grey(page.colour ? 0 : static_cast<size_t>(page.width));
  bool ok = png && info && WritePngRows(png, info, out, page, grey);
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (std::fclose(out) != 0) ok = false;
  if (!ok) std::remove(file.c_str());
  return ok;
}

bool PclXlPagePngs(std::string_view job, const std::filesystem::path& dir, int* pWritten, std::ostream& err,
                   const std::function<void(size_t)>& read) {
  int written = 0;
  std::string reason;
  const bool ok = ComposePclXlPages(
      job,
      [&](const PclXlPage& page) {
        if (page.images == 0) err << "INFO: page " << page.index << " of the stream holds no image\n";
        if (!WritePclXlPagePng(page, PagePng(dir, page.index))) {
          reason = "cannot write " + PagePng(dir, page.index).string();
          return false;
        }
        ++written;
        if (read) read(page.streamOffset);
        return true;
      },
      &reason);
  if (!ok) err << "ERROR: " << reason << "\n";
  *pWritten = written;
  return ok;
}

bool Pcl5PagePngs(std::string_view job, const std::filesystem::path& dir, int* pWritten, std::ostream& err,
                  const std::function<void(size_t)>& read) {
  *pWritten = 0;
  // The stream is read a page at a time; each page is written as it is
  // drawn and freed before the next.
  std::string reason;
  bool written = true;
  const bool drawn = pcl5dec::DecodeAndRenderEachPage(
      reinterpret_cast<const uint8_t*>(job.data()), job.size(),
      [&](pcl5dec::PageBitmap& bitmap) {
        PclXlPage page;
        page.index = bitmap.index;
        page.width = bitmap.width;
        page.height = bitmap.height;
        page.colour = bitmap.colour;
        page.rgb = std::move(bitmap.rgb);
        if (!WritePclXlPagePng(page, PagePng(dir, page.index))) {
          err << "ERROR: cannot write " << PagePng(dir, page.index).string() << "\n";
          return written = false;
        }
        ++*pWritten;
        if (read) read(bitmap.streamOffset);
        return true;
      },
      &reason);
  if (!drawn && written) err << "ERROR: the PCL 5 stream: " << reason << "\n";
  return drawn;
}

bool MakeJobDevMode(const std::string& printer, const std::vector<std::string>& options,
                    std::vector<unsigned char>* pDevMode, bool* pUsage, std::ostream& err) {
  Request request;
  request.printer = printer;
  *pUsage = false;
  pDevMode->clear();
  for (const std::string& option : options) {
    const std::string reason = ParseOption(option, &request);
    if (!reason.empty()) {
      *pUsage = true;
      err << "ERROR: " << reason << "\n";
      return false;
    }
  }
  if (JobDevMode(request, pDevMode, pUsage, err)) return true;
  pDevMode->clear();
  return false;
}

std::string JobLanguage(std::string_view job) {
  const std::string key = "@PJL ENTER LANGUAGE=";
  const size_t at = job.find(key);
  if (at == std::string::npos) return {};
  size_t end = at + key.size();
  while (end < job.size() && std::isalnum(static_cast<unsigned char>(job[end]))) ++end;
  return std::string(job.substr(at + key.size(), end - at - key.size()));
}

int RunPrint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunPrint(args, std::cin, out, err);
}

int RunPrint(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  Request request;
  if (const int rc = ParseArgs(args, &request, out, err); rc >= 0) return rc;

  // The document first: a file that cannot be read ends the job before it
  // starts.
  JobPages pages;
  if (request.files.empty()) {
    err << "INFO: the test document (2 pages)\n";
    pages.Add(MakeTestDocument());
  } else if (!ReadFiles(request.files, &pages, err)) {
    return kExitFailed;
  } else if (pages.Empty()) {
    err << "ERROR: nothing to print: " << (request.files.size() == 1 ? "the file is" : "every file is")
        << " empty\n";
    return kExitFailed;
  }
  // The places the output goes, before the job starts.
  if (std::string reason; !request.output.empty() && !CanWriteFile(request.output, &reason)) {
    err << "ERROR: cannot write " << Quoted(request.output) << " (" << reason << ")\n";
    return kExitFailed;
  }
  if (std::string reason; !request.pngDir.empty() && !MakeWritableFolder(request.pngDir, &reason)) {
    err << "ERROR: cannot write page images into the folder " << Quoted(request.pngDir) << " (" << reason << ")\n";
    return kExitFailed;
  }
  // The answers to the prompts of the start of the document.
  std::vector<AnswerStep> answerSteps;
  if (!request.answers.empty()) {
    std::string text, reason;
    if (!zvtools::ReadHostFile(request.answers, &text, &reason)) {
      err << "ERROR: the answers file " << Quoted(request.answers) << ": " << reason << "\n";
      return kExitUsage;
    }
    if (!ParseAnswers(text, &answerSteps, &reason)) {
      err << "ERROR: the answers file " << Quoted(request.answers) << ", " << reason << "\n";
      return kExitUsage;
    }
  }

  std::ostringstream quiet;
  if (request.printer.empty()) {
    std::ostringstream installErr;
    if (!EnsureDemoPrinter(quiet, installErr)) {
      err << "ERROR: the demo printer cannot be installed: " << installErr.str();
      return kExitFailed;
    }
    request.printer = DemoPrinter();
  }
  std::vector<BYTE> devmode;
  bool bUsage = false;
  if (!JobDevMode(request, &devmode, &bUsage, err)) return bUsage ? kExitUsage : kExitFailed;

  SessionOptions options;
  options.printer = request.printer;
  options.devmode = devmode;
  options.documentName = !request.title.empty()          ? request.title
                         : !request.files.empty()         ? std::filesystem::path(request.files[0]).filename().string()
                                                          : "zvgdi test document";
  options.pageSource = &pages;
  options.reportDrawing = false;
  const int copies = request.copies;
  options.pageSent = [&err, copies](int page) { err << "PAGE: " << page << " " << copies << "\n"; };
  SessionReport report;
  std::ostringstream sessionErr;
  err << "INFO: printing " << Quoted(options.documentName) << "\n";
  // Prompts at the start of the document are answered from the answers,
  // shown in an X window with DISPLAY, else cancelled.
  const char* display = std::getenv("DISPLAY");
  const bool bDisplay = display && *display;
  AnswerSession answers(std::move(answerSteps), in, err, bDisplay);
  const bool printed = RunSession(options, &report, quiet, sessionErr);
  if (const int prompt = answers.CancelledPrompt(); prompt && !printed) {
    for (unsigned long id : report.jobIds) zv::spooler::DiscardJob(static_cast<DWORD>(id));
    err << "ERROR: the job was cancelled at its start (prompt " << prompt << ")\n";
    return kExitFailed;
  }
  if (answers.Mismatched()) {
    for (unsigned long id : report.jobIds) zv::spooler::DiscardJob(static_cast<DWORD>(id));
    return kExitFailed;
  }
  err << report.documentEventsLine;
  // The spooler's job is gone when this command ends: taken (the printer
  // may keep it) when it printed, removed when it did not.
  bool taken = false;
  struct JobEnd {
    const std::vector<unsigned long>& ids;
    const bool& taken;
    ~JobEnd() {
      for (unsigned long id : ids)
        if (!taken || !zv::spooler::ReleaseJob(static_cast<DWORD>(id))) zv::spooler::DiscardJob(static_cast<DWORD>(id));
    }
  } jobEnd{report.jobIds, taken};
  if (!printed || report.jobIds.size() != 1) {
    // The cause the spooler knows first (a write that failed names its file).
    for (unsigned long id : report.jobIds) {
      zv::spooler::JobRecord job;
      if (zv::spooler::FindJob(static_cast<DWORD>(id), &job) && !job.problem.empty())
        err << "ERROR: " << job.problem << "\n";
    }
    if (report.jobIds.empty() && !zv::spooler::StartProblem().empty())
      err << "ERROR: " << zv::spooler::StartProblem() << "\n";
    std::istringstream lines(sessionErr.str());
    std::string line;
    bool any = false;
    while (std::getline(lines, line)) {
      if (line.rfind("zvgdi: ", 0) == 0) line = line.substr(7);
      if (!line.empty()) err << "ERROR: " << line << "\n", any = true;
    }
    if (!any) err << "ERROR: the job failed\n";
    return kExitFailed;
  }
  const DWORD jobId = static_cast<DWORD>(report.jobIds[0]);
  std::string problem;
  if (!zv::spooler::CheckJobFile(jobId, &problem)) {
    err << "ERROR: " << problem << "\n";
    return kExitFailed;
  }
  if (zv::spooler::JobRecord rec; zv::spooler::FindJob(jobId, &rec) && !rec.notice.empty())
    err << "WARNING: " << rec.notice << "\n";
  // The job stays in its spool file: it is copied from there, and for page
  // images read through a mapping of it, a page at a time.
  const std::filesystem::path jobFile = zv::spooler::JobFilePath(jobId);
  std::error_code sizeError;
  const uintmax_t cbJob = std::filesystem::file_size(jobFile, sizeError);
  err << "INFO: job " << jobId << " spooled: " << report.pagesSent << (report.pagesSent == 1 ? " page, " : " pages, ")
      << (sizeError ? 0 : cbJob) << " bytes at " << report.logPixelsX << " dpi\n";
  if (sizeError || cbJob == 0) {
    err << "ERROR: the spooler job holds no bytes (the printer has no page-description module)\n";
    return kExitFailed;
  }

  if (!request.output.empty()) {
    // Whole or not at all: a partial file never stands at the path.
    if (!zv::spooler::CopyJobTo(jobId, std::filesystem::path(request.output), &problem)) {
      err << "ERROR: " << problem << "\n";
      return kExitFailed;
    }
    err << "INFO: the job's bytes are in " << Quoted(request.output) << "\n";
  }

  std::string noPictures;  // why --png made no pictures
  if (!request.pngDir.empty()) {
    zvtools::MappedHostFile mapped;
    std::string reason;
    if (!mapped.Open(jobFile.string(), &reason)) {
      err << "ERROR: the spooler job: " << reason << "\n";
      return kExitFailed;
    }
    const std::string_view job = mapped.View();
    // The part of the job each page was drawn from is given back once the
    // page is written.
    const auto read = [&mapped](size_t offset) { mapped.Release(offset); };
    const std::filesystem::path dir = request.pngDir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      err << "ERROR: cannot make the folder " << Quoted(request.pngDir) << " (" << ec.message() << ")\n";
      return kExitFailed;
    }
    RemovePagePngs(dir);
    const std::string language = JobLanguage(job);
    int written = 0;
    bool ok = true;
    if (language == "POSTSCRIPT") {
      ok = PostScriptPngs(std::string(job), dir, report.logPixelsX, &written, err);
      if (ok && written == 0 && report.pagesSent > 0) {
        err << "ERROR: Ghostscript rendered no page of the job's " << report.pagesSent
            << (report.pagesSent == 1 ? " page\n" : " pages\n");
        ok = false;
      }
    } else if (HasPclXlPageImages(request.printer, job)) {
      ok = PclXlPagePngs(job, dir, &written, err, read);
    } else if (language == "PCL") {
      ok = Pcl5PagePngs(job, dir, &written, err, read);
    } else {
      // The command's last line says it too: a folder left empty is no
      // failure to look for.
      noPictures = "no page pictures for " +
                   (language == "PCLXL" ? std::string("vector PCL XL") : "the language " + Quoted(language)) +
                   ", which only the printer renders (" + Quoted(request.pngDir) + " is left empty)";
      err << "INFO: " << noPictures << "\n";
    }
    if (!ok) return kExitFailed;
    if (written > 0)
      err << "INFO: " << written << (written == 1 ? " page image" : " page images") << " in " << Quoted(request.pngDir)
          << "\n";
  }
  taken = true;
  err << "INFO: printed " << report.pagesSent << (report.pagesSent == 1 ? " page, " : " pages, ") << cbJob
      << " bytes; " << JobWhereabouts(request.printer, jobId, request.output)
      << (noPictures.empty() ? "" : "; " + noPictures) << "\n";
  return kExitOk;
}

}  // namespace zvgdi
