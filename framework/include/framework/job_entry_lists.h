// Per-user lists of the entries that the job-time dialogs remember.
#pragma once

class CJobAccountingIDList;
class CUserLoginList;
class CPrivatePrintList;
class CJobEmailList;
class CJobStorageList;
class CUserBoxList;
