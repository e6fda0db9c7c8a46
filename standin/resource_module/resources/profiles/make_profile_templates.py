#!/usr/bin/env python3
"""Prints the stand-in's Profile page templates (11124, 11904, 11906 to
11912) and the add/edit profile dialog templates (11147, 11148): one layout,
the font and the reading order of each language group. The output is the
block of VQRc60_ENU.zrc between the "Profile page" markers."""

PAGES = [
    (11124, "the default page", "MS Sans Serif", 8, False),
    (11904, "western languages from Windows Vista on", "Segoe UI", 8, False),
    (11906, "Traditional Chinese before Windows 10", "PMingLiU", 9, False),
    (11907, "Simplified Chinese", "SimSun", 9, False),
    (11908, "Arabic, Hebrew and Persian, right to left", "Microsoft Sans Serif", 8, True),
    (11909, "Korean and Traditional Chinese from Windows 10 on", "Microsoft Sans Serif", 9, False),
    (11910, "Korean before Windows 10", "Gulim", 9, False),
    (11911, "Japanese", "MS UI Gothic", 9, False),
    (11912, "ANSI hosts and Windows NT 4", "MS Sans Serif", 8, False),
]

PAGE_CONTROLS = """\
  LTEXT "", 1010, 7, 7, 230, 8
  AUTORADIOBUTTON "Shared profiles", 1016, 7, 19, 100, 10, WS_GROUP | WS_TABSTOP
  AUTORADIOBUTTON "My profiles", 1017, 112, 19, 100, 10
  LTEXT "", 1061, 7, 33, 178, 8
  CONTROL "", 1149, "SysListView32", LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | WS_BORDER | WS_TABSTOP, 7, 43, 178, 116
  PUSHBUTTON "", 110, 189, 43, 70, 14, WS_TABSTOP
  PUSHBUTTON "", 106, 189, 60, 70, 14, WS_TABSTOP
  PUSHBUTTON "", 108, 189, 77, 70, 14, WS_TABSTOP
  PUSHBUTTON "", 113, 189, 94, 70, 14, WS_TABSTOP
  PUSHBUTTON "", 107, 189, 111, 70, 14, WS_TABSTOP
  PUSHBUTTON "", 109, 189, 128, 70, 14, WS_TABSTOP
  PUSHBUTTON "", 111, 189, 145, 70, 14, WS_TABSTOP
  PUSHBUTTON "", 5103, 263, 43, 60, 14, WS_TABSTOP
  CONTROL "", 1346, "Static", SS_LEFT | NOT WS_VISIBLE, 263, 66, 60, 62
  LTEXT "", 1057, 7, 165, 100, 8
  LTEXT "", 1037, 7, 175, 316, 18
  CONTROL "", 1074, "SysListView32", LVS_REPORT | LVS_NOSORTHEADER | WS_BORDER, 7, 196, 316, 42
  PUSHBUTTON "", 1895, 7, 243, 50, 14, NOT WS_VISIBLE
  DEFPUSHBUTTON "", 1, 212, 243, 54, 14, WS_TABSTOP
  PUSHBUTTON "", 2, 270, 243, 54, 14, WS_TABSTOP
"""

DIALOGS = [
    (11147, "left to right", False),
    (11148, "Arabic, Hebrew and Persian, right to left", True),
]

DIALOG_CONTROLS = """\
  LTEXT "", 1039, 7, 9, 50, 8
  EDITTEXT 1038, 60, 7, 193, 13, ES_AUTOHSCROLL | WS_TABSTOP
  LTEXT "", 1041, 7, 26, 50, 8
  EDITTEXT 1037, 60, 24, 193, 26, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP
  LTEXT "", 1040, 7, 56, 50, 8
  LISTBOX 1042, 60, 55, 193, 38, LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | LBS_NOTIFY | WS_HSCROLL | WS_BORDER | WS_TABSTOP
  LTEXT "", 1043, 7, 98, 50, 8
  COMBOBOX 181, 60, 96, 110, 120, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP
  LTEXT "", 1058, 176, 98, 70, 8, NOT WS_VISIBLE
  LTEXT "", 1059, 7, 129, 246, 8
  CONTROL "", 1074, "SysListView32", LVS_REPORT | LVS_NOSORTHEADER | WS_BORDER, 7, 140, 246, 82
  DEFPUSHBUTTON "", 1, 142, 229, 54, 14, WS_TABSTOP
  PUSHBUTTON "", 2, 199, 229, 54, 14, WS_TABSTOP
"""


LIST_DIALOGS = [
    (393, "left to right", False),
    (11194, "Arabic, Hebrew and Persian, right to left", True),
]

LIST_CONTROLS = """\
  LTEXT "", 1069, 7, 7, 376, 8
  CONTROL "", 1068, "SysListView32", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 19, 376, 120
  PUSHBUTTON "", 106, 7, 145, 60, 14, WS_TABSTOP
  PUSHBUTTON "", 108, 71, 145, 60, 14, WS_TABSTOP
  PUSHBUTTON "", 107, 135, 145, 60, 14, WS_TABSTOP
  CONTROL "", 5204, "Static", SS_LEFT | SS_NOTIFY | NOT WS_VISIBLE, 199, 145, 14, 14
  DEFPUSHBUTTON "", 1, 271, 145, 54, 14, WS_TABSTOP
  PUSHBUTTON "", 2, 329, 145, 54, 14, WS_TABSTOP
"""


EDIT_DIALOGS = [
    (394, "left to right", False),
    (11195, "Arabic, Hebrew and Persian, right to left", True),
]

