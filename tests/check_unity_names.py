#!/usr/bin/env python3
"""Names private to a file must be private to it in a unity build too.

    check_unity_names.py SOURCE_DIR     check every module (folder of src/, engine/* each one)
    check_unity_names.py --self-test    prove the check catches what it must

The desktop build compiles a module's files in batches, several to one unit (CMakeLists.txt,
rumble_speedups). Two files that each define a helper of the same name in an anonymous namespace, or as a
file-level static, then meet: with the same signature the batch fails to compile, but with another one
the helper becomes an overload, and a call can quietly pick the other file's. The compiler cannot tell, so
this check refuses any such name defined by two files of one module.
"""
import os
import re
import sys

IDENT = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = {"const", "constexpr", "static", "inline", "struct", "class", "enum", "union", "using", "typename",
            "template", "auto", "void", "int", "float", "double", "bool", "char", "unsigned", "long", "short",
            "signed", "std", "extern", "thread_local", "noexcept", "override", "final", "operator", "mutable",
            "volatile", "consteval", "constinit", "namespace", "return", "decltype", "typedef"}


def strip(text):
    """The source with comments, string and character literals blanked (newlines kept)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            k = text.find("(", i + 2)
            delim = ")" + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def declared_name(stmt):
    """The name a namespace-scope declaration or definition introduces, or None."""
    stmt = re.sub(r"^\s*template\s*<.*?>\s*", "", stmt, flags=re.S)
    m = re.match(r"\s*(?:enum\s+(?:class\s+|struct\s+)?|struct\s+|class\s+|union\s+|using\s+)(\w+)", stmt)
    if m:
        return m.group(1) if m.group(1) != "namespace" else None
    depth, cut = 0, len(stmt)
    for i, c in enumerate(stmt):  # the first ( = { [ outside template arguments ends the name
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif depth == 0 and c in "(={[":
            cut = i
            break
    head = stmt[:cut].rstrip()
    if "operator" in head or re.search(r"::\s*~?\w+$", head):
        return None  # an operator, or a member or function of a named scope defined here
    names = [w for w in IDENT.findall(head) if w not in KEYWORDS]
    return names[-1] if names else None


def declared_names(stmt):
    """Every name a declaration ending in ';' introduces: `constexpr float a = 1, b = 2;` gives a and b."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(stmt):
        if c in "(<{[":
            depth += 1
        elif c in ")>}]":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(stmt[start:i])
            start = i + 1
    parts.append(stmt[start:])
    names = [declared_name(parts[0])]
    names += [m.group(1) for m in (re.match(r"\s*[*&]*\s*(\w+)\s*(?:=|\{|\[|$)", q) for q in parts[1:]) if m]
    return {n for n in names if n}


def private_names(text):
    """Names a .cpp defines in anonymous namespaces or as file-level statics."""
    src = strip(text)
    names = set()
    stack = []  # "anon", "ns" or "block" for each open brace
    stmt = []
    i, n = 0, len(src)
    while i < n:
        c = src[i]
        at_scope = all(s != "block" for s in stack)
        if c == "{":
            head = "".join(stmt)
            if at_scope and re.search(r"\bnamespace\s*$", head):
                stack.append("anon")
            elif at_scope and re.search(r"\bnamespace\s+[\w:]+\s*$", head):
                stack.append("ns")
            else:
                if at_scope and head.strip() and not head.strip().startswith("#"):
                    private = "anon" in stack or re.match(r"\s*static\b", head)
                    name = declared_name(head) if private else None
                    if name and not re.match(r"\s*extern\b", head):
                        names.add(name)
                stack.append("block")
            stmt = []
        elif c == "}":
            if stack:
                stack.pop()
            stmt = []
        elif c == ";" and at_scope:
            head = "".join(stmt)
            private = "anon" in stack or re.match(r"\s*static\b", head)
            if private and not re.match(r"\s*(extern|using\s+namespace)\b", head):
                names |= declared_names(head)
            stmt = []
        elif c == "\n" and at_scope and "".join(stmt).lstrip().startswith("#"):
            stmt = []  # a preprocessor line
        elif at_scope or c != "\n":
            stmt.append(c)
        i += 1
    return names


