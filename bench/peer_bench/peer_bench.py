#!/usr/bin/env python3
"""Times this runner against GoogleTest, Catch2 and doctest on the same tables.

Every table executable (bench/peer_bench/*_table.cc) holds the table that
PEER_BENCH_TABLE names; this driver runs each contestant of a workload in
turn, round after round, so that a busy moment of the machine lands on all
of them alike, and prints for each the medians of its wall time, CPU time
(user + system, its children included) and peak resident size (the largest
of its processes), and the ratio of each of ours to each peer, taken round
by round. Reports go to a scratch file. It runs on the processors it is
given: `taskset -c 0,1 build/peer_bench` gives a two-processor machine's
figures on a larger one.

Workloads: trivial tests, sleeping tests, spawning tests, tests printing
2 MiB that pass (with and without --show-output) and that fail, at 50 and
100 tests to show how the cost grows, and a process per test: ours in
process mode, ctest -j over gtest_discover_tests and over
runner_discover_tests, and a bare spawn-and-wait loop of a trivial static
program with the same parallelism.

--short runs every contestant once on tiny tables and checks that each ends
as it should (CI's check that the bench still works); its times mean
nothing. The generated build/peer_bench passes the executables' paths.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def processors():
    cpus = sorted(os.sched_getaffinity(0))
    spans, start = [], cpus[0]
    for a, b in zip(cpus, cpus[1:] + [None]):
        if b != a + 1:
            spans.append(str(start) if start == a else f"{start}-{a}")
            start = b
    model = ""
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return len(cpus), ",".join(spans), model


class Contestant:
    """One command of a workload; `ours` tells our runs from the peers'."""

    def __init__(self, label, argv, ours, ok_status, env=None):
        self.label = label
        self.argv = argv
        self.ours = ours
        self.ok_status = ok_status  # a function of the exit status
        self.env = env or {}
        self.rounds = []  # (wall s, cpu s, peak KiB)


def measure(contestant, table, launcher, output):
    env = dict(os.environ)
    env["PEER_BENCH_TABLE"] = table
    env.update(contestant.env)
    # The launcher waits for the contestant and prints what it cost; the
    # peak then starts from the launcher's size, not from this driver's.
    line = subprocess.run([launcher, output] + contestant.argv, env=env, check=True,
                          stdout=subprocess.PIPE, text=True).stdout.split()
    status, wall, cpu, peak_kib = int(line[0]), float(line[1]), float(line[2]), int(line[3])
    if not contestant.ok_status(status):
        sys.exit(f"peer_bench: {contestant.label} on {table} ended with status "
                 f"{status}: {' '.join(contestant.argv)}")
    contestant.rounds.append((wall, cpu, peak_kib))


def passes(status):
    return status == 0


def fails(status):
    return status != 0 and status > 0


def run_workload(title, table, contestants, rounds, launcher):
    # Reports go to a file, as a CI log would take them: what a framework
    # writes costs it the write, as it would on any real run.
    with tempfile.TemporaryDirectory(prefix="peer_bench.") as scratch:
        output = os.path.join(scratch, "report")
        for _ in range(rounds):
            for c in contestants:
                measure(c, table, launcher, output)
    print(f"\n{title} (PEER_BENCH_TABLE={table}), medians of {rounds} interleaved rounds")
    print(f"  {'':34} {'wall s':>9} {'cpu s':>9} {'peak MiB':>9}")
    for c in contestants:
        wall = statistics.median(r[0] for r in c.rounds)
        cpu = statistics.median(r[1] for r in c.rounds)
        rss = statistics.median(r[2] for r in c.rounds) / 1024
        print(f"  {c.label:34} {wall:9.4f} {cpu:9.4f} {rss:9.1f}")
    peers = [c for c in contestants if not c.ours]
    for mine in (c for c in contestants if c.ours):
        for peer in peers:
            ratios = [[m / p if p else float("inf") for m, p in zip(a, b)]
                      for a, b in zip(mine.rounds, peer.rounds)]
            wall, cpu, rss = (statistics.median(r[i] for r in ratios) for i in range(3))
            print(f"  {mine.label} / {peer.label}: wall {wall:.2f}x, cpu {cpu:.2f}x, "
                  f"peak {rss:.2f}x")
    return contestants


def growth(label, small, large):
    """Prints how a contestant's wall time grew from one table to a larger one."""
    ratios = [b[0] / a[0] for a, b in zip(small.rounds, large.rounds)]
    print(f"  growth of {label}: {statistics.median(ratios):.2f}x")


