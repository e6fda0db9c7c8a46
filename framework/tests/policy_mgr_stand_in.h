// A stand-in for the print-management product's policy object: it answers
// the text and number items a test gives it, honours the caller's buffer
// size as the real object does, takes scripted log-on answers, and records
// what it was asked and set.
//
// The same object serves tests that hold it directly and, through the
// stand-in policy module (policystandin/), drivers that load the module: the
// module's objects forward every call to one scripted stand-in.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/policy_mgr_api.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"

namespace pdtest {

class CPolicyMgrStandIn : public CApiPolicyMgr {
 public:
  // Scripted answers.
  std::map<DWORD, std::u16string> texts;  // GetString
  std::map<DWORD, DWORD> numbers;         // GetValue
  BYTE loginAnswer = 1;                   // Login
  BYTE serverLoginAnswer = 1;             // LoginServer
  // Passwords kept per policy key, as the product keeps them: when any is
  // given, text 19 is the one of the key last handed over with SetValue 8
  // (empty before that or for another key).
  std::map<std::u16string, std::u16string> passwordsByPath;
  // Values asked without a size (the administrator dialog's switches): one
  // byte, or four for the 32-bit ones.
  std::map<DWORD, BYTE> byteAnswers;
  std::map<DWORD, DWORD> dwordAnswers;
  BYTE validateAnswer = 1;                // Validate
  std::vector<DWORD> unansweredTexts;     // GetString answers 0 for these

  // What was asked, in order: "GetString 11", "SetValue 8", "Login",
  // "LoginServer", "GetValue 2", "Close".
  std::vector<std::string> calls;
  std::vector<DWORD> askedTexts;
  // SetValue: a wide text for items 2, 4, 6, 7 and 8, one byte for the
  // others; the window of the last Attach and the limits of the last
  // Validate.
  std::map<DWORD, std::u16string> setTexts;
  std::map<DWORD, BYTE> setBytes;
  HWND attachedTo = nullptr;
  PolicyLoginLimits validatedLimits{};
  // The dialog and origin of the last AttachAt (its panel: a framed static
  // of kPanelWidth x kPanelHeight pixels at the origin, 10 pixels in), the
  // limits handed over with SetValue 22, the 32-bit value 17, and
  // every SetReadOnly.
  static constexpr int kPanelWidth = 368, kPanelHeight = 84;
  HWND embeddedIn = nullptr;
  POINT embeddedAt{-1, -1};
  HWND panel = nullptr;
  PolicyLoginLimits setLimits{};
  std::map<DWORD, DWORD> setDwords;
  std::vector<BYTE> readOnly;
  // The arguments of the last log-on (password only for Login).
  std::u16string server, port, user, password, registryPath;
  BYTE autoDetect = 0;

