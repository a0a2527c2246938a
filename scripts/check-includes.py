#!/usr/bin/env python3
"""Fails when a quoted #include in src/ or setup/ goes against the layer order.

Usage: check-includes.py [ROOT]   (ROOT: the source tree, default the parent of this folder)

The order is that of the library targets: batch -> sync -> api -> db, ical -> app -> platform,
with setup beside them. A layer is a folder; it may include itself and every layer below it.
"""
import pathlib
import re
import sys

# Each layer's direct dependencies; everything reachable from them may be included.
DEPENDS = {
    "platform": [],
    "app": ["platform"],
    "db": ["app"],
    "ical": ["app"],
    "api": ["db", "ical"],
    "sync": ["api", "ical", "db"],
    "batch": ["sync"],
    "setup": ["app"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = {".hpp", ".cpp", ".h", ".c"}


def reachable(layer):
    seen, todo = {layer}, [layer]
    while todo:
        for below in DEPENDS[todo.pop()]:
            if below not in seen:
                seen.add(below)
                todo.append(below)
    return seen


def layer_of(name):
    """The layer of a path written from src/ (or the tree root for setup/), or None."""
    parts = pathlib.PurePosixPath(name).parts
    if not parts or parts[0] not in DEPENDS:
        return None
    return parts[0]


def offences(root):
    root = pathlib.Path(root)
    found = []
    for top in (root / "src", root / "setup"):
        for path in sorted(top.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            own_name = path.relative_to(root / "src" if top.name == "src" else root).as_posix()
            own = layer_of(own_name)
            shown = path.relative_to(root).as_posix()
            if own is None:
                found.append(f"{shown}: not in a known layer")
                continue
            allowed = reachable(own)
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                # A name without a folder is found beside the including file.
                if "/" not in target:
                    target = str(pathlib.PurePosixPath(own_name).parent / target)
                theirs = layer_of(target)
                if theirs is None:
                    found.append(f'{shown}:{number}: "{match.group(1)}" is in no known layer')
                elif theirs not in allowed:
                    found.append(f'{shown}:{number}: {own} may not include "{match.group(1)}" ({theirs})')
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    found = offences(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the layer order " + " ".join(
            f"{layer}->{','.join(deps) or '-'}" for layer, deps in DEPENDS.items()))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
