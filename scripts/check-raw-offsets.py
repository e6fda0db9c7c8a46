#!/usr/bin/env python3
"""Refuses new raw offset reads of records whose fields have names.

The main settings block (PDMAIN, framework/pdmain.h), the setup record
(PRINTER_SETUP, framework/printer_setup.h) and the model header (the
ModelHeader view, framework/model_header.h) are read through their named
fields and flag predicates. This check counts, per source file, the reads
and writes that still go by a bare offset:

  ReadAt<T>(pMain, 408)          a byte-offset read of a main block or setup
  WriteAt<T>(pSetup, 8, v)       record (the variable names below), unless the
  BlockField<T>(pMain, 16)       offset is an offsetof(...) expression
  ReadMDField<T>(pHeader, 198)   a byte-offset read of the model header
  ModelValue<T>(pModel, 226)     (also the renderer's bounded ModelValue)
  HeaderDword(198)               the tab helper's header word by offset
  HeaderDword(pHeader, 198), HeaderWord(Header(), 302),
  HeaderBit(pHeader, 190, 27)    the two-argument header helpers by offset
  s.Main<BYTE>(1028), MainBit(16, 7), MainGet<WORD>(m, 64)
                                 the by-offset helpers of the PDL job settings
                                 and the PrintTicket reader
  words.h198, words.w176         a numbered word of ModelHeaderWords
  BlockValue<WORD>(pMain, cb, 408), MainValue<BYTE>(pMain, cb, 997),
  PutMain<WORD>(pMain, cb, 68, v)
                                 the bounded by-offset helpers of the
                                 renderer's main block reads
  in.Model(206, 4), in.ModelWord(296)
                                 the job header's by-offset model flags
  ReadMDField<DWORD>(pModel, kCapsA), Bit(pHeader, kH202, 22),
  HeaderWord(kHeaderFlags198) & Bit(2), HeaderDword(kWord214) & (1u << 15),
  ReadAt<DWORD>(h, kHdrEconomyFlags) & kMultiLevelBit
                                 a header flag word read through a constant
                                 that only spells its offset (one defined
                                 in the same file as 190, 194, ..., 218),
                                 also when a bit number or a mask picks
                                 its bit
  Header32(pd, 206), Header16(pd, 296), ModelWord(298)
                                 the by-offset header helpers of the
                                 PrintTicket writers and the print-option
                                 dialog
  in.Main(16, 24), in.MainWord(64), in.Setup(8, 1), SetupByte(4184)
                                 the by-offset flag and field readers of the
                                 job header and the print-option dialog
  h206 & kLogonName, (h194 >> 26) & 0xF
                                 a local copy of a header flag word named by
                                 its offset, masked or shifted (the
                                 ModelHeaderWords view itself excepted)
  ModelHeaderFlag kNoPoster{210, 0}, Has(ModelHeaderFlag{206, 7})
                                 a flag spelt by offset and bit anywhere but
                                 model_header.h (and the tests' support file
                                 of unassigned bits)
  MainAt<WORD>(pMain, 902), At<DWORD>(pSetup, 16),
  At<WORD>(m_pModelHeader, 296)  the by-offset readers of the PrintTicket
                                 capabilities, the document start and the
                                 quick-print tab
  Rd<WORD>(pMain, 408), Wr<DWORD>(Main(), 16, v), Rd<BYTE>(m_paperSize, 45)
                                 the panel's and the constraint rules' readers
                                 of a main block, a setup record or a cached
                                 model-data record (whose fields record.h
                                 names), also with an offset chosen by ?:
  ReadMDField<DWORD>(record, 194), bits(194, 9, 4)
                                 a header flag word read by offset from any
                                 record, or its bits picked by a local helper
  HeaderBit(pHeader, kHeaderLoginWord, kUserLoginBit)
                                 also a bit named by a constant of its own

and compares the counts with scripts/raw-offsets-allowance.txt. A file over
its allowance, or a file that has none, fails. A file under its allowance
is named so that its line can be lowered (`--update` rewrites the file from
the counts found; review the diff before committing it). `--list` names
each counted read with its line; `--self-test` checks the patterns on a
sample of raw and named reads (it counts each raw one, none of the named
ones, and fails when any one pattern is left out).

An offset is raw when it is a bare number; a named constant or an
offsetof(...) expression is not (`WriteAt<T>(pMain, kNamed, 1)` writes 1
at a named place).
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ALLOWANCE = os.path.join(ROOT, "scripts", "raw-offsets-allowance.txt")
SKIP_DIRS = {".git", "build", "out", "output", "node_modules"}

# Pointers that name a main block or a setup record in the code's own words.
RECORD_VARS = r"(?:pMain|pMainBlock|m_pdMain|m_pMainBlock|pOldMain|pSetup|m_pPrinterSetup|pPrinterSetup|m_pSetup)"
HEADER_VARS = r"(?:pHeader|pModelHeader|m_pModelHeader|m_pHeader|pModel)"

# An offset argument that is a bare number (possibly in an expression such
# as `408 + 2`), not an offsetof(...) expression nor a named constant.
RAW = r"(?!offsetof\b)[^,()]*?(?<![\w.])\d"

# The offsets of the header's flag words.
FLAG_WORDS = r"(?:19[048]|20[26]|21[048])"

# Each pattern with the texts one of which a file must hold for the pattern
# to be tried (most files hold none, and the search is the check's cost).
# A pattern that starts with a name matches at the name's start only; the
# patterns leave that test out (a leading \b makes the search try every
# position) and places() makes it.
PATTERNS = [
    # ReadAt<T>(pMain, N) / BlockField<T>(pMain, N) and the bounded
    # ReadAt<T>(p, cb, N); WriteAt<T>(pMain, N, v) has its offset second.
    (("ReadAt<", "BlockField<"),
     re.compile(r"(?:zv::)?(?:ReadAt|BlockField)<[^<>()]+>\(\s*" + RECORD_VARS +
                r"\s*,\s*(?:[A-Za-z_][\w.]*\s*(?:\?[^,]*)?,\s*)?" + RAW)),
    (("WriteAt<",), re.compile(r"(?:zv::)?WriteAt<[^<>()]+>\(\s*" + RECORD_VARS + r"\s*,\s*" + RAW)),
    # The renderer's bounded helpers: BlockValue<T>(pMain, cb, N),
    # MainValue<T>(pMain, cb, N), PutMain<T>(pMain, cb, N, v).
    (("BlockValue<", "MainValue<", "PutMain<"),
     re.compile(r"(?:render_detail::)?(?:BlockValue|MainValue|PutMain)<[^<>()]+>\(\s*" + RECORD_VARS +
                r"\s*,\s*[^,()]+,\s*" + RAW)),
    (("ReadMDField<", "ModelValue<"),
     re.compile(r"(?:ReadMDField|ModelValue)<[^<>()]+>\(\s*" + HEADER_VARS + r"\s*,\s*\d")),
    (("HeaderDword(",), re.compile(r"HeaderDword\(\s*\d")),
    # MainAt<T>(pMain, 902) (a main block by definition) and At<T>(pSetup,
    # 16) / At<T>(m_pModelHeader, 296) of a record or header variable.
    (("MainAt<",), re.compile(r"MainAt<[^<>()]+>\(\s*[^,()]*(?:\([^()]*\))?[^,()]*,\s*" + RAW)),
    (("At<",), re.compile(r"At<[^<>()]+>\(\s*(?:" + RECORD_VARS[3:-1] + "|" + HEADER_VARS[3:-1] + r")\s*,\s*" + RAW)),
    # The two-argument header word, flag word and bit helpers by offset:
    # HeaderDword(pHeader, 198), HeaderWord(Header(), 302),
    # HeaderBit(pHeader, 190, 27) (a test fixture's SetHeaderWord(296, 1)
    # or HeaderWord(292, 1) sets one and is not counted).
    (("HeaderDword(", "HeaderWord(", "HeaderBit("),
     re.compile(r"Header(?:Dword|Word|Bit)\(\s*[A-Za-z_&*](?:[^,()]|\([^()]*\))*,\s*\d")),
    # The PrintTicket writers' Header32(pd, 206) and Header16(pd, 296), and
    # the print-option dialog's ModelWord(298).
    (("Header32(", "Header16("), re.compile(r"Header(?:32|16)\(\s*\w+\s*,\s*\d")),
    (("ModelWord(",), re.compile(r"ModelWord\(\s*\d+\s*\)")),
    # The job header's model flag and word by offset.
    (("in.Model",), re.compile(r"in\.Model(?:Word)?\(\s*\d")),
    # The job header's main-block and setup flags and fields by offset
    # (in.Main(16, 24), in.MainWord(64), in.Setup(8, 1)) and the
    # print-option dialog's SetupByte(4184).
    (("Main(", "MainWord(", "MainDword(", "MainByte(", "Setup(", "SetupByte(", "SetupWord(", "SetupDword("),
     re.compile(r"(?:Main|Setup)(?:Byte|Word|Dword)?\(\s*\d")),
    # The PDL job settings' and the PrintTicket reader's by-offset helpers.
    (("Main<", "Setup<"), re.compile(r"(?:Main|Setup)<[^<>()]+>\(\s*\d")),
    (("MainBit(", "SetupBit("), re.compile(r"(?:MainBit|SetupBit)\(\s*\d")),
    (("MainGet<", "MainSet<", "MainSetBits<"), re.compile(r"Main(?:Get|Set|SetBits)<[^<>()]+>\(\s*\w+\s*,\s*\d")),
    # A read of a numbered word (a test fixture's designated initializer or
    # assignment sets one and is not counted).
    ((".h", ".w", ". h", ". w"), re.compile(r"\.\s*[hw]\d{2,3}\b(?!\s*=[^=])")),
    # The panel's and the constraint rules' Rd<T>(p, 408) / Wr<T>(p, 16, v)
    # of a main block, a setup record or a model-data record copy.
    (("Rd<", "Wr<"), re.compile(r"(?:Rd|Wr)<[^<>()]+>\(\s*[^,()]*(?:\([^()]*\))?[^,()]*,\s*" + RAW)),
    # A header flag word read by offset from any record variable
    # (ReadMDField<DWORD>(record, 194)), and the bits of one picked by a
    # local helper (bits(194, 9, 4)); the files that name the header's
    # words read them so once (HEADER_DEFINITIONS).
    (("ReadMDField<",), re.compile(r"ReadMDField<[^<>()]+>\(\s*(?!" + HEADER_VARS[3:-1] + r"\s*,)\w+\s*,\s*" + FLAG_WORDS + r"\b")),
    (("bits(",), re.compile(r"bits\(\s*" + FLAG_WORDS + r"\s*,\s*\d")),
]
# The patterns above that the files of HEADER_DEFINITIONS may match.
HEADER_WORD_PATTERNS = len(PATTERNS) - 2

# The files that define the header's named flags and words (and so spell
# their offsets once).
HEADER_DEFINITIONS = {
    os.path.join("framework", "include", "framework", "model_header.h"),
    os.path.join("framework", "include", "framework", "model_header_words.h"),
    os.path.join("framework", "tests", "model_flag_words_support.h"),
}

# A local copy of a header flag word named by its offset, masked or shifted
# (`h206 & kLogonName`, `(h194 >> 26) & 0xF`); `words.h206` is counted above.
FLAG_WORD_COPY = re.compile(r"h(?:19[048]|20[26]|21[048])\s*(?:&(?!&)|>>)")

# A flag spelt by offset and bit (`ModelHeaderFlag kNoPoster{210, 0}`,
# `header.Has(ModelHeaderFlag{206, 7})`): every flag is named once, in
# model_header.h (a test's support file names the unassigned bits).
FLAG_LITERAL = re.compile(r"ModelHeaderFlag(?:\s+\w+)?\s*\{\s*\d")
# The further flags of one declaration (`ModelHeaderFlag kA{214, 9}, kB{214,
# 10};`), each counted at its brace.
FLAG_LIST = re.compile(r"ModelHeaderFlag\s+\w+\s*\{[^{}]*\}((?:\s*,\s*\w+\s*\{[^{}]*\})+)")
FLAG_LIST_ITEM = re.compile(r",\s*(\w+\s*\{\s*\d)")

# A constant that only spells the offset of a header flag word
# (`constexpr DWORD kModelCapsA = 190;`), and a header read through one.
FLAG_WORD_CONST = re.compile(r"constexpr\s+[\w:]+\s+(k\w+)\s*=\s*(19[048]|20[26]|21[048])\s*;")


def flag_word_reads(text):
    """Reads of a header flag word through a constant that spells its offset:
    ReadMDField<T>(pHeader, kH), or any use that picks a bit by number or
    mask: Bit(p, kH, 22), Has(HeaderDword(p, kH), 3), HeaderWord(kH) & Bit(2),
    HeaderDword(kH) & (1u << 15), ReadAt<DWORD>(h, kH) & kLocalMask. Each
    use is counted once; the places of the uses are answered."""
    names = {m.group(1) for m in FLAG_WORD_CONST.finditer(text)}
    if not names:
        return set()
    alt = "|".join(sorted(names))
    read = re.compile(r"\bReadMDField<[^<>()]+>\(\s*(?:" + HEADER_VARS[3:-1] + r")\s*,\s*((?:" + alt + r")\b)")
    # The word's name followed by a bare bit number, or closing the read
    # that a bit number or a mask (a number or a constant) then picks from.
    bit = re.compile(r"(?:,\s*\b(" + alt + r")\s*,\s*(?:\d+|k\w+)\s*\)|\b(" + alt + r")\s*\)\s*(?:,\s*\d|&(?!&)|>>))")
    uses = {m.start(1) if m.group(1) else m.start(2) for m in bit.finditer(text)}
    return uses | {m.start(1) for m in read.finditer(text)}


def sources():
    for base, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith((".cpp", ".h", ".cc", ".hpp")):
                yield os.path.join(base, name)


def without_comments(text):
    # Comments do not read anything; they keep their line breaks so that a
    # place found keeps its line.
    text = re.sub(r"//[^\n]*", "", text)
    return re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)


def starts(text, pos, before=""):
    """Whether a match at pos starts a name (as a leading \\b would test), and
    does not follow one of the characters `before`."""
    if pos == 0:
        return True
    c = text[pos - 1]
    return not (c.isalnum() or c == "_" or c in before)


def places(text, rel, skip=()):
    """The places (offsets into the text without comments) of the raw reads."""
    found = []
    for i, (needles, p) in enumerate(PATTERNS):
        if i in skip or (i >= HEADER_WORD_PATTERNS and rel in HEADER_DEFINITIONS):
            continue
        if any(s in text for s in needles):
            found += [m.start() for m in p.finditer(text) if m.group(0)[0] == "." or starts(text, m.start())]
    if "constexpr" in text and "flag word constant" not in skip:
        found += sorted(flag_word_reads(text))
    if rel not in HEADER_DEFINITIONS:
        # `words.h206` is counted above.
        if "flag word copy" not in skip:
            found += [m.start() for m in FLAG_WORD_COPY.finditer(text) if starts(text, m.start(), ".>")]
        if "ModelHeaderFlag" in text:
            if "flag literal" not in skip:
                found += [m.start() for m in FLAG_LITERAL.finditer(text) if starts(text, m.start())]
            for m in FLAG_LIST.finditer(text) if "flag list" not in skip else ():
                found += [m.start(1) + i.start(1) for i in FLAG_LIST_ITEM.finditer(m.group(1))]
    return found


# The forms the check counts, one a line (the lines marked raw), beside
# named reads of the same fields that it must not count; `--self-test`
# checks both (the test run runs it).
SELF_TEST_RAW = [
    'constexpr DWORD kH202 = 202;\n',
    'constexpr DWORD kHeaderFlags198 = 198;\n',
    'bool a = Bit(pHeader, kH202, 22);\n',
    'bool b = HeaderWord(kHeaderFlags198) & Bit(2);\n',
    'bool c = HeaderDword(kHeaderFlags198) & (1u << 15);\n',
    'bool d = ReadMDField<DWORD>(pHeader, kH202) & kLocalMask;\n',
    'bool e = Has(HeaderDword(pHeader, kH202), 3);\n',
    'bool f = in.Main(16, 24);\n',
    'WORD g = in.MainWord(64);\n',
    'bool h = in.Setup(8, 1);\n',
    'BYTE i = SetupByte(4184);\n',
    'bool j = h206 & kLogonName;\n',
    'DWORD k = (h194 >> 26) & 0xF;\n',
    'constexpr ModelHeaderFlag kNoPoster{210, 0};\n',
    'bool l = header.Has(ModelHeaderFlag{210, 21});\n',
    'DWORD m = Header32(pd, 206);\n',
    'WORD n = Header16(pd, 296);\n',
    'WORD o = ModelWord(298);\n',
    'bool ab = Has(HeaderDword(pHeader, 198), 30);\n',
    'WORD ac = ptjobs::HeaderWord(this, 292);\n',
    'WORD ad = HeaderWord(ModelHeader(), 302);\n',
    'bool ae = HeaderBit(pHeader, 190, 27);\n',
    'DWORD af = HeaderDword(c.in.device.pModelHeader, 210) & (1u << 17);\n',
    'bool ai = header.Has(ModelHeaderFlag{206, 7});\n',
    'constexpr ModelHeaderFlag kA{214, 9},\n',
    '    kB{214, 10};\n',
    'WORD aj = MainAt<WORD>(pMain, 902);\n',
    'BYTE ak = MainAt<BYTE>(pd->GetMainPrivateData(), 997);\n',
    'DWORD al = At<DWORD>(pSetup, 16) & 0x40000;\n',
    'WORD am = At<WORD>(m_pModelHeader, 296);\n',
    'constexpr DWORD kHeaderLoginWord = 206;\n',
    'bool ap = HeaderBit(pHeader, kHeaderLoginWord, kUserLoginBit);\n',
    'bool aq = Bit(Rd<DWORD>(pMain, 16), 2) && (Rd<WORD>(Main(), 408) & 7u) != 2;\n',
    'Wr<DWORD>(Main(), 16, v);\n',
    'BYTE ar = Rd<BYTE>(m_paperSize, 45);\n',
    'DWORD as = Rd<DWORD>(pMain, bWide ? 1852 : 272);\n',
    'DWORD at = ReadMDField<DWORD>(record, 194) & 0x1Fu;\n',
    'DWORD au = bits(194, 9, 4);\n',
    'WORD av = ReadAt<WORD>(pMain, 408);\n',
    'WriteAt<WORD>(pSetup, 8, 1);\n',
    'WORD aw = BlockValue<WORD>(pMain, cb, 408);\n',
    'DWORD ax = ReadMDField<DWORD>(pHeader, 198);\n',
    'DWORD ay = HeaderDword(198);\n',
    'BYTE az = s.Main<BYTE>(1028);\n',
    'bool ba = MainBit(16, 7);\n',
    'WORD bb = MainGet<WORD>(m, 64);\n',
    'DWORD bc = words.h198;\n',
    'bool bd = in.Model(206, 4);\n',
]
SELF_TEST_NAMED = [
    'bool p = Has(pHeader, mh::kSeveralLeanPrintLevels);\n',
    'bool q = Header().Has(mh::kDuplexIsCassette1);\n',
    'bool r = HeaderHas(model_header::kFullBleed);\n',
    'bool s = in.JobInfoBlock() && in.Main(kMainFlags, 24);\n',
    'WORD t = in.MainWord(offsetof(PDMAIN, Duplex.wFlags));\n',
    'BYTE u = SetupByte(kSetupJobEmail);\n',
    'bool v = header.Has(mh::kCustomFrontMessage);\n',
    'DWORD w = header.Field(mh::kColourUiTypeBits);\n',
    'bool x = mh::kUserLogin.In(h206word);\n',
    'bool y = words.Has(mh::kHidePoster);\n',
    'constexpr ModelHeaderFlag kMine = mh::kHidePoster;\n',
    'bool z = GetMain(16) && pdMain(3) && kH202x(2, 1);\n',
    'std::memcpy(&w, Header() + kH202Size, 4);\n',
    'bool aa = Has(pHeader, mdtest::kUnassignedFlag) && word194 & 1u;\n',
    'WORD ag = HeaderWord(pHeader, kHeaderHighLevels) + HeaderWord(pHeader, kList + 2 * i);\n',
    'w.pd.SetHeaderWord(296, 1); HeaderWord(292, 1); pd->SetHeaderDword(190, 0x08000000u);\n',
    'bool ah = HeaderHas(pHeader, mh::kOemModel) && HeaderOf(this).Has(mh::kColorTrapping);\n',
    'WORD an = MainAt<WORD>(pMain, offsetof(PDMAIN, wFeedingEdge)) + At<WORD>(pTray, 16) + ReadAt<WORD>(pMain, kNamed);\n',
    'bool ao = ModelHeader(p).Has(ModelHeaderFlag{kLow.offset, kLow.bit + i});\n',
    'constexpr ModelHeaderFlag kC = mh::kNoDriverFonts, kD = mh::kNoSubstitutionB;\n',
    'bool be = Bit(Rd<DWORD>(pMain, offsetof(PDMAIN, dwFlags)), 2) && Rd<WORD>(pSetup, offsetof(PRINTER_SETUP, wTpdlOptions));\n',
    'BYTE bf = Rd<BYTE>(m_paperSize, offsetof(MDMediaSizeRecord, bDuplex)) + Rd<BYTE>(m, kNamed);\n',
    'DWORD bg = header.Field(model_header::kOemNumberBits) + ReadMDField<WORD>(record, 278);\n',
    'std::vector<BYTE> bits(8); bits(kH, 9, 4);\n',
    'bool bh = HeaderHas(pHeader, mh::kUserLogin) && HeaderBit(pHeader, kOther, kUserLoginBit);\n',
]


# The ways of counting that places() can be asked to leave out: each
# pattern by its number and the further forms by name.
GROUPS = list(range(len(PATTERNS))) + ["flag word constant", "flag word copy", "flag literal", "flag list"]

# Lines of the raw sample that count twice (two reads on one line).
SELF_TEST_TWICE = {'bool aq = Bit(Rd<DWORD>(pMain, 16), 2) && (Rd<WORD>(Main(), 408) & 7u) != 2;\n'}


def self_test():
    text = "".join(SELF_TEST_RAW + SELF_TEST_NAMED)
    # A product file: a flag spelt by offset and bit counts there too.
    sample = os.path.join("driver", "sample.cpp")
    at = places(text, sample)
    n = len(at)
    lines = sorted({text.count("\n", 0, pos) + 1 for pos in at})
    # The constants' definitions are not reads; every other raw line is one
    # (or two).
    raw = [i + 1 for i, line in enumerate(SELF_TEST_RAW) if "constexpr DWORD" not in line]
    expected = len(raw) + len(SELF_TEST_TWICE)
    ok = n == expected and lines == raw
    print(f"self-test: {n} counted in {len(SELF_TEST_RAW) + len(SELF_TEST_NAMED)} sample lines, "
          f"expected {expected} on lines {raw}; counted on lines {lines}")
    # Every way of counting is needed: without it the sample counts less,
    # and the check would fail.
    for g in GROUPS:
        m = len(places(text, sample, skip={g}))
        if m >= expected:
            print(f"self-test: without {'pattern ' + str(g) if isinstance(g, int) else g!r} "
                  f"the sample still counts {m} of {expected}")
            ok = False
    print("1 passed, 0 failed" if ok else "0 passed, 1 failed")
    return 0 if ok else 1


def load_allowance():
    allowed = {}
    with open(ALLOWANCE, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            n, path = line.split(None, 1)
            allowed[path] = int(n)
    return allowed


def main(argv):
    if "--self-test" in argv:
        return self_test()
    found = {}
    listing = "--list" in argv
    for path in sources():
        rel = os.path.relpath(path, ROOT)
        if rel.startswith("scripts" + os.sep):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = without_comments(f.read())
        at = places(text, rel)
        if at:
            found[rel] = len(at)
            if listing:
                for pos in sorted(at):
                    line = text.count("\n", 0, pos) + 1
                    print(f"{rel}:{line}: {text.splitlines()[line - 1].strip()}")
    if "--update" in argv:
        write_allowance(found)
        return 0
    allowed = load_allowance()
    over = [(p, n, allowed.get(p, 0)) for p, n in sorted(found.items()) if n > allowed.get(p, 0)]
    under = [(p, found.get(p, 0), n) for p, n in sorted(allowed.items()) if found.get(p, 0) < n]
    for p, n, a in over:
        print(f"{p}: {n} raw offset reads of named records (allowed {a}); read the named fields instead")
    for p, n, a in under:
        print(f"note: {p}: {n} raw offset reads, allowance {a} can be lowered")
    total = sum(found.values())
    print(f"raw offset reads: {total} in {len(found)} files (allowance {sum(allowed.values())})")
    if over:
        print(f"0 passed, 1 failed")
        return 1
    print("1 passed, 0 failed")
    return 0


def write_allowance(found):
    keep = []
    with open(ALLOWANCE, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                keep.append(line)
            else:
                break
    with open(ALLOWANCE, "w", encoding="utf-8") as f:
        f.writelines(keep)
        for path, n in sorted(found.items()):
            f.write(f"{n} {path}\n")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
