"""The product as a host's build sees it: a 32-bit DLL that exports the player class and nothing else."""

import re
import subprocess

from . import ROOT

PRODUCT = ROOT / "build" / "win32" / "vkcamera.dll"
WINDOWS_DLLS = {"kernel32", "user32", "gdi32", "advapi32", "shell32", "shlwapi", "ole32", "oleaut32", "version",
                "ws2_32", "iphlpapi", "dbghelp", "msvcrt", "winmm", "quartz", "d3d9", "gdiplus", "bcrypt",
                "strmiids", "uuid"}


def dump():
    return subprocess.check_output(["i686-w64-mingw32-objdump", "-p", PRODUCT], text=True)


def test_it_is_a_32_bit_dll_that_imports_windows_own_dlls_only():
    text = dump()
    assert "file format pei-i386" in text
    imports = {name.lower().removesuffix(".dll") for name in re.findall(r"DLL Name: (\S+)", text)}
    assert imports and imports <= WINDOWS_DLLS


def test_it_exports_the_player_class_and_nothing_else():
    text = dump()
    table = text[text.index("[Ordinal/Name Pointer] Table") :].split("\n\n")[0].split("\n", 1)[1]
    exports = re.findall(r"\]\s+(\S+)$", table, re.MULTILINE)
    assert len(exports) > 300
    assert [name for name in exports if "13CVKCameraBase" not in name] == []
    assert any(name.startswith("_ZTV13CVKCameraBase") for name in exports), "the virtual table"


def test_it_carries_its_version():
    data = PRODUCT.read_bytes()
    assert "FileVersion\0".encode("utf-16-le") in data
    assert "1.17.0\0".encode("utf-16-le") in data
