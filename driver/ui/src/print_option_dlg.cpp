// The job-time print-option dialog (see print_option_dlg.h).
#include "ui/print_option_dlg.h"

#include "framework/user_id_list.h"

struct PrintOptionDlgBase::Row {};

PrintOptionDlgBase::PrintOptionDlgBase(Twin twin) : m_twin(twin), m_pUserIds(std::make_unique<CUserIDList>()) {}

PrintOptionDlgBase::~PrintOptionDlgBase() = default;

INT PrintOptionDlgBase::Run(HWND, HINSTANCE, CPrinterData*) { return 2; }

bool PrintOptionDlgBase::LoadManageList(CPrinterData*) { return false; }

bool PrintOptionDlgBase::SaveManageList(CPrinterData*, HANDLE) { return false; }

const ManageCodeEntry* PrintOptionDlgBase::FindManageEntryByUser(LPCWSTR) const { return nullptr; }

PrintOptionDlg2::PrintOptionDlg2() : PrintOptionDlgBase(Twin::kDlg2) {}
PrintOptionDlg2::~PrintOptionDlg2() = default;
INT_PTR PrintOptionDlg2::DialogProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

PrintOptionDlg::PrintOptionDlg() : PrintOptionDlgBase(Twin::kDlg1) {}
PrintOptionDlg::~PrintOptionDlg() = default;
INT_PTR PrintOptionDlg::DialogProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
