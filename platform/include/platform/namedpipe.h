// Named pipes: two-way connections between processes of this machine.
//
// A pipe "\\.\pipe\<name>" is a Unix-domain stream socket under the state
// folder (one socket file per name, names compared without case), listened
// on by the process that created the pipe's instances. CreateFileW on the
// name connects a client to a free instance of the pipe; when every
// instance already has a client the open fails with ERROR_PIPE_BUSY, and
// WaitNamedPipeW waits until an instance is free. The socket file has the
// mode of the creating user only.
//
// A pipe of type PIPE_TYPE_MESSAGE keeps message boundaries: each WriteFile
// is one message, delivered whole. A reader in message read mode takes one
// message per ReadFile (ERROR_MORE_DATA when it does not fit, the rest
// following with the next read); in byte read mode a read takes what fits.
// A read from a pipe whose other end has gone gives ERROR_BROKEN_PIPE, a
// write ERROR_NO_DATA.
//
// An end in no-wait mode (PIPE_NOWAIT when the instance is made, or through
// SetNamedPipeHandleState) never blocks waiting: ConnectNamedPipe without a
// client gives FALSE with ERROR_PIPE_LISTENING (and the instance takes the
// next client), a read when no message has come gives FALSE with
// ERROR_NO_DATA. The security attributes (a label such as "S:(ML;;NW;;;LW)")
// are accepted; the socket file's mode decides who may connect.
#pragma once

#include <string>

#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/types.h"

#define PIPE_ACCESS_INBOUND 0x00000001u
#define PIPE_ACCESS_OUTBOUND 0x00000002u
#define PIPE_ACCESS_DUPLEX 0x00000003u

#define PIPE_TYPE_BYTE 0x00000000u
#define PIPE_TYPE_MESSAGE 0x00000004u
#define PIPE_READMODE_BYTE 0x00000000u
#define PIPE_READMODE_MESSAGE 0x00000002u
#define PIPE_WAIT 0x00000000u
#define PIPE_NOWAIT 0x00000001u
#define PIPE_UNLIMITED_INSTANCES 255u

#define NMPWAIT_USE_DEFAULT_WAIT 0x00000000u
#define NMPWAIT_WAIT_FOREVER 0xFFFFFFFFu

#define ERROR_BROKEN_PIPE 109L
#define ERROR_SEM_TIMEOUT 121L
#define ERROR_PIPE_BUSY 231L
#ifndef ERROR_NO_DATA
#define ERROR_NO_DATA 232L
#endif
#define ERROR_PIPE_NOT_CONNECTED 233L
#define ERROR_PIPE_CONNECTED 535L
#define ERROR_PIPE_LISTENING 536L
#define ERROR_BAD_PATHNAME 161L

// Creates an instance of the pipe (the first one creates the pipe). lpName
// must start with "\\.\pipe\" (ERROR_BAD_PATHNAME otherwise, ERROR_INVALID_NAME
// for an empty rest or a name of MAX_PATH characters or more). Another
// process's live pipe of the name gives ERROR_ACCESS_DENIED; more instances
// than nMaxInstances (1 to 255) ERROR_PIPE_BUSY. nDefaultTimeOut (platform
// milliseconds, 0 meaning 50) is WaitNamedPipeW's wait for
// NMPWAIT_USE_DEFAULT_WAIT.
HANDLE CreateNamedPipeW(LPCWSTR lpName, DWORD dwOpenMode, DWORD dwPipeMode, DWORD nMaxInstances,
                        DWORD nOutBufferSize, DWORD nInBufferSize, DWORD nDefaultTimeOut,
                        LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// Waits without a time limit for a client of this instance (lpOverlapped
// must be null). A client that connected since the instance was made or
// disconnected gives FALSE with ERROR_PIPE_CONNECTED, which callers take as
// success.
BOOL ConnectNamedPipe(HANDLE hNamedPipe, OVERLAPPED* lpOverlapped);
// Drops the instance's client (its reads and writes then fail); the
// instance takes a new client after the next ConnectNamedPipe.
BOOL DisconnectNamedPipe(HANDLE hNamedPipe);
// Waits until an instance of the pipe is free: nTimeOut platform
// milliseconds, NMPWAIT_USE_DEFAULT_WAIT (the pipe's default) or
// NMPWAIT_WAIT_FOREVER. FALSE with ERROR_FILE_NOT_FOUND when no pipe of the
// name exists, ERROR_SEM_TIMEOUT when none became free in time.
BOOL WaitNamedPipeW(LPCWSTR lpNamedPipeName, DWORD nTimeOut);
// Sets the read mode of either end (PIPE_READMODE_BYTE or
// PIPE_READMODE_MESSAGE, the latter on a message pipe only) and its wait
// mode (PIPE_NOWAIT or PIPE_WAIT); the other two
// pointers must be null.
BOOL SetNamedPipeHandleState(HANDLE hNamedPipe, LPDWORD lpMode, LPDWORD lpMaxCollectionCount,
                             LPDWORD lpCollectDataTimeout);

// Client ends come from CreateFileW("\\.\pipe\<name>", GENERIC_READ |
// GENERIC_WRITE, 0, ..., OPEN_EXISTING, ...): ERROR_FILE_NOT_FOUND when no
// process serves the name, ERROR_PIPE_BUSY when every instance has a client.
// The client starts in byte read mode.

namespace zv::pipe {

// Test hook of a server: the next `count` clients that try to connect to
// the pipe of this instance are refused with ERROR_PIPE_BUSY as if every
// instance had a client (WaitNamedPipeW still sees the free instance).
BOOL RefuseNextConnects(HANDLE hNamedPipe, DWORD count);

// The host path of the socket that stands for a pipe name (empty for a
// name that is not a pipe's).
std::string SocketPath(LPCWSTR name);

}  // namespace zv::pipe
