#!/usr/bin/env python3
"""Runs a build directory's ctest tests whose inputs changed since they last passed there.

    scripts/ctest-changed.py BUILD-DIR [CTEST-OPTION...]

A test's inputs are what its command line and environment name: the test executable or script
(with the scripts beside it), every file or folder given as an argument (a folder by all it
holds, build trees and .git left out; the build tree itself by what it built), and the
system's installed packages. A test that passed with the very same inputs passes again without
being run; every other test runs, through ctest with the options given. Passes are kept in
BUILD-DIR/.passed-tests.json, so a fresh build directory (a fresh clone, CI) runs everything.
VOLANTIS_RETEST=1 runs every test regardless.
"""

import hashlib
import json
import os
import subprocess
import sys
from xml.etree import ElementTree

SKIPPED_FOLDERS = {".git", "Testing", "CMakeFiles", "__pycache__"}


class Inputs:
    def __init__(self, build):
        self.build = os.path.realpath(build)
        self.memo = {}

    def file(self, path):
        h = hashlib.sha256()
        with open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
        return h.hexdigest()

    def folder(self, path):
        """All regular files below path, by name and content; other build trees left out."""
        h = hashlib.sha256()
        for top, folders, files in os.walk(path):
            rel = os.path.relpath(top, path)
            folders[:] = sorted(
                d
                for d in folders
                if d not in SKIPPED_FOLDERS
                and not (d.startswith("build") and top != self.build)
                and os.path.realpath(os.path.join(top, d)) != self.build
                and not (top == self.build and d == "tests")
            )
            for name in sorted(files):
                full = os.path.join(top, name)
                if top == self.build and (name.startswith(".") or name.startswith("CTest")):
                    continue  # ninja's logs, these passes, ctest's timings
                if os.path.isfile(full) and not os.path.islink(full):
                    h.update(f"{os.path.join(rel, name)}\0{self.file(full)}\0".encode())
        return h.hexdigest()

    def path(self, path):
        real = os.path.realpath(path)
        if real not in self.memo:
            if os.path.isdir(real):
                self.memo[real] = self.folder(real)
            elif os.path.isfile(real):
                self.memo[real] = self.file(real)
            else:
                self.memo[real] = "absent"
        return self.memo[real]

    def paths_in(self, words):
        """The absolute paths a test's words name: arguments, -DNAME=path, PATH=a:b lists."""
        found = set()
        for word in words:
            for part in word.replace("=", ":").replace(";", ":").split(":"):
                part = part.strip()
                if part.startswith("/") and os.path.exists(part):
                    found.add(part)
        return found

    def key(self, test, system):
        command = test.get("command", [])
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        environment = properties.get("ENVIRONMENT", [])
        words = list(command) + list(environment)
        paths = self.paths_in(words)
        # A script's helpers are its neighbours (sourced shell, python checkers).
        if command and not os.path.realpath(command[0]).startswith(self.build + os.sep):
            if command[0].endswith((".sh", ".py", ".cjs", ".cmake")):
                paths.add(os.path.dirname(command[0]))
        h = hashlib.sha256()
        h.update(json.dumps({"test": test, "system": system}, sort_keys=True).encode())
        for p in sorted(paths):
            h.update(f"{p}\0{self.path(p)}\0".encode())
        return h.hexdigest()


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
    system = ""
    if os.path.exists("/var/lib/dpkg/status"):
        system = Inputs(build).file("/var/lib/dpkg/status")

    inputs = Inputs(build)
    keys = {t["name"]: inputs.key(t, system) for t in tests}
    store = os.path.join(build, ".passed-tests.json")
    passed = {}
    if os.path.exists(store) and not os.environ.get("VOLANTIS_RETEST"):
        try:
            with open(store) as f:
                passed = json.load(f)
        except (OSError, ValueError):
            passed = {}
    # ctest numbers its tests from 1 in the listing's order.
    due = [n for n, t in enumerate(tests, 1) if passed.get(t["name"]) != keys[t["name"]]]
    kept = len(tests) - len(due)
    if kept:
        print(f"ctest-changed: {kept} of {len(tests)} tests passed before with these very inputs")
    if not due:
        print("ctest-changed: nothing changed for any test; none run")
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
        if name in ran:
            passed[name] = keys[name]
        else:
            passed.pop(name, None)
    # Only names ctest still knows are kept.
    passed = {name: key for name, key in passed.items() if name in keys}
    with open(store + ".new", "w") as f:
        json.dump(passed, f, indent=0, sort_keys=True)
    os.replace(store + ".new", store)
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
