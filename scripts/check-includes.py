#!/usr/bin/env python3
"""Fails when a quoted #include in src/ or setup/ goes against the layer order, or runs in a loop
within a folder.

Usage: check-includes.py [ROOT]   (ROOT: the source tree, default the parent of this folder)

The order is that of the library targets: batch -> sync -> api -> db, ical -> app -> platform,
with setup beside them. A layer is a folder; it may include itself and every layer below it.

Within a folder, a module is the files of one name (A.hpp and A.cpp); module A uses B when one of
A's files includes B's header. No chain of uses may lead back to where it started, except in the
folders of LOOPS_ALLOWED, whose classes refer to each other by design.
"""
import collections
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

# Folders (from src/) whose modules may include each other in a loop: the iCalendar model's
# components, properties and values, and the database's service manager and log service.
LOOPS_ALLOWED = {"ical", "db"}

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


def loops(uses):
    """The sets of two or more modules that reach each other (Tarjan's strongly connected parts)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(module):
        index[module] = low[module] = len(index)
        stack.append(module)
        on_stack.add(module)
        for used in sorted(uses.get(module, ())):
            if used not in index:
                visit(used)
                low[module] = min(low[module], low[used])
            elif used in on_stack:
                low[module] = min(low[module], index[used])
        if low[module] == index[module]:
            part = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                part.append(member)
                if member == module:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for module in sorted(uses):
        if module not in index:
            visit(module)
    return sorted(found)


def loop_offences(includes):
    """includes: (folder, module, included folder, included module, shown place) of every include."""
    uses, places = collections.defaultdict(lambda: collections.defaultdict(set)), {}
    for folder, module, their_folder, theirs, place in includes:
        if folder != their_folder or module == theirs or folder in LOOPS_ALLOWED:
            continue
        uses[folder][module].add(theirs)
        places.setdefault((folder, module, theirs), place)
    found = []
    for folder in sorted(uses):
        for part in loops(uses[folder]):
            members = set(part)
            edges = sorted(places[(folder, a, b)] for a in part for b in uses[folder][a] if b in members)
            shown = pathlib.PurePosixPath(edges[0].rsplit(":", 1)[0]).parent.as_posix()
            found.append(f"{edges[0]}: include loop in {shown} among {', '.join(part)} ({'; '.join(edges)})")
    return found


def offences(root):
    root = pathlib.Path(root)
    found = []
    includes = []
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
                own_path, their_path = pathlib.PurePosixPath(own_name), pathlib.PurePosixPath(target)
                includes.append((own_path.parent.as_posix(), own_path.stem, their_path.parent.as_posix(),
                                 their_path.stem, f"{shown}:{number}"))
    return found + loop_offences(includes)


def main(argv):
    root = argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    found = offences(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the layer order " + " ".join(
            f"{layer}->{','.join(deps) or '-'}" for layer, deps in DEPENDS.items()) + " or in a loop within a folder")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
