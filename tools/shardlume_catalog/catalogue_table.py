#!/usr/bin/env python3
"""Writes the table of the demo catalogue's pictures (category, picture, pieces, source) into a
Markdown file, between the lines "<!-- pictures -->" and "<!-- end of pictures -->".

Usage: catalogue_table.py SOURCE_FOLDER MARKDOWN_FILE
"""
import json
import os
import sys

PACKAGES = {"fluent-emoji-flat": "@iconify-json/fluent-emoji-flat", "twemoji": "@twemoji/svg"}
START, END = "<!-- pictures -->", "<!-- end of pictures -->"


def rows(source):
    with open(os.path.join(source, "catalogue.json")) as f:
        catalogue = json.load(f)
    titles = {c["folder"]: c["title"] for c in catalogue["categories"] if "folder" in c}
    scenes = os.path.join(source, "scenes")
    folders = [c["folder"] for c in catalogue["categories"] if "folder" in c]
    folders += sorted(f for f in os.listdir(scenes) if f not in folders)
    for folder in folders:
        for name in sorted(os.listdir(os.path.join(scenes, folder))):
            with open(os.path.join(scenes, folder, name)) as f:
                scene = json.load(f)
            art = []
            for subject in scene["subjects"]:
                package, _, icon = subject["art"].partition(":")
                art.append("%s `%s`" % (PACKAGES[package], icon))
            yield "| %s | %s (`%s/%s`) | %s | %s on our %s backdrop |" % (
                titles.get(folder, folder.capitalize()), scene["title"], folder, name[:-5], format(scene["pieces"], ","),
                ", ".join(art), scene["background"]["kind"])


def main():
    source, markdown = sys.argv[1], sys.argv[2]
    with open(markdown) as f:
        text = f.read()
    table = ["| Category | Picture | Pieces | Source |", "|---|---|---|---|"] + list(rows(source))
    if START in text:
        head, rest = text.split(START, 1)
        tail = rest.split(END, 1)[1]
    else:
        head, tail = text.rstrip("\n") + "\n\n", "\n"
    with open(markdown, "w") as f:
        f.write(head + START + "\n" + "\n".join(table) + "\n" + END + tail)


if __name__ == "__main__":
    main()
