// Mailslots: one-way message channels of this machine.
//
// A mailslot "\\.\mailslot\<name>" is a Unix-domain datagram socket under the
// state folder (one file per name, names compared without case). The creator
// holds the reading end; CreateFileW on the same name opens a writing end in
// any process of the state folder. Each WriteFile is one message, delivered
// whole or not at all; a message longer than the slot's maximum is dropped by
// the reader and never returned. The reader learns from the kernel which
// process and user sent each message (zv::mailslot::ReadMessage).
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "platform/handles.h"
#include "platform/types.h"

#define MAILSLOT_WAIT_FOREVER 0xFFFFFFFFu
#define MAILSLOT_NO_MESSAGE 0xFFFFFFFFu

#define ERROR_SEM_TIMEOUT 121L
#define ERROR_HANDLE_EOF 38L
#define ERROR_BAD_PATHNAME 161L

// Creates the reading end. lpName must start with "\\.\mailslot\"
// (ERROR_BAD_PATHNAME otherwise, ERROR_INVALID_NAME for an empty rest or one
// longer than MAX_PATH in all). nMaxMessageSize 0 means any size up to 64 KB.
// lReadTimeout (platform milliseconds, MAILSLOT_WAIT_FOREVER or 0) is how
// long ReadFile waits for a message. A name whose reader is alive gives
// ERROR_ALREADY_EXISTS (and INVALID_HANDLE_VALUE); the socket of a reader
// that has gone is replaced. The security descriptor decides which other
// users may write (zv::security); one that cannot be mapped gives
// ERROR_INVALID_SECURITY_DESCR.
HANDLE CreateMailslotW(LPCWSTR lpName, DWORD nMaxMessageSize, DWORD lReadTimeout,
                       LPSECURITY_ATTRIBUTES lpSecurityAttributes);
HANDLE CreateMailslotA(LPCSTR lpName, DWORD nMaxMessageSize, DWORD lReadTimeout,
                       LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// Any out pointer may be null. *lpNextSize is MAILSLOT_NO_MESSAGE when no
// message waits; *lpMessageCount the number of waiting messages.
BOOL GetMailslotInfo(HANDLE hMailslot, LPDWORD lpMaxMessageSize, LPDWORD lpNextSize, LPDWORD lpMessageCount,
                     LPDWORD lpReadTimeout);
BOOL SetMailslotInfo(HANDLE hMailslot, DWORD lReadTimeout);

// Writing ends come from CreateFileW("\\.\mailslot\<name>", GENERIC_WRITE,
// FILE_SHARE_READ, ..., OPEN_EXISTING, ...): ERROR_FILE_NOT_FOUND when no
// reader is alive under that name, ERROR_ACCESS_DENIED when the slot's mode
// does not let this user write. WriteFile sends one message; a reader that
// has gone since gives ERROR_HANDLE_EOF. ReadFile on the reading end takes
// one message: ERROR_INSUFFICIENT_BUFFER (message kept) when it does not fit,
// ERROR_SEM_TIMEOUT when none came within the read time-out.

namespace zv::mailslot {

// Who sent a message.
struct Sender {
  pid_t pid = 0;
  uid_t uid = 0;
  gid_t gid = 0;
};

// ReadFile with the sender of the message taken (any of the pointers but
// `buffer` may be null). Same results and errors as ReadFile.
BOOL ReadMessage(HANDLE hMailslot, void* buffer, DWORD size, DWORD* read, Sender* sender);

// The sender of the last message ReadFile or ReadMessage took from this
// reading end; false when none was read yet or the handle is no reading end.
bool LastSender(HANDLE hMailslot, Sender* sender);

// The host path of the socket that stands for a mailslot name.
std::string SocketPath(LPCWSTR name);

// Reading ends open in this process (for leak checks).
size_t OpenReaders();

}  // namespace zv::mailslot
