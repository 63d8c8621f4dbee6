#!/usr/bin/env python3
"""Packs a native build's assets for the page: one pack of what every density needs (sounds,
particle files), one of the plain pictures and one of the 2x pictures (with the plain ones that
have no 2x version), and an index, so the page fetches only the density it shows. Each pack is
named by its content (assets-1x.HASH.bin, the index names them), so a host may cache it for good
and a pack cut short in a copy can never pass for the whole one.

    pack_assets.py ASSETS_DIR OUT_DIR
"""
import hashlib
import json
import os
import re
import sys


def asset_files(folder):
    """Every file the game can ask for, by its path under `folder`."""
    names = []
    for name in sorted(os.listdir(folder)):
        if os.path.isfile(os.path.join(folder, name)) and not name.endswith(".cmake"):
            names.append(name)
    return names


def groups(folder):
    top = asset_files(folder)
    sharper = (
        set(asset_files(os.path.join(folder, "2x")))
        if os.path.isdir(os.path.join(folder, "2x"))
        else set()
    )
    pictures = [name for name in top if name.endswith(".png")]
    return {
        "common": [name for name in top if not name.endswith(".png")],
        "1x": pictures,
        "2x": ["2x/" + name for name in sorted(sharper)]
        + [name for name in pictures if name not in sharper],
    }


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as existing:
            if existing.read() == data:
                return
    with open(path, "wb") as out:
        out.write(data)


def pack_name(pack, data):
    return f"assets-{pack}.{hashlib.sha256(data).hexdigest()[:16]}.bin"


def remove_other_packs(out, pack, keep):
    """Drops the packs of earlier builds (and unnamed ones) of `pack`; a link is removed, never
    followed."""
    pattern = re.compile(rf"^assets-{re.escape(pack)}(\.[0-9a-f]{{16}})?\.bin$")
    for name in os.listdir(out):
        if name != keep and pattern.match(name):
            os.remove(os.path.join(out, name))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: pack_assets.py ASSETS_DIR OUT_DIR")
    source, out = sys.argv[1], sys.argv[2]
    if not os.path.isfile(os.path.join(source, "Title.png")):
        sys.exit(
            f"pack_assets.py: no built assets in {source}; build them natively first "
            "(cmake --preset play && cmake --build --preset play --target assets)"
        )
    os.makedirs(out, exist_ok=True)
    index = {"files": {}}
    for pack, names in groups(source).items():
        blob = bytearray()
        entries = []
        for name in names:
            with open(os.path.join(source, name), "rb") as f:
                data = f.read()
            entries.append({"path": name, "offset": len(blob), "size": len(data)})
            blob += data
        name = pack_name(pack, bytes(blob))
        remove_other_packs(out, pack, name)
        write_if_changed(os.path.join(out, name), bytes(blob))
        index["files"][pack] = name
        index[pack] = entries
    write_if_changed(os.path.join(out, "assets.json"), json.dumps(index, indent=1).encode() + b"\n")


if __name__ == "__main__":
    main()
