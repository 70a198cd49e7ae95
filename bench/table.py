#!/usr/bin/env python3
"""The one table of bench/run.sh: measure, game, bare, game / bare, goal."""
import json
import re
import statistics
import sys

results, play_frame_json, whole_game_json = sys.argv[1:4]
values = {}
for line in open(results):
    key, _, value = line.strip().partition(" ")
    values.setdefault(key, []).append(value)


def number(key):
    """The median of the numbers recorded under key; None when there are none."""
    found = [float(v) for v in values.get(key, []) if re.fullmatch(r"[0-9.]+", v)]
    return statistics.median(found) if found else None


def load_field(key, name):
    text = " ".join(values.get(key, []))
    match = re.search(r"\b%s=([0-9.]+)" % name, text)
    return float(match.group(1)) if match else None


rows = []


def row(measure, game, bare, goal, unit="", ratio=None):
    def show(v):
        return "—" if v is None else ("%.3g%s" % (v, unit) if v < 1000 else "%.0f%s" % (v, unit))
    if ratio is None and game is not None and bare:
        ratio = game / bare
    rows.append((measure, show(game), show(bare), "—" if ratio is None else "%.2f" % ratio, goal))


scenes = sorted({k.split(".")[2] for k in values if k.startswith("frame.all.")})
for threads, label in (("all", "all threads"), ("1", "LP_NUM_THREADS=1")):
    for scene in scenes:
        key = "frame.%s.%s." % (threads, scene)
        emitters, particles = number(key + "emitters"), number(key + "particles")
        # The bare frame counts only when it drew the game's picture with all of the game's load.
        matched = number(key + "same") == 1 and number(key + "unmatched") == 0 and \
            number(key + "bare_particles") == particles
        row("frame, %s (%d emitters, %d particles%s), %s" % (
                scene, emitters or 0, particles or 0, "" if matched else ", NOT THE SAME LOAD", label),
            number("frame.%s.%s.game" % (threads, scene)), number("frame.%s.%s.bare" % (threads, scene)),
            "≤ 1.05", " ms")
        row("  the game's frames before the hold, moving", number(key + "moving"), None, "—", " ms")
for scene in scenes:
    # Against the same frame in the 640x480 window; the goal is 60 frames a second full screen.
    row("frame full screen 1920x1080 (3D at 1440x1080), %s, all threads; against the 640x480 window" % scene,
        number("fullscreen.%s.game" % scene), number("fullscreen.%s.window" % scene), "≤ 16.7 ms", " ms")
# Only the score service was measured (run.sh service): no frames, no start-up.
if scenes:
    row("exec to first lit menu frame, 2 cores", number("startup.game"), number("startup.bare"), "≤ 2 (and < 1 s)", " s")
    row("  against the engine alone drawing the same first lit menu frame", number("startup.game"),
        number("startup.bare_menu"), "—", " s")
    row("CPU time of start-up", number("cpu.game"), number("cpu.bare"), "—", " s")
    peak_game = max((number(k) for k in values if k.startswith("memory.") and k.endswith(".game")), default=None)
    peak_scene = max(values, key=lambda k: number(k) or 0 if k.startswith("memory.") and k.endswith(".game") else -1)
    peak_bare = number(peak_scene.replace(".game", ".bare"))
    row("peak memory in play (%s)" % peak_scene.split(".")[1],
        peak_game / 1024 if peak_game else None, peak_bare / 1024 if peak_bare else None, "≤ 1.15", " MB")
    # A whole run has no bare twin: it is shown against the bare engine's heaviest held scene, though
    # its fights reach moments busier than the held ones (more particles drawn at once).
    heaviest_bare = max((number(k) for k in values if k.startswith("memory.") and k.endswith(".bare")), default=None)
    run_peak = number("wholerun.peak")
    row("  over two whole games (won: %d) and the screens between" % (number("wholerun.won") or 0),
        run_peak / 1024 if run_peak else None, heaviest_bare / 1024 if heaviest_bare else None, "—", " MB")
    first, last = number("wholerun.menu_first"), number("wholerun.menu_last")
    row("  resident in the menu after the last game (bare: after the first)", last / 1024 if last else None,
        first / 1024 if first else None, "—", " MB")

    # The frame cap: the game at its default cap against itself uncapped.
    cap = number("pacing.menu.default.cap")
    for scene, label, goal in (("menu", "the menu", "≤ 0.3 cores"), ("stage", "stage 1 (fire held)", "—")):
        row("CPU of %s at the default cap (%s fps; bare: uncapped, %s fps)" % (
                label, "%.0f" % number("pacing.%s.default.fps" % scene) if number("pacing.%s.default.fps" % scene) else "?",
                "%.0f" % number("pacing.%s.unlimited.fps" % scene) if number("pacing.%s.unlimited.fps" % scene) else "?"),
            number("pacing.%s.default.cores" % scene), number("pacing.%s.unlimited.cores" % scene), goal, " cores")
        period = 1000.0 / cap if cap else None
        for p, p_goal in (("p50", "≈ %.2f ms" % period if period else "—"),
                          ("p99", "≤ %.2f ms" % (period + 2) if period else "—")):
            row("  frame spacing %s" % p, number("pacing.%s.default.%s_ms" % (scene, p)),
                number("pacing.%s.unlimited.%s_ms" % (scene, p)), p_goal, " ms")

    for bench in json.load(open(play_frame_json))["benchmarks"]:
        row("per-frame logic %s, allocs/frame %g" % (bench["name"], bench.get("allocs/frame", -1)),
            bench["cpu_time"] / 1000.0 if bench["time_unit"] == "ns" else bench["cpu_time"], None,
            "0 allocs in steady play" if "steady" in bench["name"] else "—", " µs")
    for bench in json.load(open(whole_game_json))["benchmarks"]:
        row("whole game headless, %.0f s of play (won: %d)" % (bench.get("game_s", 0), bench.get("won", 0)),
            bench.get("x_real_time"), None, "≥ 100 × real time", " ×", ratio=None)

# The service on each store ("game" is SQLite, the default), each against the same bare server.
for store, store_label in (("game", "SQLite"), ("postgres", "PostgreSQL")):
    for kind, label, goal in (("reads", "score table reads", "≥ 0.9"), ("submits", "valid submissions", "≥ 0.4")):
        game_key, bare_key = kind + "." + store, kind + ".bare"
        if game_key not in values:
            continue
        row("%s, %s, 50 clients (per s)" % (label, store_label), load_field(game_key, "per_s"),
            load_field(bare_key, "per_s"), goal if store == "game" else "—")
        for p in ("p50", "p99"):
            game, bare = load_field(game_key, p + "_ms"), load_field(bare_key, p + "_ms")
            # A submission's p99 on SQLite is held to a time of its own, not to the bare server's.
            wanted = "game ≤ 5 ms" if (store, kind, p) == ("game", "submits", "p99") else "—"
            row("  %s latency" % p, game, bare, wanted, " ms")
        failed = load_field(game_key, "failed")
        if failed:
            row("  failed answers (game)", failed, load_field(bare_key, "failed"), "0")

widths = [max(len(r[i]) for r in rows + [("measure", "game", "bare", "game / bare", "goal")]) for i in range(5)]
header = ("measure", "game", "bare", "game / bare", "goal")
print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows:
    print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
