// What the start of a document (DOCUMENTEVENT_STARTDOC) does besides its
// prompts: the codes remembered per user for the rendering core, and the
// per-user flag of a print-policy client.
#pragma once

#include <functional>

class CPrinterData;

namespace zv::ui {

// The private-print ("JobId") or job-storage ("JobJSId") code of the job
// appended to the per-user list the rendering core takes it from
// ("PrivatePrintList", "JobStorageList"); the list restarts when the
// printer has no queued job. One store transaction.
void SavePrivatePrintCode(CPrinterData& pd);
void SaveJobStorageCode(CPrinterData& pd);
// The custom box of the job ("CustomBoxNumber", "CustomBoxPassword")
// appended to the per-user "UserBoxList" with flag 1, the same way.
void SaveUserBoxLinkedListToReg(CPrinterData& pd);
// "ZvUseVqpmClient" = 1 per user on a client of a shared printer under
// print management without the setup's user login.
void SetPolicyClientFlag(CPrinterData& pd);

// Called with true when a prompt step enters the document-event lock and
// with false when it leaves it (tests count the holds).
std::function<void(bool)>& LockObserver();

}  // namespace zv::ui
