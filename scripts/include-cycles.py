#!/usr/bin/env python3
"""Finds include cycles in a source tree.

    scripts/include-cycles.py [--components] [-I DIR ...] [ROOT]

Scans every .h/.hpp/.cpp under ROOT (default: src/ of this repository) for
`#include "..."` lines and resolves each name the way the compiler does for a
quoted include: beside the including file first, then in each -I folder in
order (default: the include folders of the libraries, src/runtime,
src/editor/core, src/editor/ui, src/editor/imgui-sfml and include/). Names
found nowhere under ROOT (system and package headers) are left out.

Without --components the graph is the headers' includes: a cycle means two
headers include each other, directly or through others. With --components a
header and the source file of the same name in the same folder are one node
(what a class is made of), so a source file that includes a header which in
turn leads back to that source's own header is a cycle as well: the classes
depend on each other even though no header includes itself.

Prints each cycle found (one strongly connected group of files per line,
with one path round it) and exits 1; exits 0 when there is none.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp")


def default_roots(repo):
    return [os.path.join(repo, p) for p in ("src/runtime", "src/editor/core", "src/editor/ui",
                                            "src/editor/imgui-sfml", "include")]


def scan(root):
    files = []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith(SOURCE_SUFFIXES):
                files.append(os.path.normpath(os.path.join(folder, name)))
    return sorted(files)


def resolve(name, including, include_dirs, known):
    for folder in [os.path.dirname(including)] + include_dirs:
        candidate = os.path.normpath(os.path.join(folder, name))
        if candidate in known:
            return candidate
    return None


def node_of(path, components):
    if components:
        return os.path.splitext(path)[0]
    return path


def build_graph(files, include_dirs, components):
    known = set(files)
    graph = {}
    for path in files:
        if not components and path.endswith(".cpp"):
            continue  # only headers are nodes; a source file is included by nothing
        node = node_of(path, components)
        graph.setdefault(node, set())
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            target = resolve(name, path, include_dirs, known)
            if target is None:
                continue
            other = node_of(target, components)
            if other != node:
                graph[node].add(other)
                graph.setdefault(other, set())
    return graph


def strongly_connected(graph):
    """Tarjan's algorithm without recursion: the groups of more than one node."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    groups = []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return groups


def path_round(group, graph):
    """One cycle through the group's first node, by breadth-first search."""
    members = set(group)
    start = group[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(graph[node]):
            if child == start:
                cycle = [start]
                at = node
                while at != start:
                    cycle.append(at)
                    at = previous[at]
                return [start] + list(reversed(cycle[1:])) + [start]
            if child in members and child not in previous:
                previous[child] = node
                queue.append(child)
    return group


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Finds include cycles in a source tree.")
    parser.add_argument("root", nargs="?", default=os.path.join(repo, "src"))
    parser.add_argument("-I", dest="include_dirs", action="append", default=None)
    parser.add_argument("--components", action="store_true",
                        help="a header and its source file are one node")
    args = parser.parse_args()
    root = os.path.normpath(os.path.abspath(args.root))
    if not os.path.isdir(root):
        print(f"include-cycles: {root} is no folder", file=sys.stderr)
        return 2
    include_dirs = [os.path.normpath(os.path.abspath(d)) for d in (args.include_dirs or default_roots(repo))]
    files = scan(root)
    graph = build_graph(files, include_dirs, args.components)
    groups = strongly_connected(graph)
    what = "components" if args.components else "headers"
    for group in groups:
        cycle = path_round(group, graph)
        print("include cycle among " + what + ": " +
              " -> ".join(os.path.relpath(n, root) for n in cycle))
    if groups:
        return 1
    print(f"include-cycles: no cycle among the {what} of {len(files)} files under {os.path.relpath(root, repo) if root.startswith(repo) else root}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
