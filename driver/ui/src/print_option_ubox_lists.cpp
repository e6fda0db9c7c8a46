// The user-box prompt's stored lists: the printer's box list (read, own
// boxes counted, a box created at print time recorded) and the per-user
// hand-over lists the rendering core takes at the start of the document.
//
// Read-append-write of a stored list runs in one store transaction, so that
// a box or code handed over by another process at the same time is not
// lost.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/transaction.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "ui/print_option_ubox_dlg.h"

#include "job_queue_lists.h"

namespace zv::ui {

namespace {

constexpr DWORD kMaxRecordedBoxes = 1000;

}  // namespace

// ---- The printer's box list ------------------------------------------------------

void PrintOptionUBoxDlg::ClearBoxList() {
  FreeUserBoxList(&m_pBoxHead);
  m_pBoxCursor = nullptr;
  m_dwBoxCount = 0;
}

bool PrintOptionUBoxDlg::AppendBoxRecord(const UserBoxRecord& record) {
  if (!AppendUserBox(&record, &m_pBoxHead)) return false;
  UserBoxNode* p = m_pBoxHead;
  while (p->pNext) p = p->pNext;
  m_pBoxCursor = p;
  ++m_dwBoxCount;
  return true;
}

bool PrintOptionUBoxDlg::LoadBoxList() {
  if (!m_pPrinterData) return false;
  UserBoxNode* pHead = nullptr;
  DWORD dwCount = 0;
  if (!ReadUserBoxCount(m_pPrinterData, &dwCount)) return false;
  const bool bRead = LoadUserBoxList(m_pPrinterData, &pHead);
  // A count read empties the list, also when no record could be read.
  ClearBoxList();
  m_pBoxHead = pHead;
  for (const UserBoxNode* p = m_pBoxHead; p; p = p->pNext) {
    ++m_dwBoxCount;
    m_pBoxCursor = const_cast<UserBoxNode*>(p);
  }
  return bRead && m_pBoxHead;
}

void PrintOptionUBoxDlg::CountOwnBoxes() {
  m_dwOwnBoxes = 0;
  m_bBoxListLoaded = LoadBoxList();
  if (!m_bBoxListLoaded) return;
  const std::u16string user = CurrentUserName();
  m_dwOwnBoxes = CountUserBoxesOfUser(m_pPrinterData, user.c_str(), m_pBoxHead);
}

// ---- Hand-over of the chosen box ---------------------------------------------------

void PrintOptionUBoxDlg::OnDestroy() {
  if (m_dwResult != 1 || !m_pMain || !m_pPrinterData) return;
  const WORD wMode = UserBoxMode();
  const bool bFromFields = wMode == 0 || (wMode == 3 && m_dwOwnBoxes <= 1);
  if (!bFromFields) {
    std::u16string number;
    if (!SelectedBox(&number)) return;
  }
  const WORD wBoxId = static_cast<WORD>(std::stoul("0" + std::string(m_boxNumber.begin(), m_boxNumber.end())) & 0xFFFF);
  std::vector<char> converted(0x4001, 0);
  m_pPrinterData->CopyStringToMultiByte(converted.data(), m_boxPassword.c_str(), false);
  char szPassword[17] = {};
  std::memcpy(szPassword, converted.data(), strnlen(converted.data(), 16));
  WipeSecret(converted.data(), converted.size());

  {
    zv::state::StoreTransaction transaction;
    DeleteListWhenQueueEmpty(m_pPrinterData, CUserBoxList::kValueName, CUserBoxList::kLengthValueName);
    m_pPrinterData->LoadUserBoxList(&m_UserBoxList);
    if (bFromFields)
      DebugPrint("PrintOptionUBoxDlg::OnDestroy 1 - m_UserBoxList.GetLength before = %d\n", m_UserBoxList.GetCount());
    if (bFromFields) DebugPrint("PrintOptionUBoxDlg::OnDestroy 1 - wBoxID = %d\n", static_cast<int>(wBoxId));
    m_UserBoxList.AddTail(wBoxId, szPassword, 0);
    m_pPrinterData->SaveUserBoxList(&m_UserBoxList);
    const LONG lCommit = transaction.Commit();
    if (lCommit != ERROR_SUCCESS)
      DebugPrint("PrintOptionUBoxDlg::OnDestroy(): the hand-over could not be stored (%ld)\n", static_cast<long>(lCommit));
  }
  WipeSecret(szPassword, sizeof szPassword);
  if (bFromFields) {
    DebugPrint("PrintOptionUBoxDlg::OnDestroy 1 - SaveUserBoxListToReg\n");
    DebugPrint("PrintOptionUBoxDlg::OnDestroy 1 - m_UserBoxList.GetLength after = %d\n", m_UserBoxList.GetCount());
  } else {
    DebugPrint("PrintOptionUBoxDlg::OnDestroy 2 - SaveUserBoxListToReg\n");
  }
  if (wMode == 3 && m_dwOwnBoxes == 0 && m_dwBoxCount < kMaxRecordedBoxes) RecordNewBox();
}

// ---- Recording a new box -----------------------------------------------------------------

void PrintOptionUBoxDlg::RecordNewBox() {
  if (m_boxNumber.empty()) return;
  const std::u16string user = CurrentUserName();

  // The list is read again inside the transaction: a box another user
  // recorded since the dialog opened is kept.
  zv::state::StoreTransaction transaction;
  DWORD dwStored = 0;
  if (!ReadUserBoxCount(m_pPrinterData, &dwStored) || dwStored == 0) return;
  LoadBoxList();
  if (m_dwBoxCount >= kMaxRecordedBoxes) return;

  UserBoxRecord record{};
  record.bShared = m_bSharedChecked ? 1 : 0;
  if (record.bShared) {
    record.bPasswordCheck = m_bRequirePassword ? 1 : 0;
    const std::string password = Narrow(m_boxPassword);
    if (!WriteUserBoxPassword(&record, password.substr(0, 16).c_str()))
      DebugPrint("PrintOptionUBoxDlg::OnDestroy(): the box password could not be stored\n");
    std::string wipe = password;
    WipeSecret(wipe.data(), wipe.size());
  }
  // The number as its integer value, padded to 4 digits.
  std::string digits = std::to_string(std::stoul("0" + std::string(m_boxNumber.begin(), m_boxNumber.end())));
  if (digits.size() < 4) digits = std::string(4 - digits.size(), '0') + digits;
  m_boxNumber = std::u16string(digits.begin(), digits.end());
  std::memcpy(record.szBoxNumber, digits.data(), std::min<size_t>(digits.size(), 4));
  const std::u16string name = m_boxName.substr(0, 64);
  std::memcpy(record.szBoxName, name.data(), name.size() * sizeof(char16_t));
  const std::u16string owner = user.substr(0, 128);
  std::memcpy(record.szBoxUserName, owner.data(), owner.size() * sizeof(char16_t));
  record.bCreatedAtPrint = 1;
  if (!AppendBoxRecord(record)) return;
  WipeSecret(record.szBoxPassword, sizeof record.szBoxPassword);

  const DWORD dwCount = m_dwBoxCount;
  if (!m_pPrinterData->SetPrinterRegData("JtUBOXCount", REG_DWORD, &dwCount, sizeof dwCount)) return;
  auto image = [&](DWORD first, DWORD count) {
    std::vector<BYTE> bytes(static_cast<size_t>(count) * sizeof(UserBoxRecord), 0);
    DWORD i = 0;
    for (const UserBoxNode* p = m_pBoxHead; p && i < first + count; p = p->pNext, ++i) {
      if (i < first) continue;
      UserBoxRecord copy{};
      CopyUserBoxRecord(&copy, &p->entry);
      std::memcpy(&bytes[static_cast<size_t>(i - first) * sizeof(UserBoxRecord)], &copy, sizeof copy);
    }
    return bytes;
  };
  std::vector<BYTE> whole = image(0, dwCount);
  if (!m_pPrinterData->SetPrinterRegData("JtUBOXData", REG_BINARY, whole.data(), static_cast<DWORD>(whole.size()))) {
    const DWORD dwFirst = dwCount / 2;
    std::vector<BYTE> first = image(0, dwFirst), rest = image(dwFirst, dwCount - dwFirst);
    if (!m_pPrinterData->SetPrinterRegData("JtUBOXData", REG_BINARY, first.data(), static_cast<DWORD>(first.size())) ||
        !m_pPrinterData->SetPrinterRegData("JtUBOXData2", REG_BINARY, rest.data(), static_cast<DWORD>(rest.size())))
      DebugPrint("PrintOptionUBoxDlg::OnDestroy(): the user-box list could not be stored\n");
  }
  const LONG lCommit = transaction.Commit();
  if (lCommit != ERROR_SUCCESS)
    DebugPrint("PrintOptionUBoxDlg::OnDestroy(): the new box could not be recorded (%ld)\n", static_cast<long>(lCommit));
}

// ---- Hand-over of a code ------------------------------------------------------------------

void PrintOptionUBoxDlg::OnDestroyCode(bool bPrivatePrint) {
  if (m_dwResult != 1 || !m_pMain || !m_pPrinterData) return;
  const std::string& code = bPrivatePrint ? (m_bLongCodes ? m_longCode : m_shortCode)
                                          : (m_bLongCodes ? m_storageLong : m_storageShort);
  CJobCodeList& list = bPrivatePrint ? static_cast<CJobCodeList&>(m_PrivatePrintList)
                                     : static_cast<CJobCodeList&>(m_JobStorageList);
  const char* pszValue = bPrivatePrint ? CPrivatePrintList::kValueName : CJobStorageList::kValueName;
  const char* pszLength = bPrivatePrint ? CPrivatePrintList::kLengthValueName : CJobStorageList::kLengthValueName;

  zv::state::StoreTransaction transaction;
  DeleteListWhenQueueEmpty(m_pPrinterData, pszValue, pszLength);
  if (bPrivatePrint)
    m_pPrinterData->LoadPrivatePrintList(&m_PrivatePrintList);
  else
    m_pPrinterData->LoadJobStorageList(&m_JobStorageList);
  if (m_bLongCodes)
    list.AddTailName(code.c_str(), 1);
  else
    list.AddTail(code.c_str(), 1);
  if (bPrivatePrint)
    m_pPrinterData->SavePrivatePrintList(&m_PrivatePrintList);
  else
    m_pPrinterData->SaveJobStorageList(&m_JobStorageList);
  const LONG lCommit = transaction.Commit();
  if (lCommit != ERROR_SUCCESS)
    DebugPrint("PrintOptionUBoxDlg::OnDestroy(): the code could not be handed over (%ld)\n", static_cast<long>(lCommit));
}

}  // namespace zv::ui
