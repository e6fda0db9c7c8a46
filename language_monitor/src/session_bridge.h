// What the port side asks of the utility session that holds a port.
#pragma once

#include "monitor.h"

class CUtilitySession;

// A counted reference to the session whose port record is `port`, or null
// (also when the mail server does not run). Give it back with ReleaseSession.
CUtilitySession* AcquireSession(IniPort* port);
void ReleaseSession(CUtilitySession* session);
bool PortHasSession(IniPort* port);

void SessionEnterJob(CUtilitySession* session);
void SessionLeaveJob(CUtilitySession* session);
// 1 when the session is (or need not be) paused, 0 when it still writes.
BOOL SessionPauseForSpoolerJob(CUtilitySession* session);
// Closes the session that holds the port, if any.
void SessionClosePrinterOf(IniPort* port);

// Holds a counted session reference for a scope.
class SessionRef {
 public:
  explicit SessionRef(IniPort* port) : m_p(AcquireSession(port)) {}
  ~SessionRef() {
    if (m_p) ReleaseSession(m_p);
  }
  SessionRef(const SessionRef&) = delete;
  SessionRef& operator=(const SessionRef&) = delete;
  CUtilitySession* get() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  CUtilitySession* m_p;
};
