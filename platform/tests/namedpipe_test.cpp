/*
 * Drives both ends of named pipes inside one process and checks the data, results and error codes
 * each end sees. A server end is created first, a client opens it by name through CreateFileW, and
 * messages then pass through ReadFile and WriteFile. Helper threads appear only where a connect
 * would block until the main thread opens a client. Many outcomes share a FALSE result, so the
 * last error is read straight after the call it belongs to. Each test uses pipe names of its own.
 */
#include "platform/namedpipe.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/fs.h"

namespace {

// Opens with no sharing and in blocking mode. Failure is INVALID_HANDLE_VALUE, not null, with the
// last error left for the caller, who also closes the handle.
HANDLE OpenClient(const char16_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// One call writes one message, so the text must go out in a single WriteFile; a partial write
// counts as failure. Empty text sends a message of length zero.
bool Send(HANDLE h, const std::string& text) {
  DWORD done = 0;
  return WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) && done == text.size();
}

TEST(NamedPipes, MessagesKeepTheirBoundariesBothWays) {
  const char16_t* name = u"\\\\.\\pipe\\zv\\test\\messages";
  HANDLE server = CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1, 0, 0, 0,
                                   nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  HANDLE client = OpenClient(u"\\\\.\\PIPE\\ZV\\Test\\Messages");  // names compare without case
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  // The client came first: ConnectNamedPipe says so.
  EXPECT_FALSE(ConnectNamedPipe(server, nullptr));
  // FALSE with this error means the connection is already there, so the server can go on to read.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_CONNECTED));

  // All three are queued before the first read, so the boundaries must be kept by the pipe and not
  // by the timing of the reads.
  ASSERT_TRUE(Send(client, "first"));
  ASSERT_TRUE(Send(client, ""));
  ASSERT_TRUE(Send(client, "second message"));
  char buffer[64];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(server, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "first");
  ASSERT_TRUE(ReadFile(server, buffer, sizeof buffer, &read, nullptr));
  // An empty message is a successful read of zero bytes, not an end of data.
  EXPECT_EQ(read, 0u);
  // A message longer than the buffer: ERROR_MORE_DATA, the rest follows.
  EXPECT_FALSE(ReadFile(server, buffer, 6, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  // "second message" has 14 bytes: this read takes 6, and the next returns the remaining 8 without
  // waiting for another message.
  EXPECT_EQ(std::string(buffer, read), "second");
  ASSERT_TRUE(ReadFile(server, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), " message");

  // The client reads in byte mode until it asks for message mode.
  ASSERT_TRUE(Send(server, "reply"));
  // The mode is switched after the reply was queued, and its boundary still counts: a 2-byte read
  // takes "re", reports more data and leaves "ply".
  DWORD mode = PIPE_READMODE_MESSAGE;
  ASSERT_TRUE(SetNamedPipeHandleState(client, &mode, nullptr, nullptr));
  EXPECT_FALSE(ReadFile(client, buffer, 2, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  ASSERT_TRUE(ReadFile(client, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "ply");

  // The client goes: reads break, writes find no reader.
  CloseHandle(client);
  EXPECT_FALSE(ReadFile(server, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  CloseHandle(server);
  // With both ends closed the name itself is gone, so the error is "not found" and not "busy".
  EXPECT_EQ(OpenClient(name), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(NamedPipes, BusyInstancesAndWaiting) {
  const char16_t* name = u"\\\\.\\pipe\\zv\\test\\busy";
  HANDLE server = CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  // The limit of one instance, given by the first create, makes a second server fail even before a
  // client has come.
  EXPECT_EQ(CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 0, 0, 0, nullptr), INVALID_HANDLE_VALUE)
      << "one instance at most";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));

  // The client takes the only instance although the server has not called ConnectNamedPipe.
  HANDLE first = OpenClient(name);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenClient(name), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
  // The name exists but its instance is taken, so the 1 ms wait runs out; a missing name would
  // give ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(WaitNamedPipeW(name, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SEM_TIMEOUT));

  // The server drops its client and listens again: a waiter gets through.
  std::thread serve([server] {
    // The instance stays tied to its old client until it is disconnected, so this must come before
    // the new connect. That connect blocks until a client opens, hence the thread.
    DisconnectNamedPipe(server);
    ConnectNamedPipe(server, nullptr);
  });
  // The wait reports a free instance but does not reserve it. The open that follows succeeds
  // because no other client is competing.
  EXPECT_TRUE(WaitNamedPipeW(name, NMPWAIT_WAIT_FOREVER));
  HANDLE second = OpenClient(name);
  EXPECT_NE(second, INVALID_HANDLE_VALUE);
  // Joined only after the second open, which is what lets the blocked connect return.
  serve.join();
  char buffer[8];
  DWORD read = 0;
  // The first client's handle is still open, but its connection ended with the disconnect: reads
  // and writes both fail on it.
  EXPECT_FALSE(ReadFile(first, buffer, sizeof buffer, &read, nullptr)) << "the dropped client";
  EXPECT_FALSE(Send(first, "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));

  // Refused connects, as a busy application answers them.
  CloseHandle(second);
  DisconnectNamedPipe(server);
  std::thread listen([server] { ConnectNamedPipe(server, nullptr); });
  // Makes sure the server is listening again before refusals are set up on it.
  ASSERT_TRUE(WaitNamedPipeW(name, NMPWAIT_WAIT_FOREVER));
  // Two refusals are used up by the next two opens, and the third gets through. The wait between
  // them does not use one up, since it only asks whether the instance is free.
  ASSERT_TRUE(zv::pipe::RefuseNextConnects(server, 2));
  EXPECT_EQ(OpenClient(name), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
  EXPECT_TRUE(WaitNamedPipeW(name, NMPWAIT_USE_DEFAULT_WAIT)) << "the instance is free all the same";
  EXPECT_EQ(OpenClient(name), INVALID_HANDLE_VALUE);
  HANDLE third = OpenClient(name);
  EXPECT_NE(third, INVALID_HANDLE_VALUE);
  // The listening thread ends only once the third client has connected.
  listen.join();
  CloseHandle(third);
  CloseHandle(first);
  CloseHandle(server);
}

TEST(NamedPipes, NamesAndArguments) {
  struct Case {
    const char16_t* name;
    DWORD error;
  } cases[] = {{u"\\\\.\\pipe\\", ERROR_INVALID_NAME}, {u"\\\\.\\mailbox\\x", ERROR_BAD_PATHNAME},
               {u"C:\\pipe", ERROR_BAD_PATHNAME}};
  for (const Case& c : cases) {
    EXPECT_EQ(CreateNamedPipeW(c.name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 0, 0, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The part after the 9-character prefix is already MAX_PATH long, so the whole name is over the
  // limit.
  const std::u16string tooLong = u"\\\\.\\pipe\\" + std::u16string(MAX_PATH, u'a');
  EXPECT_EQ(CreateNamedPipeW(tooLong.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 0, 0, 0, nullptr),
            INVALID_HANDLE_VALUE);
  // A name with no server is reported as not found, which a caller can tell from the time-out of a
  // busy pipe.
  EXPECT_FALSE(WaitNamedPipeW(u"\\\\.\\pipe\\zv\\test\\nobody", 10));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Message read mode needs a message pipe.
  HANDLE bytes = CreateNamedPipeW(u"\\\\.\\pipe\\zv\\test\\bytes", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0,
                                  nullptr);
  ASSERT_NE(bytes, INVALID_HANDLE_VALUE);
  DWORD mode = PIPE_READMODE_MESSAGE;
  // A byte pipe keeps no message boundaries, so there is nothing for this read mode to work with.
  EXPECT_FALSE(SetNamedPipeHandleState(bytes, &mode, nullptr, nullptr));
  CloseHandle(bytes);
}

}  // namespace

namespace {

// No-wait mode: connecting and reading return at once with what there is.
TEST(NamedPipes, NoWaitEndsPollInsteadOfBlocking) {
  const char16_t* name = u"\\\\.\\pipe\\zv\\test\\nowait";
  HANDLE server = CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_NOWAIT,
                                   1, 0, 0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ConnectNamedPipe(server, nullptr));
  // Both polls of the connect return FALSE; only the error tells "nobody yet" from "a client is
  // there".
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_LISTENING));
  HANDLE client = OpenClient(name);
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ConnectNamedPipe(server, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_CONNECTED));

  char buffer[32];
  // Starts at 7 so that the zero checked below must have been written by the failed read.
  DWORD read = 7;
  EXPECT_FALSE(ReadFile(server, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
  EXPECT_EQ(read, 0u);
  ASSERT_TRUE(Send(client, "page"));
  ASSERT_TRUE(Send(client, ""));
  // The messages have been sent: they are read whole, one per read.
  ASSERT_TRUE(ReadFile(server, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "page");
  ASSERT_TRUE(ReadFile(server, buffer, sizeof buffer, &read, nullptr));
  // Zero bytes with TRUE is the empty message; the next read also has nothing to give but returns
  // FALSE with ERROR_NO_DATA. A polling reader must look at the result, not the length.
  EXPECT_EQ(read, 0u);
  EXPECT_FALSE(ReadFile(server, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));

  // The client end can be switched to no-wait too, and back.
  DWORD mode = PIPE_READMODE_MESSAGE | PIPE_NOWAIT;
  ASSERT_TRUE(SetNamedPipeHandleState(client, &mode, nullptr, nullptr));
  EXPECT_FALSE(ReadFile(client, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
  ASSERT_TRUE(Send(server, "answer"));
  // Leaving out PIPE_NOWAIT turns blocking back on. The answer is already queued, so the read
  // below returns without waiting.
  mode = PIPE_READMODE_MESSAGE;
  ASSERT_TRUE(SetNamedPipeHandleState(client, &mode, nullptr, nullptr));
  ASSERT_TRUE(ReadFile(client, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "answer");

  // A client that went is a broken pipe, not an empty one.
  CloseHandle(client);
  // The same read on an empty pipe gave ERROR_NO_DATA; the different error lets a poller stop
  // instead of trying for ever.
  EXPECT_FALSE(ReadFile(server, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  CloseHandle(server);
}

}  // namespace
