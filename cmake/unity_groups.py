#!/usr/bin/env python3
"""Compiles the C++ files of targets a few at a time as one file (unity).

usage: unity_groups.py <group size> <sources list> <unity folder> <output cmake file>

The sources list has one line per source of each target, in the target's
order: "<target>\\t<kind>\\t<source>", kind being "file" (a C++ file that
may share a group), "alone" (a C++ file that must be compiled by itself)
or "keep" (anything else: left as it is).

For each group of two files or more the script writes
<unity folder>/<target>/unity_<n>.cpp, which includes them; the cmake file
gives each target its new list of sources, in the old order (a group
stands where its first file stood). Groups are runs of neighbouring files,
so a program's objects, and with them the order in which its tests are
registered, run and sharded, stay as they were file by file.

Files compiled as one share their file-local names (anonymous namespaces,
static helpers, using-directives, macros). A group never holds two files
that define the same name at file level (a line starting in column 0:
types, functions, variables, aliases), nor files whose using-directives
differ, nor a file that brings a name in with a using-declaration and one
that uses the name unqualified without that declaration (it would mean the
declared one there: a header's class and a namespace's function of the same
name), nor two files that include a header giving each file state of its
own (PER_FILE_STATE), nor a file that gives a name internal linkage (an anonymous
namespace's, a static or constant one) and one that uses the name
unqualified without defining it (there it would be a header's); a file
that defines a macro, or that several targets compile, is compiled by
itself. A clash the reading here misses stops the compile.
"""
import os
import re
import sys
from collections import defaultdict

batch = int(sys.argv[1])
unity_dir = sys.argv[3]
entries = []
with open(sys.argv[2]) as f:
    for line in f:
        line = line.rstrip("\n")
        if line:
            target, kind, source = line.split("\t", 2)
            entries.append((target, kind, source))

# A file listed by more than one target is compiled by itself.
users = defaultdict(set)
for target, kind, source in entries:
    if kind != "keep":
        users[source].add(target)

SKIP_START = re.compile(
    r"^(TEST|TYPED_TEST|INSTANTIATE_|REGISTER_|GTEST_|namespace\b|template\b|static_assert\b|"
    r"return\b|public:|private:|protected:|case\b|default:|extern\s+\"C\"\s*\{|if\b|for\b|while\b|else\b|do\b|switch\b)")
TYPE = re.compile(r"^(?:(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+)(?:alignas\([^)]*\)\s+)?([A-Za-z_]\w*)")
ALIAS = re.compile(r"^using\s+([A-Za-z_]\w*)\s*=")
USING_DIRECTIVE = re.compile(r"^using\s+namespace\s+([\w:]+)\s*;")
USING_DECL = re.compile(r"^using\s+([\w:]*::(\w+))\s*;")
TYPEDEF = re.compile(r"^typedef\b.*?(\w+)\s*(?:\[[^\]]*\])?\s*;")
# A name used unqualified (not after "::", "." or "->").
WORD = re.compile(r"(?<![\w:.>])[A-Za-z_]\w*")
COMMENT_OR_STRING = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
NAMESPACE_OR_BRACE = re.compile(r"\bnamespace\s*([\w:]*)\s*\{|\{|\}")
# Headers that give every file including them state of its own (an
# anonymous namespace's variables): framework/debug.h caches the debug
# switch once a file, so two files including it in one group would share
# one cache. A group holds at most one file that includes one of them.
PER_FILE_STATE = re.compile(r'^\s*#\s*include\s*"(?:framework/debug\.h|ui/entry_support\.h)"', re.M)
NAME_BEFORE = re.compile(r"((?:\w+::)*)(~?[A-Za-z_]\w*|operator\s*\S+?)\s*(?:\[[^\]]*\]\s*)?$")


