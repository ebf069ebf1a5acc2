#!/usr/bin/env python3
"""Shows that scripts/ctest-changed.py runs again exactly the tests whose inputs changed.

    ctest_changed_test.py CTEST-CHANGED

A small CMake project holds one test per kind of input: a script's neighbour, a file given as an
argument, a -DNAME=path argument, a folder (changed below its top, in folders named build*,
Testing and CMakeFiles too), a path compiled into a program and declared, a variable of the
caller's environment declared, a script's run bit, the program itself. Each input is changed in
turn and exactly its test must run again, then none; a change of the packages the project uses
runs all, of another package none. Two tests whose inputs cannot be told (a compiled-in path and
a caller's variable, both undeclared) run every time; a folder a test writes in the build tree's
tests/ is its scratch, not its input. The packages come from a stand-in dpkg
database and install-deps.sh beside a copy of the script.
"""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

ALWAYS = {"undeclared_path", "undeclared_variable"}
EVERY = {"script", "argument", "define", "folder", "compiled", "environment", "mode",
         "scratch"} | ALWAYS

PROJECT = r"""
cmake_minimum_required(VERSION 3.16)
project(planted C)
enable_testing()
set(here ${CMAKE_CURRENT_SOURCE_DIR})
add_executable(reader reader.c)
target_compile_definitions(reader PRIVATE INPUT="${here}/data/compiled.txt")
add_executable(hidden reader.c)
target_compile_definitions(hidden PRIVATE INPUT="${here}/data/hidden.txt")
add_test(NAME script COMMAND ${here}/script/run.sh)
add_test(NAME argument COMMAND ${here}/argument/cat.sh ${here}/data/argument.txt)
add_test(NAME define COMMAND ${CMAKE_COMMAND} -DINPUT=${here}/data/define.txt -P ${here}/define/read.cmake)
add_test(NAME folder COMMAND ${here}/folder/walk.sh ${here}/tree)
add_test(NAME compiled COMMAND reader)
set_tests_properties(compiled PROPERTIES REQUIRED_FILES ${here}/data/compiled.txt)
add_test(NAME undeclared_path COMMAND hidden)
add_test(NAME environment COMMAND ${here}/environment/sections.sh)
set_tests_properties(environment PROPERTIES ENVIRONMENT "VOLANTIS_TEST_READS=SECTIONS")
add_test(NAME undeclared_variable COMMAND ${here}/unsaid/keep.sh)
add_test(NAME mode COMMAND ${here}/mode/run.sh)
add_test(NAME scratch COMMAND ${here}/scratch/write.sh ${CMAKE_BINARY_DIR}/tests/scratch)
set_tests_properties(script argument define folder compiled undeclared_path environment
  undeclared_variable mode scratch PROPERTIES TIMEOUT 30)
"""

READER = r"""
#include <stdio.h>
int main(void)
{
    FILE* f = fopen(INPUT, "rb");
    if (!f) { perror(INPUT); return 1; }
    fclose(f);
    return 0;
}
"""

FILES = {
    "CMakeLists.txt": PROJECT,
    "reader.c": READER,
    "data/compiled.txt": "compiled 1\n",
    "data/hidden.txt": "hidden 1\n",
    "data/argument.txt": "argument 1\n",
    "data/define.txt": "define 1\n",
    "script/run.sh": '#!/bin/sh\n. "$(dirname "$0")/helper.sh"\nhelp\n',
    "script/helper.sh": "help() { echo helped; }\n",
    "argument/cat.sh": '#!/bin/sh\ncat "$1"\n',
    "define/read.cmake": 'file(READ "${INPUT}" text)\nmessage(STATUS "${text}")\n',
    "folder/walk.sh": '#!/bin/sh\nfind "$1" -type f -exec cat {} +\n',
    "tree/top.txt": "top 1\n",
    "tree/sub/build-nested/deep.txt": "deep 1\n",
    "tree/sub/Testing/result.txt": "result 1\n",
    "tree/CMakeFiles/made.txt": "made 1\n",
    "tree/build-top/other.txt": "other build tree 1\n",
    "environment/sections.sh": '#!/bin/sh\necho "sections: ${SECTIONS:-all}"\n',
    "unsaid/keep.sh": '#!/bin/sh\necho "keep: ${KEEP:-no}"\n',
    "mode/run.sh": "#!/bin/sh\necho moded\n",
    "scratch/write.sh": '#!/bin/sh\nmkdir -p "$1" && date +%N >"$1/written"\n',
}

INSTALL_DEPS = "packages=(libused # a comment\n  fonts-used)\nif true; then packages+=(tool); fi\n"

PACKAGES = {  # name: (version, depends, files)
    "libused": ("1.0", "libdep (>= 1)", []),
    "libdep": ("1.0", "", []),
    "tool": ("2.0", "", []),
    "fonts-used": ("1", "", []),
    "fonts-other": ("1", "", ["/usr/share/fonts/truetype/other/other.ttf"]),
    "unrelated": ("1.0", "libunrelated", ["/usr/bin/unrelated"]),
    "libunrelated": ("1.0", "", []),
    "dpkg": ("1.21", "", []),
}


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


def write_dpkg(root, packages):
    paragraphs = []
    for name, (version, depends, files) in sorted(packages.items()):
        arch = "all" if name.startswith("fonts-") else "amd64"
        lines = [f"Package: {name}", "Status: install ok installed", f"Architecture: {arch}",
                 f"Version: {version}"]
        if name == "dpkg":
            lines.append("Priority: required")
        if depends:
            lines.append(f"Depends: {depends}")
        paragraphs.append("\n".join(lines) + "\n")
        write(os.path.join(root, "var/lib/dpkg/info", f"{name}.list"),
              "".join(f + "\n" for f in ["/usr/share/doc/" + name] + files))
    write(os.path.join(root, "var/lib/dpkg/status"), "\n".join(paragraphs))


