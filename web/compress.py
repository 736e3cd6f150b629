#!/usr/bin/env python3
"""Writes page-sizes.json and NAME.gz beside each file of the page that is worth compressing, so the server sends it
compressed, and prints the page's weight (what a phone downloads, and what goes over the wire)."""
import gzip
import json
import os
import sys

site = sys.argv[1]
# The loading page's progress bar needs the real sizes (a compressed transfer announces less).
sizes = {n: os.path.getsize(os.path.join(site, n)) for n in ("rumble.wasm", "rumble.data", "rumble.js")
         if os.path.exists(os.path.join(site, n))}
with open(os.path.join(site, "page-sizes.json"), "w") as f:
    json.dump(sizes, f)
raw = wire = 0
for name in sorted(os.listdir(site)):
    path = os.path.join(site, name)
    if name.endswith(".gz") or not os.path.isfile(path):
        continue
    with open(path, "rb") as f:
        data = f.read()
    size = len(data)
    sent = size
    if not name.endswith(".png"):
        packed = gzip.compress(data, compresslevel=9, mtime=0)
        if len(packed) < size:
            with open(path + ".gz", "wb") as f:
                f.write(packed)
            sent = len(packed)
    raw += size
    wire += sent
print(f"page weight: {raw / 1e6:.2f} MB, {wire / 1e6:.2f} MB compressed")
