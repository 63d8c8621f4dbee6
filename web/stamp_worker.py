#!/usr/bin/env python3
"""Writes the site's service worker from its template with the site's files (each with its size
and SHA-256, which the worker checks before it installs the build) and a stamp of their
content, so a browser that has the game installs the new build when any file changed and names
its cache after it. Run last, over the finished site (and again over a copy that was
changed, to publish it).

    stamp_worker.py WORKER_TEMPLATE SITE_DIR
"""
import hashlib
import json
import os
import sys

WORKER = "service-worker.js"
PLACEHOLDER = "self.ftSite = null;"


def site_files(folder):
    """The site's files by name, the worker itself left out (it carries the stamp)."""
    return sorted(
        name
        for name in os.listdir(folder)
        if name != WORKER and os.path.isfile(os.path.join(folder, name))
    )


def describe(folder, names):
    """Each file's size and SHA-256, and the stamp of them all."""
    files = {}
    digest = hashlib.sha256()
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        files[name] = {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
        digest.update(f"{name}\0{len(data)}\0".encode())
        digest.update(data)
    return digest.hexdigest()[:16], files


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: stamp_worker.py WORKER_TEMPLATE SITE_DIR")
    template, folder = sys.argv[1], sys.argv[2]
    with open(template, encoding="utf-8") as f:
        source = f.read()
    if source.count(PLACEHOLDER) != 1:
        sys.exit(f"stamp_worker.py: {template} must hold '{PLACEHOLDER}' once")
    build, files = describe(folder, site_files(folder))
    site = json.dumps({"build": build, "files": files})
    worker = source.replace(PLACEHOLDER, f"self.ftSite = {site};").encode()
    path = os.path.join(folder, WORKER)
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == worker:
                return
    # A link (a test's copy of the site) is replaced, never written through.
    if os.path.lexists(path):
        os.remove(path)
    with open(path, "wb") as out:
        out.write(worker)


if __name__ == "__main__":
    main()
