#!/usr/bin/env python3
"""Runs a build directory's ctest tests whose inputs changed since they last passed there.

    scripts/ctest-changed.py BUILD-DIR [CTEST-OPTION...]

A test's key holds everything it reads (HACKING.md, "A test's inputs"):
- its declaration as ctest lists it (command, environment, timeout, ...);
- every file or folder its command line, environment and REQUIRED_FILES name, by content and
  mode (a folder by all it holds, below its top too; at its top other build trees and hidden
  folders are left out; the build tree itself by what it built), and the folder of every script
  it names (the helpers beside it);
- the values of the caller's variables it declares (VOLANTIS_TEST_READS=NAME:NAME in its
  ENVIRONMENT) and of those every program inherits (PATH, the sanitizers', SDL's, the locale);
- the installed Debian packages the project uses: the closure of what scripts/install-deps.sh
  installs and of the system's required packages, every package that puts files where the
  libraries search at run time (fonts, GL drivers, ...), and the alternatives' links.
A test whose inputs cannot be told runs every time, and this script says why: its program is
no file, a program of the build holds a path into the source or build tree that the test does
not name, or a script of it reads a caller's variable it does not declare.

A test that passed with the very same key passes again without being run; every other test runs,
through ctest with the options given. Passes are kept in BUILD-DIR/.passed-tests.json, so a fresh
build directory (a fresh clone, CI) runs everything. VOLANTIS_RETEST=1 runs every test regardless.
"""

import fnmatch
import hashlib
import json
import os
import re
import stat
import subprocess
import sys
from xml.etree import ElementTree

STORE_VERSION = 2
# Derived from what is hashed beside them, or written by every run.
SKIPPED_EVERYWHERE = {".git", "__pycache__"}
# What a build tree holds besides its products: objects, ctest's output, the tests' scratch.
SKIPPED_IN_BUILD = {"Testing", "CMakeFiles"}
SCRIPT_SUFFIXES = (".sh", ".py", ".cmake", ".cjs", ".js", ".mjs")
# C and C++ sources compiled into a program (its __FILE__ names): their text is in the program.
COMPILED_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inl", ".ipp")
# Variables of the caller's environment every program inherits, read by the C library, the
# sanitizers, SDL, OpenAL, Mesa, fontconfig and the shells whatever a test declares.
AMBIENT = ["PATH", "LD_*", "*SAN_OPTIONS", "SDL_*", "ALSOFT_*", "LIBGL_*", "MESA_*", "GALLIUM_*",
           "FONTCONFIG_*", "LC_*", "LANG", "LANGUAGE", "TZ", "TMPDIR", "HOME", "XDG_*", "DISPLAY",
           "WAYLAND_DISPLAY", "GTEST_*", "PYTHON*", "PYENV_*", "EMSDK_*", "EM_*", "EMCC_*"]
DECLARED_ENV = "VOLANTIS_TEST_READS"
# Places libraries search at run time: a package that adds files there can change a test.
SEARCHED = ("/usr/share/fonts/", "/etc/fonts/", "/usr/lib/x86_64-linux-gnu/dri/",
            "/usr/share/glvnd/", "/etc/glvnd/", "/usr/share/vulkan/", "/etc/ld.so.conf.d/",
            "/usr/lib/python3/dist-packages/", "/usr/lib/x86_64-linux-gnu/alsa-lib/",
            "/usr/share/alsa/", "/etc/openal/", "/usr/share/X11/", "/usr/lib/locale/",
            "/usr/lib/x86_64-linux-gnu/gconv/")


def say(text):
    print(f"ctest-changed: {text}", flush=True)


