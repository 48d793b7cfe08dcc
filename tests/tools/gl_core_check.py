#!/usr/bin/env python3
"""Fails when the plug-in's C++ names a GL entry point or enum outside the OpenGL 4.1 core
profile, as Khronos' registry (gl.xml) defines it: 4.1 core is the most macOS offers and
the version the plug-in promises, and a driver that has more lets a newer call slip by.

usage: gl_core_check.py GL_XML SOURCE_ROOT FOLDER...
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

VERSION = (4, 1)
PROFILE = "core"


def registry_names(gl_xml):
    """(every command and enum the registry knows, those of the core profile up to VERSION)."""
    root = ET.parse(gl_xml).getroot()
    known = {c.find("proto/name").text for c in root.iter("command") if c.find("proto/name") is not None}
    known |= {e.get("name") for e in root.iter("enum") if e.get("value") is not None}
    return known, core_names(root)


def core_names(root):
    """Commands and enums of the core profile up to VERSION."""
    names, removed = set(), set()
    for feature in root.findall("feature"):
        if feature.get("api") != "gl":
            continue
        if tuple(int(p) for p in feature.get("number").split(".")) > VERSION:
            continue
        for block in feature:
            if block.get("profile") not in (None, PROFILE):
                continue
            target = names if block.tag == "require" else removed
            for item in block:
                if item.tag in ("command", "enum"):
                    target.add(item.get("name"))
    return names - removed


COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:\\.|[^"\\])*"')
GL_NAME = re.compile(r"\b(gl[A-Z][A-Za-z0-9]*|GL_[A-Z0-9_]+)\b")


def used_names(root, folders):
    """(name, file, line) of every GL command or enum the code names, comments and strings left out."""
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = path.read_text(encoding="utf-8")
            # Blank out comments and strings but keep the line breaks, so line numbers hold.
            blank = lambda m: re.sub(r"[^\n]", " ", m.group(0))
            code = STRING.sub(blank, COMMENT.sub(blank, text))
            for number, line in enumerate(code.splitlines(), 1):
                for match in GL_NAME.finditer(line):
                    yield match.group(1), path.relative_to(root), number


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    known, allowed = registry_names(argv[1])
    # The registry reads as expected: a 4.1 core call, one removed from core, one from 4.3.
    assert "glUseProgram" in allowed and "GL_TEXTURE_2D" in allowed
    assert "glBegin" in known and "glBegin" not in allowed and "GL_QUADS" not in allowed
    assert "glDebugMessageInsert" in known and "glDebugMessageInsert" not in allowed
    root = pathlib.Path(argv[2])
    # Names the registry does not know are the code's own (glGpuQueries, say).
    uses = [(n, f, l) for n, f, l in used_names(root, argv[3:]) if n in known]
    outside = [(n, f, l) for n, f, l in uses if n not in allowed]
    for name, path, line in outside:
        print(f"{path}:{line}: {name} is not in OpenGL {VERSION[0]}.{VERSION[1]} core")
    commands = {n for n, _, _ in uses if n.startswith("gl")}
    print(f"{len(commands)} GL commands and {len({n for n, _, _ in uses}) - len(commands)} enums named, "
          f"{len(outside)} outside {VERSION[0]}.{VERSION[1]} core")
    if len(commands) < 20:
        print("too few GL commands found: are the folders right?")
        return 1
    return 1 if outside else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