class Project:
    def __init__(self, work, script):
        self.src = os.path.join(work, "src")
        self.build = os.path.join(work, "build")
        self.root = os.path.join(work, "system")
        tool = os.path.join(work, "tool")
        os.makedirs(tool)
        self.script = os.path.join(tool, "ctest-changed.py")
        shutil.copy(script, self.script)
        write(os.path.join(tool, "install-deps.sh"), INSTALL_DEPS)
        for rel, text in FILES.items():
            write(os.path.join(self.src, rel), text, 0o755 if rel.endswith(".sh") else 0o644)
        self.packages = {k: v for k, v in PACKAGES.items()}
        write_dpkg(self.root, self.packages)
        os.makedirs(os.path.join(self.root, "etc/alternatives"))
        os.symlink("/usr/bin/vi", os.path.join(self.root, "etc/alternatives/editor"))
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("SECTIONS", "KEEP", "VOLANTIS_RETEST")
                    and not k.startswith("CMAKE_")}
        self.env["CTEST_CHANGED_SYSTEM_ROOT"] = self.root
        self.configure()

    def configure(self):
        for step in (["cmake", "-S", self.src, "-B", self.build], ["cmake", "--build", self.build]):
            done = subprocess.run(step, env=self.env, capture_output=True, text=True)
            if done.returncode:
                sys.exit(f"{' '.join(step)} failed:\n{done.stdout}{done.stderr}")

    def run(self):
        """The names of the tests ctest-changed ran, its exit code and its output."""
        done = subprocess.run([sys.executable, self.script, self.build], env=self.env,
                              capture_output=True, text=True)
        ran = set(re.findall(r"Test\s+#\d+: (\S+) ", done.stdout))
        return ran, done.returncode, done.stdout + done.stderr

    def change(self, rel, text):
        write(os.path.join(self.src, rel), text, stat.S_IMODE(os.stat(os.path.join(self.src, rel)).st_mode))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    failures = []
    with tempfile.TemporaryDirectory(prefix="ctest-changed-test.") as work:
        p = Project(work, os.path.abspath(sys.argv[1]))

        def expect(what, rerun, code=0):
            ran, got_code, output = p.run()
            want = rerun | ALWAYS
            if ran != want or got_code != code:
                failures.append(f"{what}: ran {sorted(ran)} (exit {got_code}),"
                                f" expected {sorted(want)} (exit {code})\n{output}")
            return output

        expect("a fresh build tree", EVERY)
        output = expect("nothing changed", set())
        for told in ("hidden.txt, which the test does not name", "reads KEEP from the caller"):
            if told not in output:
                failures.append(f"the reason a test runs every time is not told ({told}):\n{output}")
        p.change("script/helper.sh", "help() { echo helped twice; }\n")
        expect("a script's neighbour", {"script"})
        p.change("data/argument.txt", "argument 2\n")
        expect("a file named as an argument", {"argument"})
        p.change("data/define.txt", "define 2\n")
        expect("a file named by -DNAME=path", {"define"})
        p.change("tree/top.txt", "top 2\n")
        expect("a file of a folder named as an argument", {"folder"})
        for rel in ("tree/sub/build-nested/deep.txt", "tree/sub/Testing/result.txt",
                    "tree/CMakeFiles/made.txt"):
            p.change(rel, "changed, same name and size\n"[: len(FILES[rel]) - 1] + "\n")
            expect(f"a file of the folder in {rel}", {"folder"})
        p.change("tree/build-top/other.txt", "another build tree 2\n")
        expect("a build tree at the folder's top", set())
        p.change("data/compiled.txt", "compiled 2\n")
        expect("a declared file read through a compiled-in path", {"compiled"})
        p.change("reader.c", READER.replace("return 0;", 'puts("rebuilt");\n    return 0;'))
        p.configure()
        expect("the program, rebuilt", {"compiled"})
        p.env["SECTIONS"] = "big"
        expect("a declared variable of the caller set", {"environment"})
        expect("the same variable again", set())
        del p.env["SECTIONS"]
        expect("the declared variable unset", {"environment"})
        run_sh = os.path.join(p.src, "mode/run.sh")
        os.chmod(run_sh, 0o644)
        expect("a script that lost its run bit", {"mode"}, code=8)
        expect("the script still without its run bit", {"mode"}, code=8)
        os.chmod(run_sh, 0o755)
        expect("the run bit back", {"mode"})

        version, depends, files = p.packages["unrelated"]
        p.packages["unrelated"] = ("1.1", depends, files)
        write_dpkg(p.root, p.packages)
        expect("a package the project does not use", set())
        for name in ("libdep", "tool", "fonts-other"):
            version, depends, files = p.packages[name]
            p.packages[name] = (version + ".1", depends, files)
            write_dpkg(p.root, p.packages)
            expect(f"a package the project uses ({name})", EVERY)
        link = os.path.join(p.root, "etc/alternatives/editor")
        os.remove(link)
        os.symlink("/usr/bin/nano", link)
        expect("an alternative's link", EVERY)
        expect("nothing changed at the end", set())
    if failures:
        print("\n".join(failures))
        return 1
    print("ctest_changed_test: every input reran exactly its test")
    return 0


if __name__ == "__main__":
    sys.exit(main())
