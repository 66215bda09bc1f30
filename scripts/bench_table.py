#!/usr/bin/env python3
"""Prints the performance table from the JSON results of one scripts/bench.sh run.

Every row sets a figure of the editor beside its peer measured in the same run
(Google Benchmark's CPU column: the benchmark thread's own CPU time, except the
idle row, which is the whole process's CPU over wall time) and says whether
the goal is met. A row whose benchmarks did not run says so.

    scripts/bench_table.py build/bench-results
"""
import json
import os
import sys


def load(folder):
    results = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        try:
            with open(os.path.join(folder, name)) as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        for bench in data.get("benchmarks", []):
            if bench.get("run_type", "iteration") != "iteration":
                continue
            # Names carry "/min_time:..." and similar suffixes; keep the first run.
            key = bench["name"].split("/min_time")[0].split("/iterations")[0]
            results.setdefault(key, bench)
    return results


def ms(bench):
    """CPU time in milliseconds."""
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[bench.get("time_unit", "ns")]
    return bench["cpu_time"] * scale


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/bench-results"
    r = load(folder)
    rows = []

    def row(case, today, peer, ratio, goal, met):
        rows.append((case, today, peer, ratio, goal, "met" if met else ("not met" if met is not None else "-")))

    def missing(case, goal, why="not measured in this run"):
        rows.append((case, why, "-", "-", goal, "-"))

    idle = r.get("BM_IdleEditor")
    if idle:
        tiled = idle.get("tiled_pct", -1)
        row("idle editor, empty level", "%.2f %% of a core" % idle["editor_pct"],
            ("Tiled %.2f %%" % tiled if tiled >= 0 else "Tiled not installed") +
            "; drawing every pass %.1f %%" % idle["drawing_pct"],
            "%.3f of drawing" % idle["idle_per_drawing"], "<= 3 % of a core", idle["editor_pct"] <= 3.0)
    else:
        missing("idle editor, empty level", "<= 3 % of a core")

    sprites, floor = r.get("BM_Frame10000Sprites20Layers"), r.get("BM_PeerSprites/10000")
    if sprites and floor:
        ratio = ms(sprites) / ms(floor)
        row("10,000 sprites", "%.2f ms" % ms(sprites), "plain SFML %.2f ms" % ms(floor), "%.2f x" % ratio,
            "<= 1.1 x the floor", ratio <= 1.1)
        for count in (20000, 40000):
            frame, peer = r.get("BM_FrameSprites20Layers/%d" % count), r.get("BM_PeerSprites/%d" % count)
            if frame and peer:
                ratio = ms(frame) / ms(peer)
                row("%d sprites" % count, "%.2f ms (%.2f x of 10k)" % (ms(frame), ms(frame) / ms(sprites)),
                    "plain SFML %.2f ms" % ms(peer), "%.2f x" % ratio, "linear, <= 1.1 x", ratio <= 1.1)
    else:
        missing("10,000 sprites", "<= 1.1 x the floor")

    for label, key, goal_ratio in (("490,000 Points updated + uploaded (one system's cap)", "type:0/live:490000/list:0", 1.3),
                                   ("160,000 Quads updated + uploaded", "type:7/live:160000/list:0", 1.5)):
        update, copy = r.get("BM_Update/" + key), r.get("BM_CopyBound/" + key)
        if update and copy:
            ratio = ms(update) / ms(copy)
            row(label, "%.2f ms" % ms(update), "memcpy %.2f ms" % ms(copy), "%.1f x" % ratio,
                "<= %.1f x the copy" % goal_ratio, ratio <= goal_ratio)
        else:
            missing(label, "<= %.1f x the copy" % goal_ratio)

    thumbs = r.get("BM_ThumbnailsOfImages")
    if thumbs and "max_frame_ms" in thumbs and "idle_frame_ms" in thumbs:
        # Wall times of whole frames (poll, drawing, display) of files_bench's 60 Hz loop.
        worst, idle = thumbs["max_frame_ms"], thumbs["idle_frame_ms"]
        row("thumbnail Refresh (500 images 256^2), longest wall frame",
            "%.1f ms (panel's own work %.2f ms)" % (worst, thumbs.get("max_poll_ms", -1)),
            "same loop without a job %.1f ms" % idle, "%.2f x" % (worst / idle if idle > 0 else 0),
            "no wall frame above 20 ms", worst <= 20.0)
    else:
        missing("thumbnail Refresh (500 images 256^2)", "no wall frame above 20 ms")

    text, streamed = r.get("BM_ProjectText"), r.get("BM_ProjectTextStreamPeer")
    if text and streamed:
        row("project text of the big level (the writer)", "%.2f ms" % ms(text),
            "stream formatting %.2f ms" % ms(streamed), "%.1fx faster" % (ms(streamed) / ms(text)),
            ">= 4x faster", ms(streamed) / ms(text) >= 4.0)
    else:
        missing("project text of the big level (the writer)", ">= 4x faster")
    snapshot, frame = r.get("BM_ProjectSnapshot"), r.get("BM_FrameBigLevel")
    if snapshot and frame:
        # An autosave takes a snapshot on the main thread; its worker makes the text and writes it.
        row("autosave on the big level (snapshot on the main thread)", "%.2f ms" % ms(snapshot),
            "baseline frame %.2f ms" % ms(frame), "+%.2f ms" % ms(snapshot),
            "frame <= baseline + 2 ms", ms(snapshot) <= 2.0)
    else:
        missing("autosave on the big level", "frame <= baseline + 2 ms")
    save, frame = r.get("BM_SaveLargeLevel"), r.get("BM_FrameBigLevel")
    if save and frame:
        row("save on the big level (text + write, main thread)", "%.2f ms" % ms(save),
            "baseline frame %.2f ms" % ms(frame), "%.1f frames" % (ms(save) / ms(frame)),
            "frame <= baseline + 2 ms", ms(save) <= 2.0)
    else:
        missing("save on the big level", "frame <= baseline + 2 ms")

    ours, tiled = r.get("BM_RoundTripCsv500"), r.get("BM_TiledRoundTripCsv500")
    if ours and tiled and not tiled.get("error_occurred"):
        # Manual (wall) time: real_time, not the CPU column.
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[ours.get("time_unit", "ns")]
        mine, theirs = ours["real_time"] * scale, tiled["real_time"] * scale
        row("TMX 500^2 round trip, CSV (wall)", "%.1f ms" % mine, "Tiled --export-map %.1f ms" % theirs,
            "%.1f x faster" % (theirs / mine), ">= 3 x faster than Tiled", theirs / mine >= 3.0)
    else:
        missing("TMX 500^2 round trip, CSV", ">= 3 x faster than Tiled")

    empty, bare = r.get("BM_FrameEmptyLevel"), r.get("BM_PeerBareWindow")
    if empty and bare:
        ratio = ms(empty) / ms(bare)
        row("empty level frame", "%.2f ms" % ms(empty), "bare SFML window %.2f ms" % ms(bare), "%.2f x" % ratio,
            "<= 1.5 x the bare window", ratio <= 1.5)
    else:
        missing("empty level frame", "<= 1.5 x the bare window")

    header = ("case", "today", "peer, same run", "ratio", "goal", "")
    widths = [max(len(str(x[i])) for x in rows + [header]) for i in range(len(header))]
    line = lambda cells: "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for cells in rows:
        print(line(cells))


if __name__ == "__main__":
    main()
