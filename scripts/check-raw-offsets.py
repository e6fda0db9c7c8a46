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
  ReadMDField<DWORD>(pModel, kCapsA)
                                 a header flag word read through a constant
                                 that only spells its offset (one defined
                                 in the same file as 190, 194, ..., 218)

and compares the counts with scripts/raw-offsets-allowance.txt. A file over
its allowance, or a file that has none, fails. A file under its allowance
is named so that its line can be lowered (`--update` rewrites the file from
the counts found; review the diff before committing it).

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

PATTERNS = [
    # ReadAt<T>(pMain, N) / BlockField<T>(pMain, N) and the bounded
    # ReadAt<T>(p, cb, N); WriteAt<T>(pMain, N, v) has its offset second.
    re.compile(r"\b(?:zv::)?(?:ReadAt|BlockField)<[^<>()]+>\(\s*" + RECORD_VARS +
               r"\s*,\s*(?:[A-Za-z_][\w.]*\s*(?:\?[^,]*)?,\s*)?" + RAW),
    re.compile(r"\b(?:zv::)?WriteAt<[^<>()]+>\(\s*" + RECORD_VARS + r"\s*,\s*" + RAW),
    # The renderer's bounded helpers: BlockValue<T>(pMain, cb, N),
    # MainValue<T>(pMain, cb, N), PutMain<T>(pMain, cb, N, v).
    re.compile(r"\b(?:render_detail::)?(?:BlockValue|MainValue|PutMain)<[^<>()]+>\(\s*" + RECORD_VARS +
               r"\s*,\s*[^,()]+,\s*" + RAW),
    re.compile(r"\b(?:ReadMDField|ModelValue)<[^<>()]+>\(\s*" + HEADER_VARS + r"\s*,\s*\d"),
    re.compile(r"\bHeaderDword\(\s*\d"),
    # The job header's model flag and word by offset.
    re.compile(r"\bin\.Model(?:Word)?\(\s*\d"),
    # The PDL job settings' and the PrintTicket reader's by-offset helpers.
    re.compile(r"\b(?:Main|Setup)<[^<>()]+>\(\s*\d"),
    re.compile(r"\b(?:MainBit|SetupBit)\(\s*\d"),
    re.compile(r"\bMain(?:Get|Set|SetBits)<[^<>()]+>\(\s*\w+\s*,\s*\d"),
    # A read of a numbered word (a test fixture's designated initializer or
    # assignment sets one and is not counted).
    re.compile(r"\.\s*[hw]\d{2,3}\b(?!\s*=[^=])"),
]

# A constant that only spells the offset of a header flag word
# (`constexpr DWORD kModelCapsA = 190;`), and a header read through one.
FLAG_WORD_CONST = re.compile(r"\bconstexpr\s+[\w:]+\s+(k\w+)\s*=\s*(19[048]|20[26]|21[048])\s*;")


def flag_word_reads(text):
    names = {m.group(1) for m in FLAG_WORD_CONST.finditer(text)}
    if not names:
        return 0
    read = re.compile(r"\bReadMDField<[^<>()]+>\(\s*(?:" + HEADER_VARS[3:-1] + r")\s*,\s*(" +
                      "|".join(sorted(names)) + r")\b")
    return len(read.findall(text))


def sources():
    for base, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith((".cpp", ".h", ".cc", ".hpp")):
                yield os.path.join(base, name)


def count(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    # Comments do not read anything.
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return sum(len(p.findall(text)) for p in PATTERNS) + flag_word_reads(text)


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
    found = {}
    for path in sources():
        rel = os.path.relpath(path, ROOT)
        if rel.startswith("scripts" + os.sep):
            continue
        n = count(path)
        if n:
            found[rel] = n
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
