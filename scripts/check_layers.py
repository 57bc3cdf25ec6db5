#!/usr/bin/env python3
"""Fails when a source file includes a module above its own.

The modules, lowest first: engine < proto < framework < net < lobby < slot < fish < app.
A file below one of these folders may include its own module and the ones below it; tools/,
tests/, bench/ and fuzz/ may include anything and are not checked. An include is placed by
its first path component ("lobby/rank/rank_data.h" is in lobby); a generated schema header
("login.pb.h") is in proto. Includes in angle brackets are system or library headers.

The desktop view (engine/view/, its own library on SDL) is linked by the executable only: no
file of a module outside engine/view/ and app/ may include it, except its SDL-free hook for
drawing world objects (engine/view/world_shapes.h).

Usage: scripts/check_layers.py [ROOT]   (default: the repository holding this script)
Prints one line per offending include and exits 1 when there is any, else exits 0.
"""
import os
import re
import sys

MODULES = ["engine", "proto", "framework", "net", "lobby", "slot", "fish", "app"]
RANK = {name: i for i, name in enumerate(MODULES)}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc", ".ipp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
VIEW = "engine/view/"
VIEW_HOOKS = {"engine/view/world_shapes.h"}


def included_module(path):
    """The module an include names, or None when it names no module."""
    first = path.split("/", 1)[0]
    if "/" in path and first in RANK:
        return first
    if path.endswith(".pb.h"):
        return "proto"
    return None


def check(root):
    problems = []
    for module in MODULES:
        top = os.path.join(root, module)
        for folder, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                file_path = os.path.join(folder, name)
                with open(file_path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = included_module(match.group(1))
                        relative = os.path.relpath(file_path, root)
                        if target is not None and RANK[target] > RANK[module]:
                            problems.append(f"{relative}:{number}: {module} includes the higher module "
                                            f"{target} (\"{match.group(1)}\")")
                        elif (match.group(1).startswith(VIEW) and match.group(1) not in VIEW_HOOKS and
                              module != "app" and not relative.replace(os.sep, "/").startswith(VIEW)):
                            problems.append(f"{relative}:{number}: {module} includes the desktop view "
                                            f"(\"{match.group(1)}\"), which only the executable links")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(os.path.abspath(root))
    for line in problems:
        print(line)
    if problems:
        print(f"check_layers: {len(problems)} include(s) of a higher module or of the desktop view "
              f"(order: {' < '.join(MODULES)})", file=sys.stderr)
        return 1
    print("check_layers: every include points down or sideways")
    return 0


if __name__ == "__main__":
    sys.exit(main())
