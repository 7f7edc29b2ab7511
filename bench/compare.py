#!/usr/bin/env python3
"""Runs benchmarks (CPU time, the wall time beside it) of one or more builds alternately, round after round, and
prints medians and ratios with the machine's load (the machine is shared, so
only figures of the same run compare).

  bench/compare.py --rounds 3 -b BM_SortByText -b BM_PeerSortByText \\
      before=/tmp/before/bench_grid_engine after=build-rel/bench/bench_grid_engine

Every benchmark runs in every program in turn within each round; the first
program is the base of the ratios, and with --peer NAME each figure is also
divided by the same program's NAME figure of the same round.

With --table FILE (bench/targets.json) the programs are build directories
(label=build-rel/bench): every measure of the file runs with its peer in each
round (a program's benchmarks in one process, a measure marked "alone" in
processes of its own), and one table says each figure, its peer's, its growth and whether its
target holds, with the load of the run:

  taskset -c 0-3 bench/compare.py --table bench/targets.json after=build-rel/bench

A benchmark run at two sizes ten times apart (BM_X/10000 beside BM_X/100000,
or BM_X/20000/10 beside BM_X/2000/10, both given with -b) also gets its
growth: the larger size's time over the smaller's, per program and round,
beside the peer's growth (the peer at the same sizes, NAME/10000 and
NAME/100000, when --peer names it without a size).
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import time


# What Google Benchmark adds to a name: a fixed time or count, a warm-up, a
# repetition count and timing by the process or the clock.
SUFFIXES = r"(/min_time:[0-9.]+s?)?(/min_warmup_time:[0-9.]+s?)?(/iterations:[0-9]+)?(/repeats:[0-9]+)?" \
    r"(/process_time)?(/real_time)?(/manual_time)?"


def run_once(program, bench, min_time):
    """One benchmark's figures, None when the program has no such benchmark (an older build)."""
    return run_many(program, [bench], min_time).get(bench)


def run_many(program, benches, min_time):
    """Several benchmarks of one program in one process: name -> figures."""
    pattern = "^(" + "|".join(re.escape(b) for b in benches) + ")" + SUFFIXES + "$"
    out = subprocess.run(
        [program, f"--benchmark_filter={pattern}", "--benchmark_format=json", f"--benchmark_min_time={min_time}"],
        check=True, capture_output=True, text=True).stdout
    found = {}
    for b in json.loads(out)["benchmarks"] if out.strip() else []:
        if b.get("run_type", "iteration") != "iteration":
            continue
        name = re.sub(SUFFIXES + "$", "", b["name"])
        if name in found:
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        extra = {k: v for k, v in b.items() if k not in (
            "name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
            "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit")}
        # CPU time: on a loaded machine the wall time mostly measures the others
        found[name] = {"ms": b["cpu_time"] * scale, "wall_ms": b["real_time"] * scale,
                       **{k: v for k, v in extra.items() if isinstance(v, (int, float))}}
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--min-time", default="0.5")
    ap.add_argument("-b", "--bench", action="append")
    ap.add_argument("--table", help="measures and targets (JSON); the programs are then build directories")
    ap.add_argument("--peer", help="a benchmark each figure is also compared with, per program and round")
    ap.add_argument("programs", nargs="+", help="label=path")
    args = ap.parse_args()
    programs = [p.split("=", 1) if "=" in p else (os.path.basename(p), p) for p in args.programs]
    if args.table:
        return run_table(args, programs)
    if not args.bench:
        ap.error("give -b BENCH (or --table FILE)")
    benches = list(dict.fromkeys(args.bench + [peer_of(b, args.peer) for b in args.bench if args.peer]))
    results = {}  # (bench, label) -> list of per-round dicts
    loads = []
    for r in range(args.rounds):
        loads.append(os.getloadavg()[0])
        for bench in benches:
            for label, path in programs:
                res = run_once(path, bench, args.min_time)
                if res:
                    results.setdefault((bench, label), []).append(res)
        print(f"round {r + 1}/{args.rounds} done, load {loads[-1]:.1f}", flush=True)
        if r == 0:
            # a name that matches nothing would silently leave its row out
            for bench in benches:
                missing = [label for label, _ in programs if (bench, label) not in results]
                if len(missing) == len(programs):
                    print(f"no benchmark named {bench} in any program", flush=True)
                elif missing:
                    print(f"no benchmark named {bench} in {', '.join(missing)}", flush=True)

    print(f"\nload average (1 min) at the rounds' start: {', '.join(f'{l:.1f}' for l in loads)}")
    print(f"{'benchmark':32} {'program':10} {'cpu ms':>10} {'wall ms':>10} {'MB/s':>8} {'vs ' + programs[0][0]:>10}"
          f"{'  vs peer' if args.peer else ''}  other")
    for bench in benches:
        for label, _ in programs:
            rows = results.get((bench, label))
            if not rows:
                continue
            ms = statistics.median(x["ms"] for x in rows)
            base = results.get((bench, programs[0][0]))
            ratio = statistics.median(x["ms"] for x in base) / ms if base else float("nan")
            mbs = [x["bytes_per_second"] / 1e6 for x in rows if "bytes_per_second" in x]
            # the user waits for the wall time: work on other threads, or waiting on them, shows there
            wall = statistics.median(x["wall_ms"] for x in rows)
            line = f"{bench:32} {label:10} {ms:10.2f} {wall:10.2f} {statistics.median(mbs) if mbs else float('nan'):8.1f} {ratio:9.2f}x"
            if args.peer:
                peer = results.get((peer_of(bench, args.peer), label))
                if peer:
                    # per round, the peer's time over ours: above 1 is faster than the peer
                    per = [p["ms"] / x["ms"] for x, p in zip(rows, peer)]
                    line += f" {statistics.median(per):7.2f}x"
            others = sorted({k for x in rows for k in x} - {"ms", "wall_ms", "bytes_per_second", "items_per_second"})
            line += "  " + " ".join(f"{k}={statistics.median(x[k] for x in rows if k in x):.4g}" for k in others)
            print(line)

    print_growth(args.bench, programs, results, args.peer)


