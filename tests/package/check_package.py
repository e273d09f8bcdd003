"""The Debian package, the tar archive and the Windows zip that `make
package` made: their fields and contents, lintian's verdict, and the
unpacked program running the sample log through a pipe.
Usage: check_package.py PACKAGE_DIR WINDOWS_DIR"""

import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

from harness import SOURCE, single_call, summary  # noqa: E402

FILES = ["./usr/bin/telefonszamla", "./usr/share/man/man1/telefonszamla.1.gz",
         "./usr/share/man/hu/man1/telefonszamla.1.gz",
         "./usr/share/doc/telefonszamla/README.md", "./usr/share/doc/telefonszamla/LICENSE",
         "./usr/share/doc/telefonszamla/CHANGELOG.md",
         "./usr/share/doc/telefonszamla/changelog.gz",
         "./usr/share/doc/telefonszamla/copyright",
         "./usr/share/doc/telefonszamla/hivasok.txt"]
ANSWERS = b"3912345678\n10\n0\n0\n10\n1\n1\n\n"
EXPECTED = single_call("mobil", 2) + summary(14, 6, 68, 185, "7469.57")


def output(*command: str) -> str:
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          check=True).stdout.decode()


CHECKS = 0


def check(condition: bool, what: str, problems: list[str]) -> None:
    global CHECKS
    CHECKS += 1
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        problems.append(what)


def check_deb(deb: Path, version: str, architecture: str, runner: list[str],
              problems: list[str]) -> bool:
    """The fields, contents and lintian's verdict of a Debian package, and
    its program unpacked and run on the sample (under runner)."""
    check(deb.exists(), f"{deb.name} was made", problems)
    if not deb.exists():
        return False
    fields = {name: output("dpkg-deb", "--field", str(deb), name).strip()
              for name in ("Package", "Version", "Architecture", "Maintainer", "Section",
                           "Description", "Depends")}
    check(fields["Package"] == "telefonszamla", "package name", problems)
    check(fields["Version"] == version, f"version {version}", problems)
    check(fields["Architecture"] == architecture, f"architecture {architecture}", problems)
    check("<" in fields["Maintainer"], "a maintainer with an address", problems)
    check(fields["Section"] == "utils", "section utils", problems)
    check(len(fields["Description"].splitlines()) > 2, "a long description", problems)
    check(fields["Depends"] == "", "no dependencies: the program is static", problems)
    contents = output("dpkg-deb", "--contents", str(deb))
    for name in FILES:
        check(name in contents, f"contains {name}", problems)
    verdict = output("lintian", str(deb))
    errors = [line for line in verdict.splitlines() if line.startswith("E:")]
    check(not errors, "lintian finds no error" + "".join("\n     " + e for e in errors), problems)
    for line in verdict.splitlines():
        if line.startswith(("W:", "I:")):
            print("     lintian: " + line)

    with tempfile.TemporaryDirectory() as root:
        subprocess.run(["dpkg-deb", "-x", str(deb), root], check=True)
        work = Path(root) / "work"
        work.mkdir()
        (work / "hivasok.txt").write_bytes(
            (Path(root) / "usr/share/doc/telefonszamla/hivasok.txt").read_bytes())
        run = subprocess.run([*runner, str(Path(root) / "usr/bin/telefonszamla")], cwd=work,
                             input=ANSWERS, stdout=subprocess.PIPE, timeout=30)
        check(run.returncode == 0 and run.stdout.decode() == EXPECTED,
              f"the unpacked {architecture} program runs the sample", problems)
        version_line = output(*runner, str(Path(root) / "usr/bin/telefonszamla"), "--version")
        check(version_line.startswith(f"telefonszamla {version}\n"), "--version", problems)
    return True


def main() -> int:
    folder = Path(sys.argv[1])
    release = re.search(r"project\(telefonszamla VERSION (\S+)",
                        (SOURCE / "CMakeLists.txt").read_text()).group(1)
    # The version the build gives itself, from the release's and the commits after it.
    version = output("sh", str(SOURCE / "tools" / "build_version.sh"), release).strip()
    architecture = output("dpkg", "--print-architecture").strip()
    problems: list[str] = []
    if not check_deb(folder / f"telefonszamla_{version}_{architecture}.deb", version,
                     architecture, [], problems):
        return 1
    if len(sys.argv) > 3:
        # The package of 64-bit ARM, its program run under qemu.
        check_deb(Path(sys.argv[3]) / f"telefonszamla_{version}_arm64.deb", version, "arm64",
                  ["qemu-aarch64-static"], problems)

    tgz = folder / f"telefonszamla-{version}-Linux-{output('uname', '-m').strip()}.tar.gz"
    check(tgz.exists(), f"{tgz.name} was made", problems)
    if tgz.exists():
        with tarfile.open(tgz) as archive:
            names = archive.getnames()
        check(any(n.endswith("/bin/telefonszamla") for n in names), "the archive holds the program",
              problems)
        debian = [n for n in names if n.endswith(("/copyright", "/changelog.gz", "/lintian"))
                  or "/lintian/" in n]
        check(not debian, f"the archive holds none of the Debian package's own files {debian}",
              problems)
    if len(sys.argv) > 2:
        windows = Path(sys.argv[2]) / f"telefonszamla-{version}-windows-x86_64.zip"
        check(windows.exists(), f"{windows.name} was made", problems)
        if windows.exists():
            with zipfile.ZipFile(windows) as archive:
                names = {Path(n).name for n in archive.namelist() if not n.endswith("/")}
                program = next((archive.read(n) for n in archive.namelist()
                                if n.endswith("telefonszamla.exe")), b"")
                texts = {Path(n).name: archive.read(n) for n in archive.namelist()
                         if n.endswith((".txt")) and not n.endswith("hivasok.txt")}
            for name, text in sorted(texts.items()):
                lone = text.replace(b"\r\n", b"").count(b"\n")
                check(lone == 0 and text.endswith(b"\r\n"),
                      f"{name} in the zip has CR LF line ends ({lone} without CR)", problems)
            check(names == {"telefonszamla.exe", "hivasok.txt", "LICENSE.txt",
                            "README-Windows.txt"},
                  f"the zip holds the program, the sample log, the licence and the Windows "
                  f"read-me, and nothing else ({sorted(names)})", problems)
            utf16 = lambda text: text.encode("utf-16-le")
            check(utf16("FileVersion") in program and utf16(version) in program,
                  "the program carries its version resource", problems)
            check(b"<activeCodePage" in program and b"longPathAware" in program,
                  "the program carries its manifest", problems)
            check(b".debug_info" not in program and len(program) < 800_000,
                  f"the program is stripped ({len(program)} bytes)", problems)
    print(f"{CHECKS - len(problems)} passed, {len(problems)} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    # lintian and wine leave their own temporary files behind: in a folder
    # of the check's, they go with it.
    with tempfile.TemporaryDirectory() as scratch:
        os.environ["TMPDIR"] = scratch
        tempfile.tempdir = None
        status = main()
    sys.exit(status)