def caller_reads(script):
    """The caller's variables a script reads: ${NAME:-...} in shell, $ENV{NAME} in CMake,
    os.environ in Python; a shell script's sourced neighbours count as its own text."""
    seen, names, todo = set(), set(), [script]
    while todo:
        path = todo.pop()
        if path in seen or not os.path.isfile(path):
            continue
        seen.add(path)
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        if path.endswith(".cmake"):
            names |= set(re.findall(r"\$ENV\{([A-Za-z_][A-Za-z0-9_]*)\}", text))
        elif path.endswith(".py"):
            names |= set(re.findall(
                r"(?:environ\.get\(|environ\[|getenv\()\s*[\"']([A-Za-z_][A-Za-z0-9_]*)", text))
        else:
            names |= set(re.findall(r"\$\{([A-Z_][A-Z0-9_]*):?[-+=?]", text))
            for line in re.findall(r"^\s*(?:\.|source)\s+(.*)$", text, re.M):
                for sourced in re.findall(r"[\w.-]+\.(?:sh|bash)\b", line):
                    todo.append(os.path.join(os.path.dirname(path), sourced))
    return names


def is_script(path):
    if path.endswith(SCRIPT_SUFFIXES):
        return True
    try:
        with open(path, "rb") as f:
            return f.read(2) == b"#!"
    except OSError:
        return False


def data_sections(program):
    """The constant and initialised data of an ELF program (where its strings are, not its
    debugging information), or the whole file when its sections cannot be read."""
    with open(program, "rb") as f:
        data = f.read()
    try:
        if data[4] != 2 or data[5] != 1:
            raise ValueError("not 64-bit little-endian")
        shoff = int.from_bytes(data[0x28:0x30], "little")
        size = int.from_bytes(data[0x3A:0x3C], "little")
        count = int.from_bytes(data[0x3C:0x3E], "little")
        names_index = int.from_bytes(data[0x3E:0x40], "little")

        def section(i):
            h = data[shoff + i * size : shoff + (i + 1) * size]
            return (int.from_bytes(h[0:4], "little"), int.from_bytes(h[4:8], "little"),
                    int.from_bytes(h[24:32], "little"), int.from_bytes(h[32:40], "little"))

        _, _, names_at, _ = section(names_index)
        parts = []
        for i in range(count):
            name_at, kind, offset, length = section(i)
            end = data.index(b"\0", names_at + name_at)
            name = data[names_at + name_at : end]
            if kind != 8 and (name.startswith(b".rodata") or name.startswith(b".data")):
                parts.append(data[offset : offset + length])  # 8: no bits in the file
        return parts if count else [data]
    except (ValueError, IndexError):
        return [data]


def is_elf(path):
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF"
    except OSError:
        return False