  BYTE GetString(DWORD dwId, LPWSTR pBuffer, LPDWORD pcbSize) override {
    calls.push_back("GetString " + std::to_string(dwId));
    askedTexts.push_back(dwId);
    if (pBuffer && !pcbSize) {
      if (auto b = byteAnswers.find(dwId); b != byteAnswers.end()) {
        std::memcpy(pBuffer, &b->second, 1);
        return 1;
      }
      if (auto d = dwordAnswers.find(dwId); d != dwordAnswers.end()) {
        std::memcpy(pBuffer, &d->second, 4);
        return 1;
      }
      return 0;
    }
    if (!pBuffer || !pcbSize || *pcbSize < sizeof(char16_t)) return 0;
    for (DWORD d : unansweredTexts)
      if (d == dwId) return 0;
    auto it = texts.find(dwId);
    std::u16string text = it == texts.end() ? std::u16string() : it->second;
    if (dwId == kPolicyTextPassword && !passwordsByPath.empty()) {
      const auto path = setTexts.find(kPolicySetRegistryPath);
      const auto kept = path == setTexts.end() ? passwordsByPath.end() : passwordsByPath.find(path->second);
      text = kept == passwordsByPath.end() ? std::u16string() : kept->second;
    }
    // At most what fits with the terminator.
    const size_t cchMax = *pcbSize / sizeof(char16_t) - 1;
    const size_t cch = text.size() < cchMax ? text.size() : cchMax;
    std::memcpy(pBuffer, text.data(), cch * sizeof(char16_t));
    pBuffer[cch] = u'\0';
    *pcbSize = static_cast<DWORD>((cch + 1) * sizeof(char16_t));
    return 1;
  }
  void SetValue(DWORD dwId, LPCVOID pValue) override {
    calls.push_back("SetValue " + std::to_string(dwId));
    if (!pValue) return;
    if (dwId == 2 || dwId == 3 || (dwId >= 4 && dwId <= 10))
      setTexts[dwId] = static_cast<const char16_t*>(pValue);
    else
      setBytes[dwId] = *static_cast<const BYTE*>(pValue);
    if (dwId == 17) std::memcpy(&setDwords[dwId], pValue, sizeof(DWORD));
    if (dwId == 22) std::memcpy(&setLimits, pValue, sizeof(setLimits));
  }
  BYTE Login(HWND, LPCWSTR pszServer, LPCWSTR pszPort, LPCWSTR pszUserId, LPCWSTR pszPassword,
             LPCWSTR pszRegistryPath, BYTE bAutoDetect, LPCWSTR, BYTE) override {
    calls.push_back("Login");
    Remember(pszServer, pszPort, pszRegistryPath, bAutoDetect);
    user = Text(pszUserId);
    password = Text(pszPassword);
    return loginAnswer;
  }
  void GetValue(DWORD dwId, void* pValue, DWORD) override {
    calls.push_back("GetValue " + std::to_string(dwId));
    auto it = numbers.find(dwId);
    const DWORD dwValue = it == numbers.end() ? 0 : it->second;
    std::memcpy(pValue, &dwValue, sizeof(dwValue));
  }
  void Close() override { calls.push_back("Close"); }
  void Attach(HWND hPage, const POINT*) override {
    calls.push_back("Attach");
    attachedTo = hPage;
  }
  void AttachAt(HWND hDlg, const POINT* pOrigin) override {
    calls.push_back("AttachAt");
    embeddedIn = hDlg;
    embeddedAt = pOrigin ? *pOrigin : POINT{-1, -1};
    if (hDlg && pOrigin)
      panel = CreateWindowExW(0, u"Static", u"Print management account", WS_CHILD | WS_VISIBLE | WS_BORDER | SS_CENTER,
                              pOrigin->x + 10, pOrigin->y, kPanelWidth, kPanelHeight, hDlg, nullptr, nullptr, nullptr);
  }
  void SetReadOnly(BYTE bReadOnly) override {
    calls.push_back("SetReadOnly " + std::to_string(bReadOnly));
    readOnly.push_back(bReadOnly);
  }
  BYTE Validate(const PolicyLoginLimits* pLimits) override {
    calls.push_back("Validate");
    if (pLimits) validatedLimits = *pLimits;
    return validateAnswer;
  }
  void Commit() override { calls.push_back("Commit"); }
  BYTE LoginServer(HWND, LPCWSTR pszServer, LPCWSTR pszPort, LPCWSTR pszRegistryPath, BYTE bAutoDetect, LPCWSTR,
                   BYTE) override {
    calls.push_back("LoginServer");
    Remember(pszServer, pszPort, pszRegistryPath, bAutoDetect);
    return serverLoginAnswer;
  }

  // Whether a call of that text was made.
  bool Called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }

 private:
  static std::u16string Text(LPCWSTR p) { return p ? std::u16string(p) : std::u16string(); }
  void Remember(LPCWSTR pszServer, LPCWSTR pszPort, LPCWSTR pszRegistryPath, BYTE bAutoDetect) {
    server = Text(pszServer);
    port = Text(pszPort);
    registryPath = Text(pszRegistryPath);
    autoDetect = bAutoDetect;
  }
};

// The stand-in policy module's state: the scripted object its objects
// forward to, the file name its GetClass export was given and how many
// objects it made and how many were destroyed.
struct PolicyStandInModuleState {
  CPolicyMgrStandIn policy;
  std::u16string classArgument;
  int objectsMade = 0;
  int objectsDestroyed = 0;
};

// The module's export that hands out its state (tests only).
inline constexpr char kPolicyStandInStateExport[] = "ZvPolicyStandInState";
using PFN_POLICY_STAND_IN_STATE = PolicyStandInModuleState* (*)();

}  // namespace pdtest
