// The print-policy module of the tests. Its GetClass export makes an object
// that forwards every operation to the module's one scripted stand-in, so a
// test scripts the answers and reads the calls through
// ZvPolicyStandInState, however often the driver loads, uses, destroys and
// unloads the module while the test keeps it loaded.
#include <string>

#include "../policy_mgr_stand_in.h"
#include "platform/loader.h"

namespace {

pdtest::PolicyStandInModuleState& State() {
  static pdtest::PolicyStandInModuleState state;
  return state;
}

class CForwardingPolicy : public CApiPolicyMgr {
 public:
  CForwardingPolicy() { ++State().objectsMade; }
  ~CForwardingPolicy() override { ++State().objectsDestroyed; }
  CForwardingPolicy(const CForwardingPolicy&) = delete;
  CForwardingPolicy& operator=(const CForwardingPolicy&) = delete;

  BYTE GetString(DWORD dwId, LPWSTR pBuffer, LPDWORD pcbSize) override {
    return State().policy.GetString(dwId, pBuffer, pcbSize);
  }
  void SetValue(DWORD dwId, LPCVOID pValue) override { State().policy.SetValue(dwId, pValue); }
  BYTE Login(HWND hOwner, LPCWSTR pszServer, LPCWSTR pszPort, LPCWSTR pszUserId, LPCWSTR pszPassword,
             LPCWSTR pszRegistryPath, BYTE bAutoDetect, LPCWSTR pszHelpFile, BYTE bOffline) override {
    return State().policy.Login(hOwner, pszServer, pszPort, pszUserId, pszPassword, pszRegistryPath, bAutoDetect,
                                pszHelpFile, bOffline);
  }
  void GetValue(DWORD dwId, void* pValue, DWORD dwReserved) override {
    State().policy.GetValue(dwId, pValue, dwReserved);
  }
  void Close() override { State().policy.Close(); }
  void Attach(HWND hPage, const POINT* pOrigin) override { State().policy.Attach(hPage, pOrigin); }
  void AttachAt(HWND hDlg, const POINT* pOrigin) override { State().policy.AttachAt(hDlg, pOrigin); }
  void SetReadOnly(BYTE bReadOnly) override { State().policy.SetReadOnly(bReadOnly); }
  BYTE Validate(const PolicyLoginLimits* pLimits) override { return State().policy.Validate(pLimits); }
  void Commit() override { State().policy.Commit(); }
  BYTE LoginServer(HWND hOwner, LPCWSTR pszServer, LPCWSTR pszPort, LPCWSTR pszRegistryPath, BYTE bAutoDetect,
                   LPCWSTR pszHelpFile, BYTE bOffline) override {
    return State().policy.LoginServer(hOwner, pszServer, pszPort, pszRegistryPath, bAutoDetect, pszHelpFile,
                                      bOffline);
  }
};

}  // namespace

ZV_EXPORT CApiPolicyMgr* GetClass(LPCWSTR pszModuleName) {
  State().classArgument = pszModuleName ? std::u16string(pszModuleName) : std::u16string();
  return new CForwardingPolicy();
}

ZV_EXPORT pdtest::PolicyStandInModuleState* ZvPolicyStandInState() { return &State(); }