class Inputs:
    def __init__(self, build, source):
        self.build = os.path.realpath(build)
        self.source = os.path.realpath(source) if source else None
        self.memo = {}
        self.compiled_in = {}

    def file(self, path):
        h = hashlib.sha256()
        with open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
        return h.hexdigest()

    def entry(self, full):
        """One folder entry: a link by its target, a file by its content, both with the mode."""
        st = os.lstat(full)
        mode = stat.S_IMODE(st.st_mode)
        if stat.S_ISLNK(st.st_mode):
            return f"link {os.readlink(full)}"
        if stat.S_ISREG(st.st_mode):
            return f"file {mode:o} {self.file(full)}"
        if stat.S_ISDIR(st.st_mode):
            return f"folder {mode:o}"
        return "other"

    def folder(self, path):
        """All below path by name, mode and content. At its top other build trees and hidden
        folders are left out (the checks skip them too); below it nothing is, except in the
        build tree, whose objects, ctest output and test scratch are not what it built."""
        h = hashlib.sha256()
        in_build = path == self.build
        for top, folders, files in os.walk(path):
            rel = os.path.relpath(top, path)
            kept = []
            for d in sorted(folders):
                full = os.path.join(top, d)
                if d in SKIPPED_EVERYWHERE or os.path.realpath(full) == self.build:
                    continue
                if top == path and (d.startswith(".") or (d.startswith("build") and not in_build)):
                    continue
                if in_build and (d in SKIPPED_IN_BUILD or (top == path and d == "tests")):
                    continue
                kept.append(d)
                h.update(f"{os.path.join(rel, d)}\0{self.entry(full)}\0".encode())
            folders[:] = kept
            for name in sorted(files):
                full = os.path.join(top, name)
                if in_build and top == path and name.startswith((".", "CTest", "install_manifest")):
                    continue  # ninja's logs, these passes, ctest's timings, the last install's list
                h.update(f"{os.path.join(rel, name)}\0{self.entry(full)}\0".encode())
        return h.hexdigest()

    def path(self, path):
        real = os.path.realpath(path)
        if real not in self.memo:
            if os.path.isdir(real):
                self.memo[real] = self.folder(real)
            elif os.path.isfile(real):
                mode = stat.S_IMODE(os.stat(real).st_mode)
                self.memo[real] = f"{mode:o} {self.file(real)}"
            else:
                self.memo[real] = "absent"
        return self.memo[real]

    def paths_in(self, words):
        """The paths a test's words name: arguments, -DNAME=path, NAME=a:b lists."""
        found = set()
        for word in words:
            for part in re.split(r"[=:;]", word):
                part = part.strip()
                if part.startswith("/") and os.path.exists(part):
                    found.add(part)
        return found

    def paths_compiled_into(self, program):
        """Paths into the source or build tree held by a program of this build, compiled
        sources (__FILE__) left out."""
        if program not in self.compiled_in:
            roots = [r.encode() for r in (self.source, self.build) if r]
            found = set()
            for data in data_sections(program):
                for root in roots:
                    for m in re.finditer(re.escape(root) + rb"(?:/[\x21-\x7e]*)?", data):
                        p = m.group().decode("ascii", "replace").rstrip("/")
                        if p.endswith(COMPILED_SUFFIXES) or not os.path.exists(p):
                            continue
                        if os.path.realpath(p) in (self.source, self.build):
                            continue  # a tree as a whole: a prefix the program builds paths on
                        found.add(os.path.realpath(p))
            self.compiled_in[program] = found
        return self.compiled_in[program]

    def key(self, test, system):
        """The test's key, or None and the reason when its inputs cannot be told."""
        command = test.get("command", [])
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        environment = properties.get("ENVIRONMENT", [])
        cwd = properties.get("WORKING_DIRECTORY", self.build)
        required = [p if os.path.isabs(p) else os.path.join(cwd, p)
                    for p in properties.get("REQUIRED_FILES", [])]
        if not command or not os.path.isabs(command[0]) or not os.path.isfile(command[0]):
            return None, f"its program {command[:1]} is not a file"
        set_here = {e.split("=", 1)[0] for e in environment}
        declared = set()
        for e in environment:
            name, _, value = e.partition("=")
            if name == DECLARED_ENV:
                declared |= {v for v in value.split(":") if v}
        paths = self.paths_in(list(command) + list(environment)) | set(required)
        # In the build tree's tests/ only the programs are inputs; folders there are the tests'
        # scratch, made by their first run.
        scratch = os.path.join(self.build, "tests") + os.sep
        paths = {p for p in paths
                 if not (os.path.realpath(p).startswith(scratch) and not os.path.isfile(p))}
        for p in sorted(paths):
            real = os.path.realpath(p)
            if os.path.isfile(real) and is_script(real) and not real.startswith(self.build + os.sep):
                paths.add(os.path.dirname(real))  # a script's helpers are its neighbours
                undeclared = {n for n in caller_reads(real) - declared - set_here
                              if not any(fnmatch.fnmatchcase(n, a) for a in AMBIENT)}
                if undeclared:
                    return None, (f"{p} reads {', '.join(sorted(undeclared))} from the caller;"
                                  f" declare it ({DECLARED_ENV})")
        named = [os.path.realpath(p) for p in paths]
        for p in sorted(paths):
            real = os.path.realpath(p)
            if real.startswith(self.build + os.sep) and os.path.isfile(real) and is_elf(real):
                for inner in sorted(self.paths_compiled_into(real)):
                    if not any(inner == n or inner.startswith(n + os.sep) for n in named):
                        return None, (f"{p} holds the path {inner}, which the test does not"
                                      " name; declare it (REQUIRED_FILES)")
        caller = {n: os.environ.get(n) for n in sorted(declared)}
        for name in sorted(os.environ):
            if any(fnmatch.fnmatchcase(name, pattern) for pattern in AMBIENT):
                caller[name] = os.environ[name]
        h = hashlib.sha256()
        # Where the test was declared (ctest's backtrace) is no input of it.
        declaration = {k: v for k, v in test.items() if k != "backtrace"}
        h.update(json.dumps({"test": declaration, "system": system, "caller": caller},
                            sort_keys=True).encode())
        for p in sorted(paths):
            h.update(f"{p}\0{self.path(p)}\0".encode())
        return h.hexdigest(), None


