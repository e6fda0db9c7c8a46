// Outside tools: the mail server, utility sessions and their access points.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "mail_message.h"
#include "monitor.h"

class CUtilitySession;

enum : DWORD { JUNCTION_IDLE = 0, JUNCTION_PASSING = 1, JUNCTION_OWNER = 2, JUNCTION_CLOSED = 3 };

inline constexpr char16_t kSlotFolder[] = u"\\\\.\\mailslot\\morvade\\quel\\";
inline constexpr char16_t kServerSlot[] = u"\\\\.\\mailslot\\morvade\\quel\\langmonitor\\rx";
// Test point reached while a session starts its document, holding its port
// lock.
inline constexpr char kSessionStartingDocument[] = "vqpjl-session-starting-document";
// Test point reached by the polling thread before each read from the
// session's port.
inline constexpr char kSessionReadingPort[] = "vqpjl-session-reading-port";
// Test point reached by ClosePrinter before it waits for the polling thread
// to let the session's port go.
inline constexpr char kSessionWaitingForPortUse[] = "vqpjl-session-waiting-for-port-use";
inline constexpr char16_t kAccessPointSlotPrefix[] = u"\\\\.\\mailslot\\morvade\\quel\\langmonitor\\";

class CAccessPoint {
 public:
  explicit CAccessPoint(CUtilitySession* session);  // primary
  explicit CAccessPoint(CAccessPoint* last);        // secondary, appended after `last`
  virtual ~CAccessPoint();
  CAccessPoint(const CAccessPoint&) = delete;
  CAccessPoint& operator=(const CAccessPoint&) = delete;

  DWORD CreateSlot();
  DWORD Connect(const WCHAR* clientSlot, uid_t clientUid);
  DWORD StartListener(DWORD hold);
  DWORD Advertise();
  int Listen();
  int Dispatch(CMailMessage* request);
  int PassToSession(CMailMessage* request);
  int Deliver(CMailMessage* record);
  int WriteToClient(CMailMessage* record);
  int Stop();
  int StartSelfKiller();
  void StopChain();
  CAccessPoint* Unlink();
  CAccessPoint* FindLast();
  CAccessPoint* FindByJunctionState(DWORD state);
  DWORD WaitForSession(DWORD ms);
  DWORD AnyDeviceStatusOn();
  void SetAliveTick(DWORD tick);
  DWORD IsLineOk();
  CUtilitySession* Session() const { return m_pOwner; }

  static DWORD ThreadProc(LPVOID self);
  static DWORD AdvertiseThreadProc(LPVOID self);
  static DWORD SelfKillerProc(LPVOID self);
  // Advertises the access point again on a thread of its own (a session
  // leaving its suspension): Stop ends and waits for every such thread
  // before the access point may go. False when no thread could be started.
  bool StartAdvertiser();

  std::atomic<DWORD> m_dwLastTick;
  std::atomic<DWORD> m_bDeviceStatusOn{0};
  std::atomic<DWORD> m_dwAliveTick{0};
  std::atomic<DWORD> m_bHoldAdvertise{0};
  DWORD m_dwDispatchWait = 5000;
  HANDLE m_hJunction = nullptr;
  HANDLE m_hStopEvent = INVALID_HANDLE_VALUE;
  HANDLE m_hThread = nullptr;
  std::atomic<DWORD> m_dwJunctionState{JUNCTION_IDLE};
  std::atomic<HANDLE> m_hSlot{INVALID_HANDLE_VALUE};
  HANDLE m_hClient = INVALID_HANDLE_VALUE;
  std::u16string m_pszSlotName;
  std::u16string m_pszClientSlotName;
  CAccessPoint* m_pNext = nullptr;
  CUtilitySession* m_pSession = nullptr;
  CAccessPoint* m_pPrev = nullptr;
  DWORD m_dwId = 0;

