// A stand-in for the print-management product's policy object: it answers
// the text and number items a test gives it, honours the caller's buffer
// size as the real object does, and records what it was asked.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/policy_mgr_api.h"

namespace pdtest {

class CPolicyMgrStandIn : public CApiPolicyMgr {
 public:
  std::map<DWORD, std::u16string> texts;
  std::map<DWORD, DWORD> numbers;
  std::vector<DWORD> askedTexts;

  BYTE GetString(DWORD dwId, LPWSTR pBuffer, LPDWORD pcbSize) override {
    askedTexts.push_back(dwId);
    if (!pBuffer || !pcbSize || *pcbSize < sizeof(char16_t)) return 0;
    auto it = texts.find(dwId);
    const std::u16string text = it == texts.end() ? std::u16string() : it->second;
    // At most what fits with the terminator.
    const size_t cchMax = *pcbSize / sizeof(char16_t) - 1;
    const size_t cch = text.size() < cchMax ? text.size() : cchMax;
    std::memcpy(pBuffer, text.data(), cch * sizeof(char16_t));
    pBuffer[cch] = u'\0';
    *pcbSize = static_cast<DWORD>((cch + 1) * sizeof(char16_t));
    return 1;
  }
  void SetValue(DWORD, LPCVOID) override {}
  BYTE Login(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, BYTE, LPCWSTR, BYTE) override { return 1; }
  void GetValue(DWORD dwId, void* pValue, DWORD) override {
    auto it = numbers.find(dwId);
    const DWORD dwValue = it == numbers.end() ? 0 : it->second;
    std::memcpy(pValue, &dwValue, sizeof(dwValue));
  }
  void Close() override {}
  BYTE LoginServer(HWND, LPCWSTR, LPCWSTR, LPCWSTR, BYTE, LPCWSTR, BYTE) override { return 1; }
};

}  // namespace pdtest
