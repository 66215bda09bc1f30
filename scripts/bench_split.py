#!/usr/bin/env python3
"""Splits a callgrind profile of one thread into the editor's own work and the
software renderer's.

Usage: bench_split.py CALLGRIND_OUT [FRAMES]

Reads a callgrind output file (one thread: run valgrind with
--separate-threads=yes and pass the file of thread 1, the main thread) and
prints the instructions executed in each shared object (self cost), biggest
first, and the split:
  renderer  everything executed inside calls from other code into Mesa's
            driver (llvmpipe, the GL dispatch), LLVM or code the driver
            generated at run time, including the C library functions the
            driver calls (its copies and fills)
  editor    the rest: the editor and the libraries it calls for its own work
            (SFML, ImGui, the C and C++ libraries)
The totals are also given per frame: FRAMES, or else the number of frames the
profile holds, counted as calls of Editor::drawMenuBar() (once a frame; the
calls of the collected function itself are not all recorded).
"""
import collections
import re
import sys

RENDERER_OBJECTS = re.compile(r"(dri\.so|libgallium|libLLVM|libGLX|libGLdispatch|libglapi|libGL\.so|libdrm|\?\?\?)")


FRAME_FUNCTION = "Editor::drawMenuBar()"


def split(path):
    names = {}  # compressed name ids of objects: "(3)" -> path
    functions = {}  # compressed name ids of functions
    called_function = ""
    frames = 0
    by_object = collections.Counter()
    current = "???"
    called = None           # object of the next call (cob=), else the current one
    into_renderer = 0       # inclusive cost of calls from other code into the renderer
    skip_next_cost = False
    positions = 1
    events = None
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("positions:"):
                positions = len(line.split()[1:])
                continue
            if line.startswith("events:"):
                events = line.split()[1:]
                continue
            if line.startswith("ob="):
                current = resolve(names, line[3:])
                continue
            if line.startswith("cob="):
                called = resolve(names, line[4:])
                continue
            if line.startswith("fn="):
                resolve(functions, line[3:])
                continue
            if line.startswith("cfn="):
                called_function = resolve(functions, line[4:])
                continue
            if line.startswith("calls="):
                skip_next_cost = True  # the next cost line is the inclusive cost of that call
                if FRAME_FUNCTION in called_function:
                    frames += int(line[6:].split()[0])
                continue
            if not line or not (line[0].isdigit() or line[0] in "+-*"):
                continue
            fields = line.split()
            cost = int(fields[positions]) if len(fields) > positions else 0
            if skip_next_cost:
                skip_next_cost = False
                target = called if called is not None else current
                if is_renderer(target) and not is_renderer(current):
                    into_renderer += cost
                called = None
                continue
            by_object[current] += cost
    return by_object, into_renderer, events, frames


def is_renderer(obj):
    return bool(RENDERER_OBJECTS.search(obj))


def resolve(names, text):
    text = text.strip()
    match = re.match(r"\((\d+)\)\s*(.*)", text)
    if not match:
        return text or "???"
    key, name = match.group(1), match.group(2)
    if name:
        names[key] = name
    return names.get(key, "???")


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    by_object, into_renderer, events, counted_frames = split(sys.argv[1])
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else counted_frames
    total = sum(by_object.values()) or 1
    groups = {"renderer": into_renderer, "editor": total - into_renderer}
    print(f"event: {events[0] if events else 'Ir'}; total {total:,}; frames {frames}")
    for obj, cost in by_object.most_common(12):
        print(f"  {cost:>16,}  {100.0 * cost / total:5.1f}%  {obj}")
    for group in ("editor", "renderer"):
        line = f"{group:>9}: {groups[group]:>16,}  {100.0 * groups[group] / total:5.1f}%"
        if frames:
            line += f"  ({groups[group] / frames:,.0f} per frame)"
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