def dpkg_paragraphs(text):
    for block in text.split("\n\n"):
        fields, last = {}, None
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and last:
                fields[last] += "\n" + line
            elif ":" in line:
                last, _, value = line.partition(":")
                fields[last] = value.strip()
        if "Package" in fields:
            yield fields


def install_deps_packages(script):
    """Every package name scripts/install-deps.sh lists in its packages=(...) arrays."""
    with open(script, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    names = set()
    for body in re.findall(r"packages\+?=\(([^)]*)\)", text):
        names |= {w for w in body.split() if re.fullmatch(r"[a-z0-9][a-z0-9+.-]+", w)}
    return names


def used_packages(dpkg, text, roots):
    """The installed packages, and those of them the project can use: (name, arch) -> fields."""
    installed = {}  # (name, arch) -> fields
    provides = {}  # virtual name -> [(name, arch)]
    for p in dpkg_paragraphs(text):
        if not p.get("Status", "").endswith(" installed"):
            continue
        node = (p["Package"], p.get("Architecture", "all"))
        installed[node] = p
        for item in p.get("Provides", "").split(","):
            virtual = item.split("(")[0].strip()
            if virtual:
                provides.setdefault(virtual, []).append(node)
    native = installed.get(("dpkg", "amd64")) and "amd64"
    if not native:
        native = next((a for (n, a) in installed if n == "dpkg"), "all")

    def resolve(name, arch):
        name, _, qualifier = name.partition(":")
        if qualifier == "any":
            return [n for n in installed if n[0] == name] or provides.get(name, [])
        for a in (arch, "all", native):
            if (name, a) in installed:
                return [(name, a)]
        return provides.get(name, [])

    todo = [n for name in roots for n in resolve(name, native)]
    todo += [n for n, p in installed.items()
             if p.get("Essential") == "yes" or p.get("Priority") in ("required", "important")]
    info = os.path.join(dpkg, "info")
    for listing in sorted(os.listdir(info)) if os.path.isdir(info) else []:
        if not listing.endswith(".list"):
            continue
        with open(os.path.join(info, listing), encoding="utf-8", errors="replace") as f:
            if any(line.startswith(SEARCHED) for line in f):
                name, _, arch = listing[:-5].partition(":")
                todo += [n for n in installed if n[0] == name and (not arch or n[1] == arch)]
    used = set()
    while todo:
        node = todo.pop()
        if node in used:
            continue
        used.add(node)
        p = installed[node]
        for field in ("Pre-Depends", "Depends", "Recommends"):
            for item in re.split(r"[,|]", p.get(field, "")):
                name = item.split("(")[0].strip()
                if name:
                    todo += [n for n in resolve(name, node[1]) if n not in used]
    return installed, used


def package_key(root, install_deps):
    """The installed packages the project can use, as one hash, and how it was found."""
    dpkg = os.path.join(root, "var/lib/dpkg")
    status_file = os.path.join(dpkg, "status")
    if not os.path.exists(status_file):
        return "", "no dpkg"
    with open(status_file, encoding="utf-8", errors="replace") as f:
        text = f.read()
    roots = install_deps_packages(install_deps) if os.path.exists(install_deps) else set()
    if not roots:
        whole = hashlib.sha256(text.encode()).hexdigest()
        return whole, f"the whole package status ({install_deps} lists no packages)"
    installed, used = used_packages(dpkg, text, roots)
    h = hashlib.sha256()
    for node in sorted(used):
        h.update(f"{node[0]}:{node[1]} {installed[node].get('Version')}\0".encode())
    alternatives = os.path.join(root, "etc/alternatives")
    for name in sorted(os.listdir(alternatives)) if os.path.isdir(alternatives) else []:
        full = os.path.join(alternatives, name)
        if os.path.islink(full):
            h.update(f"{name} -> {os.readlink(full)}\0".encode())
    return h.hexdigest(), f"{len(used)} of {len(installed)} installed packages"


def source_dir(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
            for line in f:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return None


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build, options = sys.argv[1], sys.argv[2:]
    listing = subprocess.run(
        ["ctest", "--show-only=json-v1"], cwd=build, check=True, capture_output=True, text=True
    )
    tests = json.loads(listing.stdout)["tests"]
    if not tests:
        print(f"ctest-changed: no tests in {build}", file=sys.stderr)
        return 1
    store = os.path.join(build, ".passed-tests.json")
    saved = {}
    if os.path.exists(store):
        try:
            with open(store) as f:
                saved = json.load(f)
        except (OSError, ValueError):
            saved = {}
    if saved.get("version") != STORE_VERSION:
        saved = {}
    passed = {} if os.environ.get("VOLANTIS_RETEST") else dict(saved.get("passes", {}))

    # The package key is worked out again only when the package status changed.
    root = os.environ.get("CTEST_CHANGED_SYSTEM_ROOT", "/")
    install_deps = os.path.join(os.path.dirname(os.path.realpath(__file__)), "install-deps.sh")
    status = os.path.join(root, "var/lib/dpkg/status")
    inputs = Inputs(build, source_dir(build))
    stamp = ""
    if os.path.exists(status):
        stamp = inputs.file(status) + inputs.path(install_deps) + inputs.path(
            os.path.join(root, "etc/alternatives"))
    packages = saved.get("packages", {})
    if packages.get("stamp") != stamp or "key" not in packages:
        key, how = package_key(root, install_deps)
        packages = {"stamp": stamp, "key": key, "how": how}
        say(f"packages keyed: {how}")
    system = packages["key"]

    keys, reasons = {}, {}
    for t in tests:
        keys[t["name"]], reason = inputs.key(t, system)
        if reason:
            reasons.setdefault(reason, []).append(t["name"])
    for reason, names in sorted(reasons.items()):
        more = f" and {len(names) - 1} more" if len(names) > 1 else ""
        say(f"{names[0]}{more} run every time: {reason}")
    # ctest numbers its tests from 1 in the listing's order.
    due = [n for n, t in enumerate(tests, 1)
           if keys[t["name"]] is None or passed.get(t["name"]) != keys[t["name"]]]
    kept = len(tests) - len(due)
    if kept:
        say(f"{kept} of {len(tests)} tests passed before with these very inputs")

    def save():
        kept_passes = {name: key for name, key in passed.items() if keys.get(name)}
        with open(store + ".new", "w") as f:
            json.dump({"version": STORE_VERSION, "packages": packages, "passes": kept_passes},
                      f, indent=0, sort_keys=True)
        os.replace(store + ".new", store)

    if not due:
        say("nothing changed for any test; none run")
        save()
        return 0

    report = os.path.join(os.path.realpath(build), "Testing", "passes.xml")
    if os.path.exists(report):
        os.remove(report)
    selection = "0,0,0," + ",".join(map(str, due))
    result = subprocess.run(["ctest", *options, "--output-junit", report, "-I", selection], cwd=build)

    # A pass is what ctest's report says ran and did not fail; an interrupted run tells none.
    ran = set()
    if os.path.exists(report):
        for case in ElementTree.parse(report).getroot().iter("testcase"):
            if case.get("status") == "run" and case.find("failure") is None:
                ran.add(case.get("name"))
    for n in due:
        name = tests[n - 1]["name"]
        if name in ran and keys[name]:
            passed[name] = keys[name]
        else:
            passed.pop(name, None)
    save()
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
