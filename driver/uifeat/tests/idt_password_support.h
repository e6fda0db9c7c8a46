// What the tests of the pages' lock buttons share: the setup locks the
// right ID-tracking password lifts, the stored form of a password, and the
// password dialog answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/password_cipher.h"
#include "layout/layout_tab.h"
#include "platform/msgbox.h"

namespace idttest {

constexpr DWORD kBit(int n) { return 1u << n; }
// The locks the unlock lifts whatever the page state (bit 7, black and white,
// only with a page state).
constexpr DWORD kLiftedLocks = kBit(14) | kBit(15) | kBit(16) | kBit(17) | kBit(18) | kBit(19) | kBit(20) | kBit(23);
constexpr DWORD kAllLocks = kLiftedLocks | kBit(7) | kBit(22) | kBit(0);

// The "IDTPassword" value that stores text.
inline std::vector<BYTE> StoredPassword(const char* text) {
  std::vector<BYTE> field(32, 0);
  Rc4State state{};
  EXPECT_EQ(EncryptStoredPassword(&state, field.data(), text, 32), 32);
  return field;
}

// The password dialog, answered by the test.
struct DialogAnswer {
  const char* typed = "";
  const char* confirmed = "";
  INT_PTR result = 0;
  int calls = 0;
};
inline DialogAnswer g_answer;

inline INT_PTR AnsweredDialog(HWND, PDMAIN*, CApiCtrlSetCollection*, layout::IdtPasswordEntry* pEntry) {
  ++g_answer.calls;
  std::strncpy(pEntry->szTyped, g_answer.typed, layout::IdtPasswordEntry::kChars - 1);
  std::strncpy(pEntry->szConfirmed, g_answer.confirmed, layout::IdtPasswordEntry::kChars - 1);
  return g_answer.result;
}

struct AnsweredDialogScope {
  explicit AnsweredDialogScope(const DialogAnswer& a) {
    g_answer = a;
    layout::SetIdtPasswordDialog(&AnsweredDialog);
    zv::msgbox::Clear();
  }
  ~AnsweredDialogScope() {
    layout::SetIdtPasswordDialog(nullptr);
    zv::msgbox::Clear();
  }
};

}  // namespace idttest
