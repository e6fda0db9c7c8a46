#!/usr/bin/env python3
"""Writes the security page's templates 2783 to 2790 into VQSP84RE.zrc
(everything after the marker line is replaced). The templates carry the
same controls; they differ in font, in height (2787) and, for the
right-to-left languages (2784), in a mirrored arrangement. Run from this
folder."""

MARKER = "# ---- The security page templates (make_page.py writes what follows)."
W = 386

# id, statement, text, x, y, w, h, extra
CONTROLS = [
    ("LTEXT", 1083, "Select security watermark:", 7, 7, 180, 8, ""),
    ("COMBOBOX", 1091, None, 7, 18, 180, 150, "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"),
    ("PUSHBUTTON", 1019, "&New", 83, 36, 50, 14, "WS_TABSTOP"),
    ("PUSHBUTTON", 1022, "&Delete", 137, 36, 50, 14, "WS_TABSTOP"),
    ("LINE", 1040, None, 7, 55, 180, 1, ""),
    ("LTEXT", 1063, "Lines of text:", 7, 60, 180, 8, ""),
    ("COMBOBOX", 1064, None, 7, 71, 72, 150, "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"),
    ("EDITTEXT", 2566, None, 83, 71, 104, 13, "ES_AUTOHSCROLL | WS_TABSTOP"),
    ("COMBOBOX", 1065, None, 7, 88, 72, 150, "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"),
    ("EDITTEXT", 2548, None, 83, 88, 104, 13, "ES_AUTOHSCROLL | WS_TABSTOP"),
    ("COMBOBOX", 1066, None, 7, 105, 72, 150, "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"),
    ("EDITTEXT", 2567, None, 83, 105, 104, 13, "ES_AUTOHSCROLL | WS_TABSTOP"),
    ("LTEXT", 1067, "Font:", 7, 125, 30, 8, ""),
    ("COMBOBOX", 1100, None, 40, 123, 92, 150, "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"),
    ("COMBOBOX", 1103, None, 136, 123, 51, 100, "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"),
    ("TOOLBAR", 5426, None, 40, 139, 34, 15, ""),
    ("PICTURE", 5425, None, 96, 140, 11, 10, ""),
    ("LTEXT", 1068, "Angle:", 110, 142, 30, 8, ""),
    ("EDITTEXT", 1392, None, 142, 140, 33, 13, "ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP"),
    ("UPDOWN", 1393, None, 175, 140, 11, 13, ""),
    ("AUTOCHECKBOX", 1069, "Document &guard", 7, 160, 180, 10, "WS_TABSTOP"),
    ("PICTURE", 5428, None, 7, 176, 11, 10, ""),
    ("LTEXT", 1071, "Patterns:", 22, 178, 50, 8, ""),
    ("COMBOBOX", 2539, None, 75, 176, 112, 150, "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"),
    ("LTEXT", 1075, "Color:", 22, 195, 50, 8, ""),
    ("COMBOBOX", 1073, None, 75, 193, 112, 100, "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"),
    ("PICTURE", 5429, None, 7, 210, 11, 10, ""),
    ("LTEXT", 1076, "Density:", 22, 212, 50, 8, ""),
    ("COMBOBOX", 1078, None, 75, 210, 112, 100, "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"),
    ("PICTURE", 5430, None, 7, 227, 11, 10, ""),
    ("LTEXT", 1077, "Contrast:", 22, 229, 50, 8, ""),
    ("COMBOBOX", 1087, None, 75, 227, 112, 150, "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"),
    ("PUSHBUTTON", 1079, "&Print Sample", 7, 250, 80, 14, "WS_TABSTOP"),
    ("AUTOCHECKBOX", 1001, "O&verprint", 95, 252, 92, 10, "WS_TABSTOP"),
    ("FRAME", 1020, None, 200, 7, 179, 112, ""),
    ("LTEXT", 1779, "Security watermark name:", 200, 125, 179, 8, ""),
    ("EDITTEXT", 1093, None, 200, 136, 125, 13, "ES_AUTOHSCROLL | WS_TABSTOP"),
    ("PUSHBUTTON", 1060, "&Save", 329, 135, 50, 14, "WS_TABSTOP"),
    ("LINE", 1041, None, 200, 155, 179, 1, ""),
    ("LTEXT", 1031, "Print onto:", 200, 161, 179, 8, ""),
    ("COMBOBOX", 1101, None, 200, 172, 179, 100, "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"),
    ("EDITTEXT", 1029, None, 200, 190, 179, 13, "ES_AUTOHSCROLL | WS_TABSTOP"),
    ("LTEXT", 1049, "List separated by commas. e.g. 1,3,5-8", 200, 206, 179, 16, ""),
    ("AUTOCHECKBOX", 1030, "Outside of front cove&r", 200, 225, 179, 10, "WS_TABSTOP"),
    ("LINE", 1044, None, 200, 241, 179, 1, ""),
    ("AUTOCHECKBOX", 1088, "Print as &footer", 200, 252, 110, 10, "WS_TABSTOP"),
    ("TOOLBAR", 5427, None, 320, 249, 52, 15, ""),
]

