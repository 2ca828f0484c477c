#!/usr/bin/env python3
"""Fails when an include of src/ runs against the house's layers (docs/architecture.md).

Each folder of src/ is a layer; a file may include its own layer and the layers below it, never one
above. Beside that: only app/ picks a backend, and the import uses nothing of the platform but its log.
Usage: check_layers.py [SRC_DIR]   (default: the src/ beside this script's folder)
"""
import os
import re
import sys

# Bottom to top.
LAYERS = ["platform", "vector_import", "catalogue", "game", "screen_kit", "screens", "app"]
RANK = {name: i for i, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(root):
    for folder, folders, files in os.walk(root):
        folders.sort()
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def check(root):
    faults = []
    for rel, path in sources(root):
        layer = rel.split("/")[0]
        if layer not in RANK:
            faults.append(f"{rel}: folder \"{layer}\" is no layer; place it in {LAYERS} (tools/check_layers.py)")
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for number, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            top = target.split("/")[0]
            if top not in RANK:
                continue
            where = f"{rel}:{number}"
            if RANK[top] > RANK[layer]:
                faults.append(f"{where}: {layer}/ includes \"{target}\" of {top}/, a layer above it")
            if target.startswith("platform/backends/") and layer != "app" and not rel.startswith("platform/backends/"):
                faults.append(f"{where}: only app/ picks a backend, not {layer}/ (\"{target}\")")
            if layer == "vector_import" and top == "platform" and target != "platform/core/log.h":
                faults.append(f"{where}: the import uses nothing of the platform but its log (\"{target}\")")
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layers: {len(faults)} fault(s); the layers are drawn in docs/architecture.md")
        return 1
    print("layers: every include runs down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
