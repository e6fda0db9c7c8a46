// Arbitrary bytes as a record received on a slot: parsing, the length, the
// device-status classification, the echo scan and the open checks must stay
// inside the received bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "mail_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kAccessPointRecordMax) size = kAccessPointRecordMax;
  CMailMessage msg(kAccessPointRecordMax);
  if (size) std::memcpy(msg.Buffer(), data, size);
  msg.Parse(static_cast<DWORD>(size), false);
  if (msg.IsShutdownRequest()) std::abort();
  if (msg.GetLength() > size) std::abort();
  if (msg.PayloadLength() && msg.Payload() + msg.PayloadLength() > msg.Buffer() + size) std::abort();
  (void)msg.GetDeviceStatusRequest();
  (void)msg.ScanEcho();
  DWORD tick;
  (void)msg.GetLifeTick(&tick);
  if (msg.OpenValid()) {
    const BYTE* end = msg.Buffer() + size;
    if (reinterpret_cast<const BYTE*>(msg.PrinterName()) + msg.PrinterNameBytes() > end) std::abort();
    (void)IsAcceptableReplySlotName(msg.ReplySlot(), msg.ReplySlotBytes());
  }
  CMailMessage copy(msg);
  if (copy.GetLength() != msg.GetLength()) std::abort();
  // The same bytes read as a posting host record by the echo scanner.
  if (size >= 4) {
    CMailMessage host(static_cast<DWORD>(size + 12));
    const DWORD header[3] = {typePostHost, 0, static_cast<DWORD>(size)};
    std::memcpy(host.Buffer(), header, 12);
    std::memcpy(host.Buffer() + 12, data, size);
    host.Parse(static_cast<DWORD>(size + 12));
    (void)host.ScanEcho();
  }
  return 0;
}
