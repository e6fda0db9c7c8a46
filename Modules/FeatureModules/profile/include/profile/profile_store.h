// CProfilLinkFromToReg: a printer's profile list in memory and its store,
// "ZvProfileCount" and "ZvProfileData" in the printer's data or, for a
// client of a shared printer that keeps its profiles per user (pdMain
// +4635), in the per-user store.
//
// The stored table is outside input: a count larger than the records held
// reads only whole records that are there, names and descriptions are taken
// terminated, and a count above the list's room reads no more than 26.
// The list and its count are written in one store transaction, the records
// first and the count last: a failed write stores neither.
#pragma once

#include "framework/profile_api.h"
#include "platform/types.h"

struct PDMAIN;

class CProfilLinkFromToReg : public CApiProfilLinkFromToReg {
 public:
  CProfilLinkFromToReg();
  CProfilLinkFromToReg(LPVOID pdMain, DEVMODEW* pDevMode, CApiPrinterData* pPrinterData, CApiCtrlSetCollection* pOwner,
                       INT nPageFlag);
  ~CProfilLinkFromToReg() override;

  INT GetProfileCount() override;
  bool LoadProfiles() override;
  bool SaveProfiles() override;
  CApiProfilLinkFromToReg* Init(LPVOID pdMain, DEVMODEW* pDevMode, CApiPrinterData* pPrinterData,
                                CApiCtrlSetCollection* pOwner, INT nPageFlag) override;
  ProfileListNode* GetListHead() override;
  ProfileListNode* FindProfile(LPCSTR pszName) override;
  ProfileListNode* AddProfile(const ProfileTableRecord* pRecord, INT nStoreKind) override;
  CApiProfilLinkFromToReg* SetRemoved(bool bRemoved) override;
  CApiProfilLinkFromToReg* SetAdded(bool bAdded) override;
  INT MoveProfile(LPCSTR pszName, LPCSTR pszAfter) override;

  // 1 removed, 0 not found; clears the added mark.
  INT RemoveProfile(LPCSTR pszName);
  // 0-based position in the list, or -1.
  INT GetProfileIndex(LPCSTR pszName);
  // The smallest registration number from 1 up that no profile uses.
  INT GetAvailableRegNum();
  ProfileListNode* FindUnregisteredProfile();
  // The further profiles one import adds: 0 below 2, else n - 1.
  void SetPendingCount(INT n) { m_nPending = n < 2 ? 0 : n - 1; }
  INT DecrementPendingCount() { return --m_nPending; }
  bool IsAdded() const { return m_bAdded; }
  bool SetServerStore(bool bServer) { return m_bServerStore = bServer; }
  bool IsServerStore() const { return m_bServerStore; }
  void SetEditMark(bool bEdit) { m_bEdit = bEdit; }
  bool GetEditMark() const { return m_bEdit; }
  // Whether reads and writes go to the per-user store.
  bool UsesUserStore();
  // The number of profiles in the list (the head not counted).
  INT CountNodes() const;

 private:
  void FreeList();
  bool EnsureHead();
  bool ReadValue(LPCSTR pszName, LPVOID pData, DWORD* pcb, bool bUser);
  bool WriteValue(LPCSTR pszName, DWORD dwType, LPCVOID pData, DWORD cb, bool bUser);
  bool ProfilesPerUser() const;

  CApiCtrlSetCollection* m_pOwner = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  INT m_nCount = 0;
  ProfileListNode* m_pHead = nullptr;
  PDMAIN* m_pdMain = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  bool m_bServerStore = false;
  bool m_bAdded = true;
  INT m_nPending = 0;
  bool m_bRemoved = false;
  bool m_bEdit = false;
};

// The records of a stored "ZvProfileData" value of cb bytes whose count is
// dwCount: whole records only, at most kMaxProfiles; each name and
// description terminated. Returns the number of records put into pOut.
DWORD ParseProfileTable(const BYTE* pData, DWORD cb, DWORD dwCount, ProfileTableRecord (&out)[kMaxProfiles]);
