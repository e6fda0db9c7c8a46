// The listener's record reader on arbitrary messages: a record is taken
// only at its exact size, and its report never reads past a field.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/popup_record.h"
#include "popup_listener/listener.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zv::popup_listener::Served served;
  served.cbMessage = size;
  if (auto popup = zv::popup::ReadRecord(data, size)) {
    if (size != sizeof(PopupMailslotRecord)) __builtin_trap();
    if (popup->caption.size() > 260 || popup->text.size() > 300 || popup->replyPath.size() > 260) __builtin_trap();
    served.bRecord = true;
    served.popup = *popup;
    (void)zv::popup::IsLocalMailslotPath(popup->replyPath);
  }
  (void)zv::popup_listener::Describe(served);
  // A short message is also tried at the record size, padded with zeros.
  if (size < sizeof(PopupMailslotRecord)) {
    unsigned char record[sizeof(PopupMailslotRecord)] = {};
    if (size) std::memcpy(record, data, size);
    (void)zv::popup::ReadRecord(record, sizeof record);
  }
  return 0;
}