def ctest_project(scratch, name, exe, kind, discover_module, table):
    """Configures a ctest directory with `exe`'s tests discovered; returns it."""
    source = os.path.join(scratch, name)
    build = os.path.join(source, "build")
    os.makedirs(source)
    if kind == "gtest":
        register = (f"include(GoogleTest)\n"
                    f"gtest_discover_tests(table DISCOVERY_MODE PRE_TEST)\n")
    else:
        register = f"include({discover_module})\nrunner_discover_tests(table)\n"
    with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
        f.write("cmake_minimum_required(VERSION 3.25)\n"
                f"project({name} NONE)\n"
                "enable_testing()\n"
                "add_executable(table IMPORTED)\n"
                f"set_target_properties(table PROPERTIES IMPORTED_LOCATION [==[{exe}]==])\n"
                + register)
    env = dict(os.environ, PEER_BENCH_TABLE=table)
    subprocess.run(["cmake", "-S", source, "-B", build], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    return build


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runner", required=True)
    parser.add_argument("--gtest")
    parser.add_argument("--catch2")
    parser.add_argument("--doctest")
    parser.add_argument("--trivial", required=True, help="a trivial static program")
    parser.add_argument("--spawn-loop", required=True)
    parser.add_argument("--measure", required=True, help="the launcher that measures a run")
    parser.add_argument("--discover-module", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--short", action="store_true")
    parser.add_argument("--only", help="comma-separated workloads: trivial,sleep,spawn,"
                        "print,process")
    args = parser.parse_args()

    n, cpus, model = processors()
    rounds = 1 if args.short else args.rounds
    if args.short:
        sizes = dict(trivial=300, sleep=16, spawn=6, print=6, print_bytes=65536, process=30)
    else:
        sizes = dict(trivial=10000, sleep=200, spawn=100, print=50, print_bytes=2 << 20,
                     process=1000)
    only = set(args.only.split(",")) if args.only else None
    print(f"peer_bench on {n} processor(s) ({cpus}){': ' + model if model else ''}")
    missing = [name for name in ("gtest", "catch2", "doctest") if not getattr(args, name)]
    if missing:
        print(f"not built, so left out: {', '.join(missing)} "
              "(bash scripts/setup.sh peer_bench installs them; then configure again)")

    def peers(ok):
        found = []
        if args.gtest:
            found.append(Contestant("googletest", [args.gtest], False, ok))
        if args.catch2:
            found.append(Contestant("catch2", [args.catch2], False, ok))
        if args.doctest:
            found.append(Contestant("doctest", [args.doctest], False, ok))
        return found

    def ours(label, extra, ok, env=None):
        return Contestant(label, [args.runner] + extra, True, ok, env)

    workers = ["--test-threads", str(n)]

    if not only or "trivial" in only:
        run_workload(f"{sizes['trivial']} trivial tests", f"trivial:{sizes['trivial']}",
                     [ours("runner, 1 worker", ["--test-threads", "1"], passes),
                      ours(f"runner, {n} workers", workers, passes)] + peers(passes), rounds, args.measure)
    if not only or "sleep" in only:
        run_workload(f"{sizes['sleep']} tests sleeping 10 ms", f"sleep:{sizes['sleep']}",
                     [ours(f"runner, {n} workers", workers, passes)] + peers(passes), rounds, args.measure)
    if not only or "spawn" in only:
        run_workload(f"{sizes['spawn']} tests each starting /bin/true 3 times",
                     f"spawn:{sizes['spawn']}",
                     [ours(f"runner, {n} workers", workers, passes)] + peers(passes), rounds, args.measure)
    if not only or "print" in only:
        bytes_ = sizes["print_bytes"]
        for kind, ok, extras in (
                ("print_pass", passes, [("", []), (", --show-output", ["--show-output"])]),
                ("print_fail", fails, [("", [])])):
            tables = {}
            for count in (sizes["print"], 2 * sizes["print"]):
                verdict = "passing" if kind == "print_pass" else "failing"
                tables[count] = run_workload(
                    f"{count} {verdict} tests printing {bytes_} bytes each",
                    f"{kind}:{count}:{bytes_}",
                    [ours(f"runner, {n} workers{suffix}", workers + extra, ok)
                     for suffix, extra in extras] + peers(ok), rounds, args.measure)
            small, large = tables[sizes["print"]], tables[2 * sizes["print"]]
            print(f"  from {sizes['print']} to {2 * sizes['print']} tests:")
            for a, b in zip(small, large):
                growth(a.label, a, b)
    if not only or "process" in only:
        count = sizes["process"]
        table = f"trivial:{count}"
        scratch = tempfile.mkdtemp(prefix="peer_bench.")
        try:
            contestants = [ours(f"runner, process mode, {n} workers", workers, passes,
                                {"TEST_RUNNER_ISOLATION": "process"})]
            runner_dir = ctest_project(scratch, "runner_ctest", args.runner, "runner",
                                       args.discover_module, table)
            contestants.append(Contestant(f"ctest -j {n}, runner_discover_tests",
                                          ["ctest", "--test-dir", runner_dir, "-j", str(n)],
                                          True, passes))
            if args.gtest:
                gtest_dir = ctest_project(scratch, "gtest_ctest", args.gtest, "gtest",
                                          args.discover_module, table)
                contestants.append(Contestant(f"ctest -j {n}, gtest_discover_tests",
                                              ["ctest", "--test-dir", gtest_dir, "-j", str(n)],
                                              False, passes))
            contestants.append(Contestant(f"bare spawn loop, {n} at once",
                                          [args.spawn_loop, str(count), str(n), args.trivial],
                                          False, passes))
            run_workload(f"{count} trivial tests, one process each", table, contestants,
                         rounds, args.measure)
        finally:
            shutil.rmtree(scratch)
    if args.short:
        print("\npeer_bench --short: every table ran and ended as it should")
    return 0


if __name__ == "__main__":
    sys.exit(main())