TEMPLATES = [
    (2783, "Microsoft Sans Serif", 8, 297, False, "older systems"),
    (2784, "MS Sans Serif", 8, 297, True, "Arabic, Farsi and Hebrew: mirrored"),
    (2785, "\u5b8b\u4f53", 9, 297, False, "Simplified Chinese"),
    (2786, "\u65b0\u7d30\u660e\u9ad4", 9, 297, False, "Traditional Chinese"),
    (2787, "\uff2d\uff33 \u30b4\u30b7\u30c3\u30af", 9, 305, False, "Japanese"),
    (2788, "\uad74\ub9bc", 9, 297, False, "Korean"),
    (2789, "Segoe UI", 8, 297, False, "Windows Vista and later"),
    (2790, "Microsoft Sans Serif", 8, 297, False, "Windows 2000 and later"),
]


def control(kind, cid, text, x, y, w, h, extra, mirrored):
    if mirrored:
        x = W - x - w
    t = '"%s"' % text if text is not None else '""'
    pos = "%d, %d, %d, %d" % (x, y, w, h)
    style = (" " + extra) if extra else ""
    right = " | SS_RIGHT" if mirrored else ""
    if kind == "LTEXT":
        return ("  RTEXT" if mirrored else "  LTEXT") + " %s, %d, %s" % (t, cid, pos)
    if kind == "COMBOBOX":
        return "  COMBOBOX %d, %s,%s" % (cid, pos, style)
    if kind == "EDITTEXT":
        return "  EDITTEXT %d, %s,%s" % (cid, pos, style)
    if kind == "PUSHBUTTON":
        return "  PUSHBUTTON %s, %d, %s,%s" % (t, cid, pos, style)
    if kind == "AUTOCHECKBOX":
        extra2 = extra + (" | BS_LEFTTEXT | BS_RIGHT" if mirrored else "")
        return "  AUTOCHECKBOX %s, %d, %s, %s" % (t, cid, pos, extra2)
    if kind == "LINE":
        return '  CONTROL "", %d, "Static", SS_ETCHEDHORZ, %s' % (cid, pos)
    if kind == "FRAME":
        return '  CONTROL "", %d, "Static", SS_ETCHEDFRAME, %s' % (cid, pos)
    if kind == "PICTURE":
        return '  CONTROL "", %d, "Static", SS_NOTIFY, %s' % (cid, pos)
    if kind == "UPDOWN":
        side = "UDS_ALIGNLEFT" if mirrored else "UDS_ALIGNRIGHT"
        return ('  CONTROL "", %d, "msctls_updown32", UDS_SETBUDDYINT | %s | UDS_AUTOBUDDY | UDS_ARROWKEYS | '
                'UDS_NOTHOUSANDS, %s' % (cid, side, pos))
    if kind == "TOOLBAR":
        return ('  CONTROL "", %d, "ToolbarWindow32", 0x0800 | 0x0100 | 0x0004 | '
                '0x0040 | 0x0008 | WS_TABSTOP, %s' % (cid, pos))
    raise ValueError(kind)


def main():
    s = open("VQSP84RE.zrc", encoding="utf-8").read()
    if MARKER in s:
        s = s[: s.index(MARKER)]
    out = [MARKER]
    for tid, face, size, height, mirrored, note in TEMPLATES:
        out.append("# %d: %s." % (tid, note))
        out.append("DIALOGEX %d 0, 0, %d, %d" % (tid, W, height))
        out.append("STYLE WS_CHILD | DS_CONTROL | DS_CONTEXTHELP | DS_SETFONT | DS_3DLOOK")
        out.append('FONT %d, "%s", 400, 0, 1' % (size, face))
        out.append("BEGIN")
        for c in CONTROLS:
            out.append(control(*c, mirrored))
        out.append("END")
    s = s.rstrip("\n") + "\n\n" + "\n".join(out) + "\n"
    open("VQSP84RE.zrc", "w", encoding="utf-8").write(s)


main()
