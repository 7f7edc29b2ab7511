#!/usr/bin/env python3
"""A cold start without a memory hog and without dropping the system's caches:
the page cache of exactly the files a program reads is evicted before it runs.

  bench/cold_files.py record LIST -- PROGRAM [ARGS...]
      runs PROGRAM once under strace and writes the regular files it opened
      (libraries, plugins, fonts, translations, fontconfig caches, itself) to LIST
  bench/cold_files.py evict LIST
      evicts those files (posix_fadvise DONTNEED) and says how much of them was
      cached before and after; pages mapped by another live process stay
  bench/cold_files.py wrap WRAPPER -- PROGRAM [ARGS...]
      records PROGRAM's files (WRAPPER.files; ARGS given after PROGRAM are for
      that one recording run only) and writes WRAPPER, an executable
      that evicts them and then execs PROGRAM with its own arguments, so that
      compare.py runs it as a program; with --warm (before the --) it evicts
      nothing, so that warm runs count their time from the same moment; with
      --launcher BIN/kelvo it starts PROGRAM through the program's launcher,
      as the program starts:

  bench/cold_files.py wrap /tmp/cold-after -- build-rel/bench/bench_start \
      --benchmark_filter=BM_StartUpToFirstPaint
  taskset -c 0-3 python3 bench/compare.py -b BM_StartUpToFirstPaint after=/tmp/cold-after

The report of each eviction goes to stderr (and to $KELVO_COLD_LOG when set),
so the benchmark's JSON on stdout stays clean.
"""
import ctypes
import ctypes.util
import mmap
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_libc.mmap.restype = ctypes.c_void_p
_libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_long]
_libc.munmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
_libc.mincore.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_char_p]
PAGE = mmap.PAGESIZE
POSIX_FADV_DONTNEED = 4
# Never evicted: not files, or what the run itself writes.
SKIP = re.compile(r"^/(proc|sys|dev|run)/")


def resident(path):
    """Bytes of the file in the page cache (mincore over a read-only mapping)."""
    try:
        fd = os.open(path, os.O_RDONLY)
    except OSError:
        return 0
    try:
        size = os.fstat(fd).st_size
        if size == 0:
            return 0
        addr = _libc.mmap(None, size, mmap.PROT_READ, mmap.MAP_SHARED, fd, 0)
        if addr in (None, ctypes.c_void_p(-1).value):
            return 0
        pages = (size + PAGE - 1) // PAGE
        vec = ctypes.create_string_buffer(pages)
        try:
            if _libc.mincore(ctypes.c_void_p(addr), size, vec) != 0:
                return 0
            return sum(b & 1 for b in vec.raw) * PAGE
        finally:
            _libc.munmap(ctypes.c_void_p(addr), size)
    finally:
        os.close(fd)


def evict(paths):
    before = after = total = 0
    for p in paths:
        try:
            fd = os.open(p, os.O_RDONLY)
        except OSError:
            continue
        try:
            total += os.fstat(fd).st_size
            before += resident(p)
            os.posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)
        after += resident(p)
    return total, before, after


def read_list(path):
    with open(path) as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def record(list_path, argv):
    """The regular files the program opened for reading, itself first."""
    with tempfile.TemporaryDirectory() as d:
        trace = os.path.join(d, "trace")
        subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat,open,execve", "-o", trace, *argv],
                       stdout=subprocess.DEVNULL, check=True)
        opened = [os.path.realpath(argv[0])]
        pat = re.compile(r'(?:openat\([^,]+, |open\(|execve\()"((?:[^"\\]|\\.)*)"(.*)\) = (\d+)')
        with open(trace, errors="replace") as f:
            for line in f:
                m = pat.search(line)
                if not m or ("O_WRONLY" in m.group(2) or "O_RDWR" in m.group(2) or "O_CREAT" in m.group(2)):
                    continue
                p = os.path.realpath(m.group(1))
                if not SKIP.match(p) and os.path.isfile(p):
                    opened.append(p)
    files = list(dict.fromkeys(opened))
    with open(list_path, "w") as f:
        f.write("".join(p + "\n" for p in files))
    return files


def report(paths):
    total, before, after = evict(paths)
    line = (f"cold_files: {len(paths)} files, {total / 2**20:.1f} MB; cached before {before / 2**20:.1f} MB, "
            f"after {after / 2**20:.1f} MB (held by other processes' mappings)\n")
    sys.stderr.write(line)
    log = os.environ.get("KELVO_COLD_LOG")
    if log:
        with open(log, "a") as f:
            f.write(line)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    cmd, target = sys.argv[1], sys.argv[2]
    rest = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if cmd == "record":
        files = record(target, rest)
        print(f"{len(files)} files written to {target}")
    elif cmd == "evict":
        report(read_list(target))
    elif cmd in ("run", "warm"):
        if cmd == "run":
            report(read_list(target))
        # the benchmark counts its wall time from here (from_exec_ms)
        os.environ["KELVO_EXEC_NS"] = str(time.clock_gettime_ns(time.CLOCK_MONOTONIC))
        os.execv(rest[0], rest)
    elif cmd == "wrap":
        opts = sys.argv[3:sys.argv.index("--")]
        warm = "--warm" in opts
        launcher = os.path.realpath(opts[opts.index("--launcher") + 1]) if "--launcher" in opts else None
        program = os.path.realpath(rest[0])
        env = ""
        argv0 = program
        if launcher:
            # the launcher reads ahead what the benchmark's last start touched
            # (the benchmark keeps its cache there), then execs the benchmark
            cache = os.path.join(tempfile.gettempdir(), "kelvo-bench-start-cache")
            os.environ.update(KELVO_LAUNCH_APP=program, XDG_CACHE_HOME=cache)
            env = f"KELVO_LAUNCH_APP={shlex.quote(program)} XDG_CACHE_HOME={shlex.quote(cache)} "
            argv0 = launcher
        files = [] if warm else record(target + ".files", [argv0, *rest[1:]])
        me = os.path.realpath(__file__)
        with open(target, "w") as f:
            f.write("#!/bin/sh\n"
                    f"{env}exec {shlex.quote(sys.executable)} {shlex.quote(me)} {'warm' if warm else 'run'}"
                    f" {shlex.quote(target + '.files')} -- {shlex.quote(argv0)} \"$@\"\n")
        os.chmod(target, 0o755)
        print(f"{target}: evicts {len(files)} files, then runs {argv0}")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