def module_of(rel):
    parts = rel.split("/")
    return "/".join(parts[:2]) if parts[0] == "engine" and len(parts) > 2 else parts[0]


def clashes(files):
    """files: {path: text}. The (module, name, paths) each defined privately by two files of one module."""
    seen = {}
    for path, text in sorted(files.items()):
        for name in private_names(text):
            seen.setdefault((module_of(path), name), []).append(path)
    return [(m, n, p) for (m, n), p in sorted(seen.items()) if len(p) > 1]


SELF_TEST = [
    # (files, names that must be refused)
    ({"game/a.cpp": "namespace rumble {\nnamespace {\nVec3 flat(Vec3 v) { return v; }\n}\n}\n",
      "game/b.cpp": "namespace rumble {\nnamespace {\nfloat flat(float v) {\n  return v;\n}\n}  // namespace\n}\n"},
     {"flat"}),
    ({"engine/nav/a.cpp": "namespace {\nconstexpr int kQueryNodes = 2048;\n}\n",
      "engine/nav/b.cpp": "namespace {\nconstexpr int kQueryNodes = 512;\n}\n"}, {"kQueryNodes"}),
    ({"content/a.cpp": "static int count(int x) { return x; }\n",
      "content/b.cpp": "namespace {\nstruct count {};\n}\n"}, {"count"}),
    ({"app/a.cpp": "namespace {\nstd::function<void(int)> hook = nullptr;\n"
                   "template <class T>\nT twice(T v) { return v + v; }\n}\n",
      "app/b.cpp": "namespace {\nconst std::map<std::string, int> hook{};\n"
                   "int twice(int v) { return 2 * v; }\n}\n"},
     {"hook", "twice"}),
    ({"app/a.cpp": "namespace {\nconstexpr float kPunchLead = 0.1f, kSpare = 0.03f;\n}\n",
      "app/b.cpp": "namespace {\nint kSpare[2] = {1, 2};\n}\n"}, {"kSpare"}),
    # allowed: other modules, named namespaces, members, locals, comments and strings
    ({"engine/nav/a.cpp": "namespace {\nint helper() { return 1; }\n}\n",
      "engine/physics/b.cpp": "namespace {\nint helper() { return 2; }\n}\n",
      "game/c.cpp": "namespace rumble {\nint shared() { return 1; }\nnamespace {\nclass Run {};\n}\n"
                    "bool Run::open() { int local = 0; return local; }\n}\n",
      "game/d.cpp": "namespace rumble {\nint shared();\n"
                    "namespace {\nbool Other::open() {\n  int local = 1;\n  return local;\n}\n}\n"
                    "// namespace { int shared() {} }\nconst char* s = \"namespace { int shared; }\";\n}\n"},
     set()),
]


def self_test():
    failures = []
    for files, want in SELF_TEST:
        got = {n for _, n, _ in clashes(files)}
        if got != want:
            failures.append(f"{sorted(files)}: refused {sorted(got)}, should refuse {sorted(want)}")
    for f in failures:
        print("unity names self-test: " + f)
    print(f"unity names self-test: {len(SELF_TEST) - len(failures)} of {len(SELF_TEST)} cases hold")
    return 1 if failures else 0


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip())
        return 2
    if argv[1] == "--self-test":
        return self_test()
    root = argv[1]
    files = {}
    for d, _, names in os.walk(root):
        for name in names:
            if name.endswith(".cpp") and not name.endswith("_web.cpp"):  # the browser build has no batches
                path = os.path.join(d, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    files[os.path.relpath(path, root).replace(os.sep, "/")] = f.read()
    found = clashes(files)
    for module, name, paths in found:
        print(f"unity names: {name} is private to each of {', '.join(paths)}; give each its own name")
    if found:
        return 1
    print(f"unity names: {len(files)} files ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
