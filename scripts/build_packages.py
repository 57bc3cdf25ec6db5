#!/usr/bin/env python3
"""Builds the downloadable content packages of assets/RemoteStore and writes their byte sizes and
SHA-256 digests into assets/catalog.json.

A package "<name>" is made of the files listed for it below, read from assets/ (a path under
assets/RemoteSources/<name>/ is stored without that prefix). Run it after changing any of those
files; tests/lobby/game_download_test.cpp checks that the shipped package still matches.
"""
import hashlib
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent / "assets"

# package name -> the files it holds, as (path inside the package, file under assets/)
PACKAGES = {
    "game_111": [
        ("SlotConfig/SlotGameConfig_111.json", "SlotConfig/SlotGameConfig_111.json"),
        ("Language/Game111_en.json", "RemoteSources/game_111/Language/Game111_en.json"),
        ("Language/Game111_zh.json", "RemoteSources/game_111/Language/Game111_zh.json"),
    ],
}


def build(name, files):
    content = {inner: (ROOT / outer).read_text(encoding="utf-8") for inner, outer in files}
    text = json.dumps({"package": name, "files": content}, ensure_ascii=False, indent=1, sort_keys=True) + "\n"
    return text.encode("utf-8")


def main():
    catalog_path = ROOT / "catalog.json"
    catalog = catalog_path.read_text(encoding="utf-8")
    for name, files in PACKAGES.items():
        data = build(name, files)
        (ROOT / "RemoteStore").mkdir(exist_ok=True)
        (ROOT / "RemoteStore" / (name + ".pkg")).write_bytes(data)
        entry = '"%s": {"size": %d, "sha256": "%s"}' % (name, len(data), hashlib.sha256(data).hexdigest())
        pattern = re.compile(r'"%s": \{"size": \d+, "sha256": "[0-9a-f]*"\}' % re.escape(name))
        if not pattern.search(catalog):
            sys.exit("catalog.json has no entry for package %s" % name)
        catalog = pattern.sub(entry, catalog)
    catalog_path.write_text(catalog, encoding="utf-8")


if __name__ == "__main__":
    main()
