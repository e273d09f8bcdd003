"""The layers of src/, as the includes make them:
  - each folder includes only itself and the folders below it;
  - inside a folder, each concept (a header and its source) includes only
    the concepts below it in the folder's order, given here, and every file
    has its place in that order;
  - above the platform layer, only the headers of the C++ standard library
    come in angle brackets: no header of the operating system, nor of C;
    and no conditional asks which system it is built for;
  - a platform family's own headers (posix, windows, web) are included in
    that family alone; what families share is platform/common;
  - inside the platform layer, each family includes only its own system's
    headers, platform/common only what every POSIX-like C library gives,
    and the interfaces none;
  - no header holds a variable that can change (a global): state lives in
    the record of the piece that owns it.
Quoted includes are resolved as the compiler resolves them: beside the
including file first, then from src/.
Usage: layering.py SRC_DIR"""

import sys
from pathlib import Path
import re

# Each folder and the folders it may include, besides itself.
BELOW = {
    "platform": set(),
    "textio": {"platform"},
    "billing": {"textio", "platform"},
    "console": {"textio", "platform"},
    "flow": {"billing", "console", "textio", "platform"},
}
# The concepts of each folder, from the bottom up.
ORDER = {
    "platform": ["io_error", "utf8", "files", "signals", "process", "terminal",
                 "common/c_library_files", "common/terminal_sequences", "common/sequence_screen"],
    "textio": ["characters", "code_location", "digits", "six_byte_real", "integer_syntax",
               "record_shape", "text_stream", "record_scan", "program_stop", "write_behind",
               "file_device", "fixed_text", "text_layer"],
    "billing": ["call_record", "call_rules", "call_figures"],
    "console": ["code_page", "charsets", "charset", "editing_keys", "screen_model", "cell_image",
                "key_decoder", "line_editor", "renderer", "console_output", "input_bytes",
                "plain_console", "console"],
    "flow": ["messages", "version", "check_sites", "clock_field", "minutes_line", "run_state",
             "command_line", "single_call", "call_log", "summary", "run_program"],
}
# The platform's families: each above everything else of the platform, and
# none including another's headers.
FAMILIES = {"posix", "windows", "web"}
# Includes that go down the order's wrong way, each with its reason: none.
KNOWN: dict[tuple[str, str], str] = {}
# The compiler's header of the processor's vector instructions: no system
# behind it, so every layer may use it too.
PROCESSOR = {"immintrin.h"}
# The headers of the C++ standard library (C++20), which every layer may use.
STANDARD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
exception execution filesystem format forward_list fstream functional future initializer_list
iomanip ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource
mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf
string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
""".split())
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
# The predefined names that tell which system a build is for.
SYSTEM_TEST = re.compile(
    r"^\s*#\s*(?:if|ifdef|ifndef|elif)\b.*?\b(_WIN32|_WIN64|__linux__|__linux|__unix__|__unix|"
    r"__APPLE__|__MACH__|__EMSCRIPTEN__|__FreeBSD__|__NetBSD__|__OpenBSD__|__DragonFly__|"
    r"__CYGWIN__|__MINGW32__|__MINGW64__|__ANDROID__|__sun|_AIX|__HAIKU__|_POSIX_VERSION)\b",
    re.MULTILINE)
# What every POSIX-like C library gives, the page's WebAssembly one too.
C_LIBRARY = {"unistd.h", "fcntl.h", "errno.h", "signal.h", "time.h", "sys/stat.h", "sys/types.h",
             "sys/select.h", "sys/time.h"}
# The system headers of each part of the platform layer; its interfaces
# (platform/*.h) and platform/keys have none.
SYSTEM_HEADERS = {
    "common": C_LIBRARY,
    "posix": C_LIBRARY | {"termios.h", "sys/ioctl.h", "sys/syscall.h", "sys/file.h",
                            "langinfo.h"},
    "web": C_LIBRARY | {"emscripten.h"},
    "windows": {"windows.h"},
}
# A variable at namespace or class scope in a header that is neither
# constexpr nor const: a global that can change.
GLOBAL = re.compile(
    r'^[ \t]*(?:inline|static|extern)\b(?:\s+(?:inline|static|extern|constinit|thread_local|'
    r'volatile))*\s+(?!constexpr\b|const\b|consteval\b|"C"|struct\b|class\b|enum\b|union\b|'
    r'using\b|void\b|auto\b.*\()[\w:<>,\s*&]*?\b(\w+)\s*(?:=|\{|;|\[)', re.MULTILINE)
# Globals in headers, each with its reason.
KNOWN_GLOBALS = {
    ("textio/text_stream.h", "StandardInput"): "the standard streams that every dialogue "
    "statement names, as the program's two streams for the whole run",
    ("textio/text_stream.h", "StandardOutput"): "the same",
}


def concept(relative: Path) -> str:
    """A file's concept: its path inside its folder, without the suffix
    (version.h.in is version)."""
    inner = Path(*relative.parts[1:])
    return str(inner.with_suffix("")).removesuffix(".h")


def family(relative: Path) -> str | None:
    parts = relative.parts
    return parts[1] if len(parts) > 2 and parts[0] == "platform" and parts[1] in FAMILIES else None


def rank(relative: Path) -> int | None:
    """A file's place in its folder's order; the families above all."""
    layer = relative.parts[0]
    if family(relative):
        return len(ORDER[layer])
    name = concept(relative)
    return ORDER[layer].index(name) if name in ORDER[layer] else None


def resolve(src: Path, including: Path, header: str) -> Path | None:
    """Where a quoted include leads, relative to src/; None outside it."""
    for base in (including.parent, src):
        candidate = (base / header).resolve()
        if candidate.exists() or base == src:
            try:
                return candidate.relative_to(src.resolve())
            except ValueError:
                return None
    return None


def platform_part(relative: Path) -> str | None:
    """The part of the platform layer a file belongs to: a family, common,
    or None for the interfaces and the keys."""
    parts = relative.parts
    if len(parts) > 2 and parts[0] == "platform" and parts[1] in FAMILIES | {"common"}:
        return parts[1]
    return None


def problems(src: Path) -> list[str]:
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".in") or not path.is_file():
            continue
        relative = path.relative_to(src)
        layer = relative.parts[0] if len(relative.parts) > 1 else None
        if layer is not None and layer in BELOW and rank(relative) is None:
            found.append(f"{relative}: has no place in the order of {layer}")
        text = path.read_text()
        if layer != "platform":
            for name in SYSTEM_TEST.findall(text):
                found.append(f"{relative}: asks for the system ({name}) above the platform layer")
        if path.suffix == ".h":
            for name in GLOBAL.findall(text):
                if (str(relative), name) not in KNOWN_GLOBALS:
                    found.append(f"{relative}: holds the global {name}, a variable in a header")
        for kind, header in INCLUDE.findall(text):
            if kind == "<":
                if layer not in (None, "platform") and header not in STANDARD | PROCESSOR:
                    found.append(f"{relative}: includes <{header}>, no header of the C++ "
                                 "standard library, above the platform layer")
                if layer == "platform" and header not in STANDARD | PROCESSOR:
                    part = platform_part(relative)
                    if header not in SYSTEM_HEADERS.get(part, set()):
                        where = f"the {part} part" if part else "the platform's interfaces"
                        found.append(f"{relative}: includes <{header}>, no system header of "
                                     f"{where}")
                continue
            target = resolve(src, path, header)
            if target is None or layer is None or target.parts[0] not in BELOW:
                continue  # main.cpp sits above every layer; generated headers
            target_layer = target.parts[0]
            if target_layer != layer and target_layer not in BELOW[layer]:
                found.append(f"{relative}: {layer} includes {target}, a layer above it")
                continue
            target_family = family(target)
            if target_family and family(relative) != target_family:
                found.append(f"{relative}: includes {target}, of the {target_family} family")
                continue
            if target_layer != layer or (str(relative), str(target)) in KNOWN:
                continue
            mine, theirs = rank(relative), rank(target)
            if mine is not None and theirs is not None and theirs > mine:
                found.append(f"{relative}: includes {target}, above it in the order of {layer}")
    return found


def main() -> int:
    src = Path(sys.argv[1])
    missing = set(BELOW) - {p.name for p in src.iterdir() if p.is_dir()}
    if missing:
        print(f"no such layer in {src}: {', '.join(sorted(missing))}")
        return 1
    found = problems(src)
    for line in found:
        print(line)
    print(f"layering: {'clean' if not found else f'{len(found)} includes out of their layers'}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
