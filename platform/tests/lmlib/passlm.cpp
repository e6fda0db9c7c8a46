// A language monitor that passes jobs through to the port monitor below. On
// ports whose name begins with "USB" it reports each job sent and ejected at
// EndDocPort (no device replies are read); elsewhere only sent. It answers
// the printer data value "Installed Memory" with 4 bytes.
#include <cstring>
#include <string>

#include "platform/loader.h"
#include "platform/printmonitor.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

struct Port {
  HANDLE below = nullptr;
  LPMONITOR2 fn = nullptr;
  std::u16string name;
  std::u16string printer;
  DWORD job = 0;
};

int g_shutdowns = 0;
int g_closes = 0;

BOOL OpenPortEx(HANDLE, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
                MONITOR2* below) {
  auto* p = new Port;
  p->fn = below;
  p->name = pPortName;
  p->printer = pPrinterName ? pPrinterName : u"";
  if (!below->pfnOpenPort(hMonitorPort, pPortName, &p->below)) {
    delete p;
    return FALSE;
  }
  *pHandle = p;
  return TRUE;
}

BOOL StartDocPort(HANDLE h, LPWSTR printer, DWORD job, DWORD level, LPBYTE info) {
  auto* p = static_cast<Port*>(h);
  p->job = job;
  p->printer = printer;
  return p->fn->pfnStartDocPort(p->below, printer, job, level, info);
}

BOOL WritePort(HANDLE h, LPBYTE b, DWORD n, LPDWORD done) {
  auto* p = static_cast<Port*>(h);
  return p->fn->pfnWritePort(p->below, b, n, done);
}

BOOL ReadPort(HANDLE h, LPBYTE b, DWORD n, LPDWORD done) {
  auto* p = static_cast<Port*>(h);
  return p->fn->pfnReadPort(p->below, b, n, done);
}

BOOL EndDocPort(HANDLE h) {
  auto* p = static_cast<Port*>(h);
  BOOL ok = p->fn->pfnEndDocPort(p->below);
  HANDLE printer = nullptr;
  if (OpenPrinterW(p->printer.c_str(), &printer, nullptr)) {
    SetJobW(printer, p->job, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER);
    if (p->name.rfind(u"USB", 0) == 0) SetJobW(printer, p->job, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
    ClosePrinter(printer);
  }
  return ok;
}

BOOL ClosePort(HANDLE h) {
  auto* p = static_cast<Port*>(h);
  BOOL ok = p->fn->pfnClosePort(p->below);
  delete p;
  ++g_closes;
  return ok;
}

BOOL GetPrinterDataFromPort(HANDLE h, DWORD control, LPWSTR name, LPWSTR in, DWORD cbIn, LPWSTR out, DWORD cbOut,
                            LPDWORD returned) {
  auto* p = static_cast<Port*>(h);
  if (control != 0) return p->fn->pfnGetPrinterDataFromPort(p->below, control, name, in, cbIn, out, cbOut, returned);
  if (!name || !zv::EqualsI(name, u"Installed Memory")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD memory = 256;
  if (cbOut < 4) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(out, &memory, 4);
  *returned = 4;
  return TRUE;
}

void Shutdown(HANDLE) { ++g_shutdowns; }

MONITOR2 g_table = [] {
  MONITOR2 t{};
  t.cbSize = sizeof t;
  t.pfnOpenPortEx = OpenPortEx;
  t.pfnStartDocPort = StartDocPort;
  t.pfnWritePort = WritePort;
  t.pfnReadPort = ReadPort;
  t.pfnEndDocPort = EndDocPort;
  t.pfnClosePort = ClosePort;
  t.pfnGetPrinterDataFromPort = GetPrinterDataFromPort;
  t.pfnShutdown = Shutdown;
  return t;
}();

}  // namespace

ZV_EXPORT LPMONITOR2 InitializePrintMonitor2(PMONITORINIT init, PHANDLE phMonitor) {
  if (!init || init->cbSize != sizeof(MONITORINIT)) return nullptr;
  if (phMonitor) *phMonitor = &g_table;
  return &g_table;
}

ZV_EXPORT int ZvPassLmShutdowns() { return g_shutdowns; }
ZV_EXPORT int ZvPassLmCloses() { return g_closes; }
