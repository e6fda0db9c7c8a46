// Temporary bodies: replaced piece by piece.
#include "platform/hooks.h"
#include "platform/mailslot.h"
#include "platform/mapping.h"
#include "platform/memory.h"
#include "platform/message_text.h"
#include "platform/printmonitor.h"
#include "platform/security.h"
#include "platform/threads.h"
#include "platform/clock.h"

#include <cstdlib>

namespace {
}  // namespace

namespace zv::printmonitor {
// Each function here gives a fixed answer: the port service cannot be started and is reported as
// not running, and a language monitor lookup returns false without writing to its output argument.
bool StartPortService(const ServiceOptions&) { return false; }
void StopPortService() {}
bool PortServiceRunning() { return false; }
bool FindLanguageMonitor(std::u16string_view, LoadedMonitor*) { return false; }
}