def peer_of(bench, peer):
    """The peer of a sized benchmark is the peer at its size."""
    if peer and "/" in bench and "/" not in peer:
        return peer + bench[bench.index("/"):]
    return peer


def smaller_size(bench, benches):
    """The benchmark of the list at a tenth of this one's work: the same name
    with one size argument divided by ten, the others equal."""
    parts = bench.split("/")
    for i in range(1, len(parts)):
        if parts[i].isdigit() and int(parts[i]) % 10 == 0 and int(parts[i]) > 0:
            other = "/".join(parts[:i] + [str(int(parts[i]) // 10)] + parts[i + 1:])
            if other in benches:
                return other
    return None


def growths(results, small, large, label, key="ms"):
    """Per round, the large size's time over the small one's."""
    a, b = results.get((small, label)), results.get((large, label))
    if not a or not b:
        return None
    return [y[key] / x[key] for x, y in zip(a, b)]


def growth(results, small, large, label, key="ms"):
    """The median of the rounds' growths."""
    g = growths(results, small, large, label, key)
    return statistics.median(g) if g else None


def print_growth(benches, programs, results, peer):
    pairs = [(smaller_size(b, benches), b) for b in benches]
    pairs = [(small, large) for small, large in pairs if small]
    if not pairs:
        return
    print(f"\n{'growth x10':40} {'program':10} {'x time':>8}{'  peer x time' if peer else ''}  rounds")
    for small, large in pairs:
        for label, _ in programs:
            g = growth(results, small, large, label)
            if g is None:
                continue
            line = f"{large + ' / ' + small.split('/', 1)[1]:40} {label:10} {g:8.2f}"
            if peer:
                pg = growth(results, peer_of(small, peer), peer_of(large, peer), label)
                if pg is not None:
                    line += f" {pg:12.2f}"
            line += "  " + " ".join(f"{x:.2f}" for x in growths(results, small, large, label))
            # work split over threads: the wall clock is what the user waits for
            wall = growths(results, small, large, label, "wall_ms")
            big = results[(large, label)]
            if wall and statistics.median(x["wall_ms"] for x in big) < 0.8 * statistics.median(x["ms"] for x in big):
                line += f"  wall x {statistics.median(wall):.2f}: " + " ".join(f"{x:.2f}" for x in wall)
            print(line)


def listed(program):
    """The names of a program's benchmarks, without Google Benchmark's suffixes."""
    out = subprocess.run([program, "--benchmark_list_tests=true"], check=True, capture_output=True, text=True).stdout
    return {re.sub(SUFFIXES + "$", "", n.strip()) for n in out.splitlines() if n.strip()}


def table_peer(bench, peer, names):
    """A peer at the benchmark's size when the program has it there, else as named."""
    if not peer:
        return None
    sized = peer_of(bench, peer)
    return sized if sized in names else peer


def run_table(args, programs):
    with open(args.table) as f:
        measures = json.load(f)
    names = {}  # (label, program name) -> its benchmarks
    for label, directory in programs:
        for m in measures:
            path = os.path.join(directory, m["program"])
            if (label, m["program"]) not in names:
                names[(label, m["program"])] = listed(path) if os.access(path, os.X_OK) else set()
    # the processes to run each round, in the file's order: a program's
    # benchmarks in one process (most build a world first), a measure marked
    # "alone" (the start: a process's first application) in one of its own
    jobs = []  # (program, [benchmarks])
    shared = {}
    for m in measures:
        wanted = []
        for label, _ in programs:
            have = names[(label, m["program"])]
            for b in m["bench"]:
                for name in filter(None, [b, table_peer(b, m.get("peer"), have)]):
                    if name not in have:
                        print(f"no benchmark named {name} in {label}'s {m['program']}", flush=True)
                    elif name not in wanted:
                        wanted.append(name)
        if m.get("alone"):
            jobs.extend((m["program"], [b]) for b in wanted)
            continue
        if m["program"] not in shared:
            shared[m["program"]] = []
            jobs.append((m["program"], shared[m["program"]]))
        shared[m["program"]].extend(b for b in wanted if b not in shared[m["program"]])
    results, loads = {}, []
    for r in range(args.rounds):
        start = os.getloadavg()[0]
        for prog, benches in jobs:
            for label, directory in programs:
                mine = [b for b in benches if b in names[(label, prog)]]
                if not mine:
                    continue
                loads.append(os.getloadavg()[0])
                began = time.monotonic()
                for bench, res in run_many(os.path.join(directory, prog), mine, args.min_time).items():
                    results.setdefault((prog, bench, label), []).append(res)
                print(f"  {label} {prog}: {len(mine)} benchmarks, {time.monotonic() - began:.0f} s", flush=True)
        print(f"round {r + 1}/{args.rounds} done, load {start:.1f} at its start", flush=True)

    def med(prog, bench, label, key="ms"):
        rows = results.get((prog, bench, label))
        return statistics.median(x[key] for x in rows) if rows else None

    def per_round(prog, a, b, label, key="ms"):
        """Per round, b's figure over a's (rounds where both ran)."""
        ra, rb = results.get((prog, a, label)), results.get((prog, b, label))
        if not ra or not rb:
            return None
        return statistics.median(y[key] / x[key] for x, y in zip(ra, rb))

    print(f"\nload average (1 min) while the benchmarks ran: {min(loads):.1f}–{max(loads):.1f} "
          f"(median {statistics.median(loads):.1f}); {os.cpu_count()} cores, this run on "
          f"{len(os.sched_getaffinity(0))}")
    print("\n| measure | program | target | cpu ms | wall ms | peer cpu ms (×) | growth ×10 (peer) | met |")
    print("|---|---|---|---|---|---|---|---|")
    verdicts = []
    for m in measures:
        target = m.get("target", {})
        for label, _ in programs:
            prog, have = m["program"], names[(label, m["program"])]
            first = m["bench"][0]
            cpu, wall = med(prog, first, label), med(prog, first, label, "wall_ms")
            if cpu is None:
                print(f"| {m['measure']} | {label} | {describe(target)} | — | — | — | — | not run |")
                verdicts.append(False)
                continue
            peer = table_peer(first, m.get("peer"), have)
            peer_cpu = med(prog, peer, label) if peer else None
            vs_peer = per_round(prog, peer, first, label) if peer_cpu else None
            cells = [f"{cpu:.2f}", f"{wall:.2f}",
                     f"{peer_cpu:.2f} ({vs_peer:.2f}×)" if peer_cpu else "—"]
            growth = peer_growth = None
            if len(m["bench"]) > 1:
                # the target is for the first size; the growth from the smaller to the larger
                small, large = m["bench"][:2] if smaller_size(m["bench"][1], m["bench"][:1]) else m["bench"][1::-1]
                growth = per_round(prog, small, large, label)
                if peer:
                    small_peer, large_peer = (table_peer(b, m.get("peer"), have) for b in (small, large))
                    if small_peer != large_peer:
                        peer_growth = per_round(prog, small_peer, large_peer, label)
                wall_growth = per_round(prog, small, large, label, "wall_ms")
                cells.append(f"{growth:.2f}" + (f" ({peer_growth:.2f})" if peer_growth else "")
                             + (f", wall {wall_growth:.2f}" if wall_growth and abs(wall_growth - growth) > 0.5 else "")
                             if growth else "—")
            else:
                cells.append("—")
            checks = {"cpu_ms": cpu, "wall_ms": wall, "vs_peer": vs_peer, "growth": growth}
            # other targets name a counter of the benchmark (from_exec_ms)
            checks.update({k: med(prog, first, label, k) for k in target if k not in checks})
            met = all(checks[k] is not None and checks[k] <= v for k, v in target.items())
            shown = [f"{k} {checks[k]:.4g}" for k in target if k not in ("cpu_ms", "wall_ms", "vs_peer", "growth")
                     and checks[k] is not None]
            if shown:
                cells[1] += " (" + ", ".join(shown) + ")"
            verdicts.append(met)
            name = m["measure"] + (f" ({first}" + (f", {m['bench'][1]}" if len(m["bench"]) > 1 else "") + ")")
            print(f"| {name} | {label} | {describe(target)} | {' | '.join(cells)} | "
                  f"{('yes' if met else 'NO') if target else '—'} |")
    print(f"\n{sum(verdicts)} of {len(verdicts)} rows met or without a target")


def describe(target):
    words = {"cpu_ms": "≤ {} ms CPU", "wall_ms": "≤ {} ms wall", "vs_peer": "≤ {}× the peer", "growth": "×10 work ≤ ×{} time"}
    return ", ".join(words.get(k, "≤ {} " + k).format(v) for k, v in target.items()) or "—"


if __name__ == "__main__":
    main()