 private:
  int PassOn(CMailMessage* request);
  CUtilitySession* m_pOwner;  // the session of the chain (for lifetime only)
  uid_t m_clientUid = 0;
  std::mutex m_advertiseLock;
  std::vector<HANDLE> m_advertisers;  // threads of StartAdvertiser, waited for by Stop
};

class CUtilitySession {
 public:
  CUtilitySession();
  virtual ~CUtilitySession();
  CUtilitySession(const CUtilitySession&) = delete;
  CUtilitySession& operator=(const CUtilitySession&) = delete;

  BOOL SetNames(const WCHAR* port, const WCHAR* printer, const WCHAR* reply);
  static DWORD GetPortReadTimeout(const WCHAR* monitorName);
  BOOL Start(uid_t clientUid);
  DWORD OpenPrinter();
  void ClosePrinter();
  BOOL StartDocument();
  BOOL EndDocument();
  BOOL WritePrinter(const BYTE* data, DWORD length, DWORD* written);
  DWORD WriteJob(const BYTE* data, DWORD length, DWORD* written);
  BOOL QueryLevel(DWORD* level);
  BOOL PauseForSpoolerJob();
  void EnterJobCriticalSection();
  void LeaveJobCriticalSection();
  DWORD Suspend();
  DWORD Resume(CUtilitySession* other);
  BOOL PostActivate(DWORD value);
  void SetNextTick(DWORD tick);
  int HandleRequest(CMailMessage* request);
  BOOL SendToClients(CMailMessage* record);
  void PostEndSession();
  DWORD WaitPortSettled();
  BOOL IsClosing();
  static BOOL Unlink(CUtilitySession** first, CUtilitySession* session);
  BOOL ReadPrinter(CMailMessage* record);

  static DWORD CloserThreadProc(LPVOID self);
  static DWORD PollingThreadProc(LPVOID self);
  static DWORD RetryThreadProc(LPVOID self);
  static DWORD EmergencyShutdown(LPVOID primary);
  // The registry thread: passes every new status of the monitor key
  // ("StatusChange" changed) to the clients, and mirrors the peer monitor's
  // status into the monitor key when its "Heartbeat" changes.
  static DWORD RegistryThreadProc(LPVOID self);
  // Writes the peer's status into the monitor key's "StatusRaw": the peer's
  // own "StatusRaw" of at most 256 bytes, else the 93-byte status line made
  // of its "PJL Status", "PJL Status Message" and "PJL Online State". 1 when
  // it wrote, 0 otherwise.
  static DWORD CopyPeerStatus(CUtilitySession* session, HKEY hPeer);
  // Sends the monitor key's "StatusRaw" to the clients as a typePostHost
  // record; 1 when there was a value.
  static DWORD PostStatusRaw(CUtilitySession* session);

  enum { eventPoll = 0, eventPause = 1, eventSuspend = 2, eventKiller = 3 };

  HANDLE m_hReadyEvent = INVALID_HANDLE_VALUE;
  DWORD m_dwFrequency = 5000;
  DWORD m_dwLevel = 0;
  std::atomic<HANDLE> m_hCloserThread{nullptr};
  // The closer thread once resumed: the destructor waits for it to end.
  std::atomic<HANDLE> m_hResumedCloser{nullptr};
  HANDLE m_hPollingThread = nullptr;
  HANDLE m_hRegistryThread = nullptr;
  HANDLE m_hPollingEvents[4] = {};
  std::atomic<IniPort*> m_pIniPort{nullptr};
  std::atomic<DWORD> m_bDocument{0};
  CRITICAL_SECTION m_csPort;
  CRITICAL_SECTION m_csJob;
  DOC_INFO_1W m_DocInfo{};
  std::u16string m_pszPortName;
  std::u16string m_pszPrinterName;
  std::u16string m_pszReplySlot;
  CUtilitySession* m_pNext = nullptr;
  CAccessPoint* m_pAccessPoint = nullptr;
  DWORD m_dwUnplugTimeout = 30000;
  std::atomic<DWORD> m_dwReadState{0};
  DWORD m_dwRetry = 1;
  std::string m_RetryBuffer;  // copy of the last block written
  DWORD m_dwReadTimeout = 500;
  std::atomic<DWORD> m_dwLineState{0};
  HANDLE m_hActivatedEvent = nullptr;
  std::atomic<DWORD> m_bRunning{0};
  std::atomic<DWORD> m_bSuspended{0};
  DWORD m_bLpt = 0;
  std::atomic<DWORD> m_bPaused{0};
  DWORD m_cbPnpId = 0;
  char m_szPnpId[1024] = {};
  std::atomic<DWORD> m_bLineOk{0};
  DWORD m_dwInitialPnP = 0;
  std::atomic<DWORD> m_dwNextTick{0};
  std::atomic<DWORD> m_bNextTickPassed{0};