EDIT_CONTROLS = """\
  LTEXT "", 5104, 7, 9, 70, 8
  EDITTEXT 1508, 80, 7, 173, 13, ES_AUTOHSCROLL | WS_TABSTOP
  AUTORADIOBUTTON "", 1518, 7, 27, 70, 10, WS_GROUP | WS_TABSTOP
  COMBOBOX 5251, 80, 25, 173, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
  CONTROL "", 1337, "Static", SS_LEFT | NOT WS_VISIBLE, 256, 25, 4, 12
  AUTORADIOBUTTON "", 5249, 7, 45, 70, 10
  LTEXT "", 5105, 7, 45, 1, 8, NOT WS_VISIBLE
  EDITTEXT 1061, 80, 43, 117, 13, ES_AUTOHSCROLL | WS_TABSTOP
  PUSHBUTTON "", 1016, 201, 43, 52, 14, WS_TABSTOP
  AUTOCHECKBOX "", 1338, 7, 61, 120, 10, NOT WS_VISIBLE
  LTEXT "", 5250, 7, 64, 246, 8
  CONTROL "", 1068, "SysListView32", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 75, 246, 70
  LTEXT "", 5252, 7, 150, 120, 8, NOT WS_VISIBLE
  DEFPUSHBUTTON "", 1, 142, 152, 54, 14, WS_TABSTOP
  PUSHBUTTON "", 2, 199, 152, 54, 14, WS_TABSTOP
"""


def main():
    out = ["# ---- Profile page: the Profile tab's page (also the modal dialog of the",
           "# profile export RunProfile) and the add/edit profile dialog",
           "# (profiles/make_profile_templates.py). The page's texts come from the",
           "# page (strings 1921, 3505, 1925, 1923, 919, 1926, 1927, 1949, 3503, 3518,",
           "# 3509, 915, 1999; caption 8524)."]
    for tid, what, face, size, rtl in PAGES:
        out.append(f"# {tid}: {what}.")
        out.append(f"DIALOGEX {tid} 0, 0, 330, 262")
        out.append("STYLE DS_SETFONT | DS_MODALFRAME | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU")
        if rtl:
            out.append("EXSTYLE WS_EX_LAYOUTRTL")
        out.append(f'CAPTION "Printing Profiles"')
        out.append(f'FONT {size}, "{face}", 400, 0, 1')
        out.append("BEGIN")
        out.extend(PAGE_CONTROLS.rstrip("\n").split("\n"))
        out.append("END")
    out.append("# The add/edit profile dialog: name, description, 45 icons, icon colour")
    out.append("# and the profile's settings (strings 1931, 1932, 1933, 1939, 1928, 915, 916).")
    for tid, what, rtl in DIALOGS:
        out.append(f"# {tid}: {what}.")
        out.append(f"DIALOGEX {tid} 0, 0, 260, 250")
        out.append("STYLE DS_SETFONT | DS_MODALFRAME | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU")
        out.append("EXSTYLE WS_EX_CONTEXTHELP" + (" | WS_EX_LAYOUTRTL" if rtl else ""))
        out.append('CAPTION "Profile"')
        out.append('FONT 8, "MS Sans Serif", 400, 0, 1')
        out.append("BEGIN")
        out.extend(DIALOG_CONTROLS.rstrip("\n").split("\n"))
        out.append("END")
    out.append("# The application-profile list: the bindings, Add, Edit, Delete (strings 3511,")
    out.append("# 1752, 1754, 956, 915, 916; caption 3510).")
    for tid, what, rtl in LIST_DIALOGS:
        out.append(f"# {tid}: {what}.")
        out.append(f"DIALOGEX {tid} 0, 0, 390, 166")
        out.append("STYLE DS_SETFONT | DS_MODALFRAME | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU")
        if rtl:
            out.append("EXSTYLE WS_EX_LAYOUTRTL")
        out.append('CAPTION "Applications"')
        out.append('FONT 8, "MS Sans Serif", 400, 0, 1')
        out.append("BEGIN")
        out.extend(LIST_CONTROLS.rstrip("\n").split("\n"))
        out.append("END")
    out.append("# The binding editor: name, program from the offered applications or a file,")
    out.append("# and the profile (strings 3512, 3529, 3513, 3527, 3519, 3528, 3530, 915, 916;")
    out.append("# caption 3522 or 3523).")
    for tid, what, rtl in EDIT_DIALOGS:
        out.append(f"# {tid}: {what}.")
        out.append(f"DIALOGEX {tid} 0, 0, 260, 173")
        out.append("STYLE DS_SETFONT | DS_MODALFRAME | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU")
        if rtl:
            out.append("EXSTYLE WS_EX_LAYOUTRTL")
        out.append('CAPTION "Application"')
        out.append('FONT 8, "MS Sans Serif", 400, 0, 1')
        out.append("BEGIN")
        out.extend(EDIT_CONTROLS.rstrip("\n").split("\n"))
        out.append("END")
    out.append("# The page's picture, drawn by the page into the place of control 1346")
    out.append("# (profiles/make_profile_pictures.py).")
    out.append("BITMAP 1066 profiles/page_1066.bmp")
    out.append("# The 45 profile icons of the page's rows and the add/edit dialog, 32 x 32")
    out.append("# (profiles/make_profile_pictures.py).")
    for k in range(45):
        out.append(f"RESOURCE PNGS {50813 + k} FILE profiles/icon_{k:02d}.png")
    out.append("# ---- end of the Profile page")
    print("\n".join(out))


if __name__ == "__main__":
    main()
