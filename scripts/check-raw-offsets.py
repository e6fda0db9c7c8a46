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
  HeaderDword(198)               the tab helper's header word by offset
  s.Main<BYTE>(1028), MainBit(16, 7), MainGet<WORD>(m, 64)
                                 the by-offset helpers of the PDL job settings
                                 and the PrintTicket reader
  words.h198, words.w176         a numbered word of ModelHeaderWords

and compares the counts with scripts/raw-offsets-allowance.txt. A file over
its allowance, or a file that has none, fails. A file under its allowance
is named so that its line can be lowered (`--update` rewrites the file from
the counts found; review the diff before committing it).
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ALLOWANCE = os.path.join(ROOT, "scripts", "raw-offsets-allowance.txt")
SKIP_DIRS = {".git", "build", "out", "output", "node_modules"}

# Pointers that name a main block or a setup record in the code's own words.
RECORD_VARS = r"(?:pMain|pMainBlock|m_pdMain|m_pMainBlock|pOldMain|pSetup|m_pPrinterSetup|pPrinterSetup|m_pSetup)"
HEADER_VARS = r"(?:pHeader|pModelHeader|m_pModelHeader|m_pHeader)"

PATTERNS = [
    # ReadAt<T>(pMain, N) / WriteAt / BlockField / the bounded ReadAt(p, cb, N).
    re.compile(r"\b(?:zv::)?(?:ReadAt|WriteAt|BlockField)<[^<>()]+>\(\s*" + RECORD_VARS +
               r"\s*,\s*(?:[A-Za-z_][\w.]*\s*(?:\?[^,]*)?,\s*)?(?!offsetof\b)[^,()]*\d"),
    re.compile(r"\bReadMDField<[^<>()]+>\(\s*" + HEADER_VARS + r"\s*,\s*\d"),
    re.compile(r"\bHeaderDword\(\s*\d"),
    # The PDL job settings' and the PrintTicket reader's by-offset helpers.
    re.compile(r"\b(?:Main|Setup)<[^<>()]+>\(\s*\d"),
    re.compile(r"\b(?:MainBit|SetupBit)\(\s*\d"),
    re.compile(r"\bMain(?:Get|Set|SetBits)<[^<>()]+>\(\s*\w+\s*,\s*\d"),
    # A read of a numbered word (a test fixture's designated initializer or
    # assignment sets one and is not counted).
    re.compile(r"\.\s*[hw]\d{2,3}\b(?!\s*=[^=])"),
]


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
    return sum(len(p.findall(text)) for p in PATTERNS)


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