  // Lifetime: counted references of the port side, access points alive,
  // and the lock that serialises walks and changes of the access-point chain.
  std::atomic<int> m_refs{0};
  std::atomic<int> m_accessPoints{0};
  std::recursive_mutex m_chainLock;
  // Serialises closing the printer: the closer thread and the port's own
  // close may both close it, and the port may be deleted right after the
  // second close returns, so neither may still be using it then.
  std::recursive_mutex m_closeLock;
  std::atomic<DWORD> m_bDestroying{0};
  // Taken by ResumeCloser and by the destructor to set m_bDestroying: a
  // closer is resumed (and kept for the destructor to wait for) only while
  // the destructor has not yet begun, so none is resumed behind its back.
  std::mutex m_closerLock;

  // The polling thread uses the port only between TakePortUse and
  // GivePortUseBack (never one inside another). LetPortGo, called by
  // ClosePrinter, waits until the use under way has ended, then forgets the
  // port; a use that would begin meanwhile waits until the port is
  // forgotten and then sees none. So the port may be freed once ClosePrinter has returned,
  // whether the polling thread has ended by then or not.
  void TakePortUse();
  void GivePortUseBack();
  void LetPortGo();

 private:
  std::mutex m_portUseLock;
  std::condition_variable m_portUseChanged;
  int m_portUses = 0;
  std::atomic<bool> m_bLettingPortGo{false};  // while LetPortGo waits

  void StopSession();
  bool PollingPass(CMailMessage* readRecord);  // true: the thread ends
  void Notice(DWORD status);
  void EchoFraming(CMailMessage* record, bool* statusSeen);
  void StartRetry(CMailMessage* record);
  void ResumeCloser();
  // Copies a non-empty DeviceIdCache into m_szPnpId.
  bool CopyDeviceIdCache();
};

class CMailServer {
 public:
  std::atomic<HANDLE> m_hServerSlot{INVALID_HANDLE_VALUE};  // closed by the server thread alone, as it ends
  std::atomic<bool> m_bStopping{false};                     // set by Shutdown; the server stops listening
  HANDLE m_hKillerEvent = nullptr;
  CUtilitySession* m_pSessionList = nullptr;
  CMailMessage* m_pKeptOpen = nullptr;
  std::vector<CUtilitySession*> m_orphans;

  void ReapOrphans();

  void Run();
  bool Listen(CMailMessage* msg, bool* fromSelf, uid_t* uid);
  void Dispatch(CMailMessage* msg, bool fromSelf, uid_t uid);
  void HandleOpen(CMailMessage* msg, uid_t uid);
  void HandleActivate(CMailMessage* msg);
  void HandleEndSession(CMailMessage* msg);
  void Shutdown();
  void Release();
  static void PostToMyself(CMailMessage* msg);
  CUtilitySession* FindSessionByHandle(uint64_t handle);
};

// The session list lock: held for every walk or change of the server's
// session list and for taking a session reference.
std::recursive_mutex& SessionListLock();
extern std::atomic<CMailServer*> g_pMailServer;
extern HANDLE g_hJobSession;
// Writes a record to a slot by name; false when it cannot be opened.
bool PostToSlot(const std::u16string& slot, const void* bytes, DWORD size);
