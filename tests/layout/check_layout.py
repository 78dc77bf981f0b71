#!/usr/bin/env python3
"""Checks the engine's layout rules (engine/README.md):

- the engine's folders are layers, each including only itself and the layers below it:
  platform <- format <- work <- recovery <- job;
- the engine's files form no include loop: a header and its source count as one file, and no
  such file includes itself back through others;
- the front ends (cli/, app/, ui/, integration/) include only the engine headers that
  engine/README.md lists as public.

Usage: check_layout.py SOURCE_DIR. Prints each breach and exits 1 when there is one.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
FRONT_ENDS = ("cli", "app", "ui", "integration")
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
    for front_end in FRONT_ENDS:
        for path in sorted(sources(os.path.join(source_dir, front_end))):
            with open(path, encoding="utf-8") as text:
                for included in INCLUDE.findall(text.read()):
                    inside = os.path.exists(os.path.join(engine, included))
                    if inside and included not in public:
                        breaches.append(
                            f"{os.path.relpath(path, source_dir)} includes {included}, "
                            "which is not a public header of the engine")
    for breach in breaches:
        print(breach)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