def names_of(path):
    """(file-level names, using-directives, using-declarations, names used
    unqualified) of a file, or None when it must be compiled by itself."""
    try:
        with open(path, errors="replace") as f:
            text = f.read()
    except OSError:
        return None
    names = set()
    local = set()
    directives = set()
    uses = {}
    in_comment = False
    lines = text.splitlines()
    anonymous = anonymous_lines(text, len(lines))
    for i, line in enumerate(lines):
        if in_comment:
            if "*/" in line:
                in_comment = False
            continue
        if line.startswith("/*"):
            in_comment = "*/" not in line
            continue
        if re.match(r"^\s*#\s*(define|undef)\b", line):
            return None
        if not line or not (line[0].isalpha() or line[0] == "_"):
            continue
        if SKIP_START.match(line):
            continue
        m = USING_DIRECTIVE.match(line)
        if m:
            directives.add(m.group(1))
            continue
        m = USING_DECL.match(line)
        if m:
            uses[m.group(2)] = m.group(1).lstrip(":")
            continue
        own = set()
        for rx in (TYPE, ALIAS, TYPEDEF):
            m = rx.match(line)
            if m:
                own.add(m.group(1))
                break
        else:
            # A function or variable: the name before the first "(", "=",
            # "{", ";" or "[" of the line. A qualified name (a member, or a
            # function of a named namespace, defined here) is not the file's
            # own.
            parts = re.split(r"([(={;])", line, maxsplit=1)
            m = NAME_BEFORE.search(parts[0].rstrip())
            if m and not m.group(1):
                own.add(re.sub(r"\s+", "", m.group(2)))
                # A variable's declaration may declare more: "int a = 1, b = 2;".
                # The declaration may go on over the next lines.
                if len(parts) == 3 and parts[1] in "={":
                    rest = parts[2]
                    j = i + 1
                    while ";" not in rest and j < len(lines):
                        rest += " " + lines[j]
                        j += 1
                    own |= more_declarators(COMMENT_OR_STRING.sub(" ", rest).split(";", 1)[0] + ";")
        names |= own
        # Names of the file's own (internal linkage): those of an anonymous
        # namespace, static ones and constants.
        if anonymous[i] or re.match(r"^(static|constexpr|const)\b", line):
            local |= own
    words = set(WORD.findall(COMMENT_OR_STRING.sub(" ", text)))
    return names, frozenset(directives), uses, words, local, bool(PER_FILE_STATE.search(text))


def anonymous_lines(text, count):
    """For each line of a file, whether it starts inside an anonymous
    namespace (braces counted outside comments and string literals)."""
    stripped = COMMENT_OR_STRING.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    stack = []
    inside = []
    for line in stripped.split("\n"):
        inside.append(any(stack))
        for m in NAMESPACE_OR_BRACE.finditer(line):
            if m.group(0) == "}":
                if stack:
                    stack.pop()
            elif m.group(0) == "{":
                stack.append(False)
            else:
                stack.append(not m.group(1))
    inside += [False] * (count - len(inside))
    return inside


def more_declarators(rest):
    """The names a declaration declares after its first one (the rest of
    the declaration after the first declarator's "=" or "{")."""
    found = set()
    depth = 0
    start = None
    for i, c in enumerate(rest):
        if c in "([{<":
            depth += 1
        elif c in ")]}>":
            depth -= 1
        elif c == "," and depth <= 0:
            start = i + 1
            m = re.match(r"\s*[*&]*\s*([A-Za-z_]\w*)\s*(?:[=\[{;,]|$)", rest[start:])
            if m:
                found.add(m.group(1))
    return found


def shadowed(uses, words, other_uses):
    """Whether a name of `uses` is one that a file using `words` and
    declaring `other_uses` names unqualified without the same declaration."""
    return any(k in words and other_uses.get(k) != v for k, v in uses.items())


def write_if_changed(path, text):
    try:
        with open(path) as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def cmake_quote(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$") + '"'


by_target = defaultdict(list)
for target, kind, source in entries:
    by_target[target].append((kind, source))

out = []
for target in sorted(by_target):
    # Items in order: ("keep", source) or ("group", state).
    items = []
    current = None
    for kind, source in by_target[target]:
        got = None
        if kind == "file" and len(users[source]) == 1:
            got = names_of(source)
        if got is None:
            items.append(("keep", source))
            current = None
            continue
        names, directives, uses, words, local, state = got
        g = current
        # The same using-declaration in two files is one; a name one file
        # defines and another brings in is a clash.
        if (g is not None and g["directives"] == directives and len(g["files"]) < batch
                and not (state and g["state"])
                and not (g["names"] & names) and not (g["names"] & uses.keys())
                and not (g["uses"].keys() & names)
                and all(g["uses"].get(k, v) == v for k, v in uses.items())
                and not any(shadowed(uses, w, u) or shadowed(u, words, uses)
                            or (local & (w - n)) or (l & (words - names)) for u, w, n, l in g["seen"])):
            g["names"] |= names
            g["uses"].update(uses)
            g["files"].append(source)
            g["state"] = g["state"] or state
            g["seen"].append((uses, words, names, local))
        else:
            current = {"directives": directives, "names": set(names), "uses": dict(uses), "files": [source], "state": state,
                       "seen": [(uses, words, names, local)]}
            items.append(("group", current))
    sources = []
    n = 0
    for kind, item in items:
        if kind == "keep":
            sources.append(item)
        elif len(item["files"]) == 1:
            sources.append(item["files"][0])
        else:
            path = os.path.join(unity_dir, target, f"unity_{n}.cpp")
            n += 1
            text = "// Made by cmake/unity_groups.py: compiled as one.\n" + "".join(
                f'#include "{f}"\n' for f in item["files"])
            write_if_changed(path, text)
            sources.append(path)
    out.append(f"set_property(TARGET {target} PROPERTY SOURCES\n  " +
               "\n  ".join(cmake_quote(s) for s in sources) + ")")

write_if_changed(sys.argv[4], "\n".join(out) + "\n")
