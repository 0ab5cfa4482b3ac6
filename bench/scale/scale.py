"""Driver of bench/scale/run.sh: makes the trees, times the commands side by
side (alternating, best of N), and prints ratios, peak memory and exponents."""
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

briefcase, baseline = sys.argv[1], sys.argv[2]
scale_max = int(os.environ.get("SCALE_MAX", "10000"))
scale_min = int(os.environ.get("SCALE_MIN", "0"))
runs_default = int(os.environ.get("RUNS", "3"))
PER_FOLDER = 50  # files a folder in the tree shape

SHAPES = [
    ("folder", [1000, 10000, 100000]),
    ("tree", [10000, 100000, 1000000]),
]

PATTERN = bytes(range(256)) * 6


def make_office(top, shape, files):
    """shape folder: top/F000000.TXT... (the files of the folder add-tree is
    given, as a folder of photos is); tree: top/D0000/F00.TXT..."""
    if shape == "folder":
        dirs = [(top, files)]
    else:
        dirs = [(os.path.join(top, "D%05d" % d), PER_FOLDER) for d in range(files // PER_FOLDER)]
    for d, (path, count) in enumerate(dirs):
        os.makedirs(path, exist_ok=True)
        for f in range(count):
            size = 100 + (d * 131 + f * 37) % 1000
            start = (d + f) & 0xFF
            fd = os.open(os.path.join(path, "F%06d.TXT" % f), os.O_WRONLY | os.O_CREAT, 0o644)
            os.write(fd, PATTERN[start:start + size])
            os.close(fd)
    return [p for p, _ in dirs]


RSS_FILE = None


def measure(argv, shell=False):
    """(wall seconds, peak resident KiB) of one run, output discarded. GNU time
    reports the peak: a child forked from this interpreter would count the
    interpreter's own pages as its peak."""
    if not shell:
        argv = ["/usr/bin/time", "-f", "%M", "-o", RSS_FILE] + argv
    start = time.perf_counter()
    subprocess.run(argv, shell=shell, executable="/bin/bash" if shell else None,
                   stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    rss = 0
    if not shell:
        with open(RSS_FILE) as f:
            rss = int(f.read().split()[-1])
    return wall, rss


def side_by_side(runs, commands):
    """commands: name -> (setup callable or None, argv, shell). Runs them in
    turn, runs times; best wall time and the peak memory of that run."""
    best = {}
    names = list(commands)
    for run in range(runs):
        # Each run starts with another command, so none always goes first.
        for name in names[run % len(names):] + names[:run % len(names)]:
            setup, argv, shell = commands[name]
            if setup:
                setup()
            wall, rss = measure(argv, shell)
            if name not in best or wall < best[name][0]:
                best[name] = (wall, rss)
    return best


def run_shape(work, shape, files):
    office = os.path.join(work, "office")
    media = os.path.join(work, "media")
    copy = os.path.join(work, "copy")
    for p in (office, media, copy):
        shutil.rmtree(p, ignore_errors=True)
    os.makedirs(media)
    print("bench/scale: making %s of %d files" % (shape, files), file=sys.stderr, flush=True)
    folders = make_office(os.path.join(office, "W"), shape, files)
    subprocess.run(["sync"], check=True)
    env_drives = ["--drive", "C=" + office, "--drive", "A=" + media]
    runs = runs_default if files <= 100000 else 1
    bc = os.path.join(media, "BC")
    programs = {"ours": briefcase}
    if baseline:
        programs["base"] = baseline

    def fresh_bc():
        shutil.rmtree(bc, ignore_errors=True)
        os.makedirs(bc)

    def fresh_copy():
        shutil.rmtree(copy, ignore_errors=True)

    w, c = os.path.join(office, "W"), copy
    cmds = {n: (fresh_bc, [p] + env_drives + ["add-tree", "A:\\BC", "C:\\W", "*.*"], False)
            for n, p in programs.items()}
    cmds["theirs"] = (fresh_copy, "cp -rp '%s' '%s' && diff -r '%s' '%s'" % (w, c, w, c), True)
    results = {"add-tree": side_by_side(runs, cmds)}
    fresh_copy()

    cmds = {n: (None, [p] + env_drives + ["count", "A:\\BC"], False) for n, p in programs.items()}
    cmds["theirs"] = (None, "find '%s' -type f | wc -l" % bc, True)
    results["count"] = side_by_side(runs, cmds)
    out = subprocess.run([briefcase] + env_drives + ["count", "A:\\BC"], capture_output=True,
                         text=True).stdout.strip()
    print("bench/scale: count says %s, %d made" % (out, files), file=sys.stderr)

    # 1 % of the office files edited (size differs), 1 % dated later (same
    # size), 1 % new; the rest equal, so their contents are compared.
    step = 100
    n = 0
    for folder in folders:
        for name in sorted(os.listdir(folder)):
            n += 1
            if n % step == 7:
                with open(os.path.join(folder, name), "ab") as f:
                    f.write(b"edited\n")
            elif n % step == 8:
                os.utime(os.path.join(folder, name), (1893456000, 1893456000))
            elif n % step == 9:
                with open(os.path.join(folder, "NEW%05d.TXT" % (n // step)), "wb") as f:
                    f.write(b"new\n")
    src = os.path.join(office, "W") + "/"
    dst = os.path.join(media, "BC", "C", "W") + "/"
    cmds = {n: (None, [p] + env_drives + ["status", "A:\\BC"], False) for n, p in programs.items()}
    cmds["theirs"] = (None, ["rsync", "-rtn", "-i", src, dst], False)
    cmds["theirs-c"] = (None, ["rsync", "-rtnc", "-i", src, dst], False)
    results["status"] = side_by_side(runs, cmds)
    return results


def ratio(a, b):
    return a / b if b > 0 else float("nan")


def main():
    global RSS_FILE
    work = tempfile.mkdtemp(prefix="bench-scale-")
    RSS_FILE = os.path.join(work, "rss")
    table = []  # (shape, files, op, results)
    try:
        for shape, sizes in SHAPES:
            for files in sizes:
                if files > scale_max or files < scale_min:
                    continue
                for op, res in run_shape(work, shape, files).items():
                    table.append((shape, files, op, res))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    theirs_name = {"add-tree": "cp -rp + diff -r", "count": "find | wc -l",
                   "status": "rsync -rtn -i"}
    target = {"add-tree": "<= 1.0", "count": "<= 2.0", "status": "<= 1.5"}
    print("== bench/scale (best of %d; 1 above 100,000 files)" % runs_default)
    print("%-7s %9s %-9s %9s %9s %7s %-7s %9s %-24s" % (
        "shape", "files", "op", "ours s", "theirs s", "ratio", "target", "peak KiB", "vs"))
    for shape, files, op, res in table:
        ours, theirs = res["ours"], res["theirs"]
        print("%-7s %9d %-9s %9.3f %9.3f %7.2f %-7s %9d %-24s" % (
            shape, files, op, ours[0], theirs[0], ratio(ours[0], theirs[0]), target[op],
            ours[1], theirs_name[op]))
        if op == "status":
            print("%-7s %9s %-9s %9s %9.3f %7.2f %-7s %9s %-24s" % (
                "", "", "", "", res["theirs-c"][0], ratio(ours[0], res["theirs-c"][0]),
                "<= 0.8", "", "rsync -rtnc -i"))
    print("== growth exponents (1.0 is a straight line; target <= 1.1)")
    for shape, _ in SHAPES:
        for op in ("add-tree", "count", "status"):
            rows = [(f, r) for s, f, o, r in table if s == shape and o == op]
            for (f1, r1), (f2, r2) in zip(rows, rows[1:]):
                def exp(key):
                    return math.log(r2[key][0] / r1[key][0]) / math.log(f2 / f1)
                line = "%-7s %-9s %7d -> %-8d ours %5.2f  theirs %5.2f" % (
                    shape, op, f1, f2, exp("ours"), exp("theirs"))
                if "base" in r1:
                    line += "  baseline %5.2f" % exp("base")
                print(line)
    if baseline:
        print("== the baseline build, same trees, same run (ratio to the same tools)")
        for shape, files, op, res in table:
            base, theirs = res["base"], res["theirs"]
            print("%-7s %9d %-9s %9.3f %9.3f %7.2f %9d KiB" % (
                shape, files, op, base[0], theirs[0], ratio(base[0], theirs[0]), base[1]))


main()
