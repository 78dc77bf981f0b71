#!/usr/bin/env python3
"""Checks the engine's layout rules (engine/README.md):

- the engine's folders are layers, each including only itself and the layers below it:
  platform <- format <- work <- recovery <- job;
- the engine's files form no include loop: a header and its source count as one file, and no
  such file includes itself back through others;
- the front ends (cli/, app/, ui/, integration/) and what they share (console/) include only
  the engine headers that engine/README.md lists as public;
- no front end includes another front end's files: the command line, the window (app/ and its
  widgets in ui/) and the file-manager integration share code only through a folder they all
  may sit on (console/, the engine), which itself includes no front end's files.

Usage: check_layout.py SOURCE_DIR. Prints each breach and exits 1 when there is one.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Each front end with its folders; a file may include files of its own front end's folders.
FRONT_ENDS = {
    "command line": ("cli",),
    "window": ("app", "ui"),
    "file-manager integration": ("integration",),
}
# Folders every front end may include from; they include no front end's files.
SHARED = ("console",)
# The engine's folders from the bottom up: system services; the bytes of the format (trailer,
# stamp, key stream, checksums, names); the records a job works with and the steps on them;
# in-place jobs and their recovery; the passes of each method and the job as a whole.
LAYERS = ("platform", "format", "work", "recovery", "job")


def sources(folder):
    for root, _, names in os.walk(folder):
        for name in names:
            if name.endswith((".h", ".cpp")):
                yield os.path.join(root, name)


def engine_graph(engine):
    """Include edges between the engine's files, a header and its source as one node."""
    graph = {}
    for path in sources(engine):
        node = os.path.splitext(os.path.relpath(path, engine))[0]
        with open(path, encoding="utf-8") as text:
            for included in INCLUDE.findall(text.read()):
                if os.path.exists(os.path.join(engine, included)):
                    target = os.path.splitext(included)[0]
                    if target != node:
                        graph.setdefault(node, set()).add(target)
        graph.setdefault(node, set())
    return graph


def layer_breaches(graph):
    """Every include of a file in a higher layer, or in a folder that is no layer."""
    found = []
    for node, targets in sorted(graph.items()):
        folder = node.split("/", 1)[0]
        if folder not in LAYERS:
            found.append(f"engine/{node}: {folder}/ is not one of the layers {', '.join(LAYERS)}")
            continue
        for target in sorted(targets):
            other = target.split("/", 1)[0]
            if other in LAYERS and LAYERS.index(other) > LAYERS.index(folder):
                found.append(f"engine/{node} includes {target}: {other}/ is above {folder}/")
    return found


def loops(graph):
    """Every strongly connected group of more than one node (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(graph[node]):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def public_headers(readme):
    with open(readme, encoding="utf-8") as text:
        section = text.read().split("## Public headers", 1)[1]
    return set(re.findall(r"^\| `([a-z]+/[A-Za-z0-9_]+\.h)` \|", section, re.M))


def front_end_includes(source_dir):
    """(file, included name) for every quoted include of the front ends and shared folders."""
    folders = [f for group in FRONT_ENDS.values() for f in group] + list(SHARED)
    for folder in folders:
        for path in sorted(sources(os.path.join(source_dir, folder))):
            with open(path, encoding="utf-8") as text:
                for included in INCLUDE.findall(text.read()):
                    yield path, included


def cross_includes(source_dir):
    """Includes that reach another front end's file. A name is found as the compiler finds it:
    beside the including file, then in the folders on its include path (its own front end's and
    the shared ones), then, written with a folder, from the source root."""
    owner = {f: name for name, group in FRONT_ENDS.items() for f in group}
    breaches = []
    for path, included in front_end_includes(source_dir):
        folder = os.path.relpath(path, source_dir).split(os.sep)[0]
        own = FRONT_ENDS[owner[folder]] if folder in owner else (folder,)
        candidates = [os.path.join(os.path.dirname(path), included)]
        candidates += [os.path.join(source_dir, f, included) for f in list(own) + list(SHARED)]
        candidates += [os.path.join(source_dir, f, included) for f in owner]
        candidates.append(os.path.join(source_dir, included))
        found = next((c for c in candidates if os.path.exists(c)), None)
        if found is None:
            continue
        other = os.path.relpath(os.path.normpath(found), source_dir).split(os.sep)[0]
        if other in owner and other not in own:
            who = f"the {owner[folder]}" if folder in owner else f"the shared {folder}/"
            breaches.append(f"{os.path.relpath(path, source_dir)} includes {included} "
                            f"({other}/): {who} may not include the {owner[other]}'s files")
    return breaches


def main(source_dir):
    engine = os.path.join(source_dir, "engine")
    breaches = []
    graph = engine_graph(engine)
    breaches.extend(layer_breaches(graph))
    for group in loops(graph):
        breaches.append("include loop: " + " -> ".join(group))
    public = public_headers(os.path.join(engine, "README.md"))
    if not public:
        breaches.append("engine/README.md lists no public header")
    for path, included in front_end_includes(source_dir):
        inside = os.path.exists(os.path.join(engine, included))
        if inside and included not in public:
            breaches.append(f"{os.path.relpath(path, source_dir)} includes {included}, "
                            "which is not a public header of the engine")
    breaches.extend(cross_includes(source_dir))
    for breach in breaches:
        print(breach)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
