"""Driver of bench/scale/run.sh: makes the trees, times the commands side by
side (alternating, best of N), and prints ratios against their targets, peak
memory, exponents and the system calls a copy makes."""
import collections
import contextlib
import io
import math
import os
import platform
import shutil
import subprocess
import sys
import tempfile
import time

briefcase, baseline, work_parent = sys.argv[1], sys.argv[2], sys.argv[3]
scale_max = int(os.environ.get("SCALE_MAX", "10000"))
scale_min = int(os.environ.get("SCALE_MIN", "0"))
runs_default = int(os.environ.get("RUNS", "3"))
PER_FOLDER = 50  # files a folder in the tree shape
SYSCALL_FILES = 2000  # files of the system-call count (40 folders of 50)
# cp -p + cmp of every 10th of them: a process each under strace is slow, and
# small files cost them the same calls each.
THEIRS_EVERY = 10
# Ours / theirs at or below these meets the target.
TARGET = {"add-tree": 1.0, "count": 1.5, "status": 1.2, "status-c": 0.7}
TARGET_EXPONENT = 1.05  # from 10,000 files up; smaller sizes are too quick to tell
# What a size needs while it is timed: the office tree, the briefcase's copy
# and the cp copy, a block and an inode each file (4 KiB and a little more).
BYTES_PER_FILE = 3 * 4608
INODES_PER_FILE = 3.1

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


def verdict(value, target):
    return "met" if value <= target else "NOT met"


def fs_type(path):
    """The mounted file system's own name (findmnt says ext4 where stat -f
    says ext2/ext3); stat -f where there is no findmnt."""
    for argv in (["findmnt", "-n", "-o", "FSTYPE", "--target", path],
                 ["stat", "-f", "-c", "%T", path]):
        try:
            out = subprocess.run(argv, capture_output=True, text=True).stdout.strip()
        except FileNotFoundError:
            continue
        if out:
            return out.splitlines()[0]
    return "unknown"


def room_for(work, files):
    """None when the work folder can hold a size, else why not."""
    usage = shutil.disk_usage(work)
    need = files * BYTES_PER_FILE
    if usage.free < need:
        return "needs about %.1f GB, %.1f GB free" % (need / 1e9, usage.free / 1e9)
    st = os.statvfs(work)
    if st.f_files and st.f_favail < files * INODES_PER_FILE:
        return "needs about %d inodes, %d free" % (files * INODES_PER_FILE, st.f_favail)
    return None


def strace_summary(path):
    """syscall -> calls from a strace -c table (its own total line left out)."""
    calls = {}
    with open(path) as f:
        for line in f:
            cols = line.split()
            # % time, seconds, usecs/call, calls, [errors], syscall
            if len(cols) < 5 or cols[-1] == "total" or not cols[3].isdigit():
                continue
            try:
                float(cols[0])
            except ValueError:
                continue
            calls[cols[-1]] = calls.get(cols[-1], 0) + int(cols[3])
    return calls


def per_file_calls(log, root):
    """syscall -> calls from a strace -f log of cp -p and cmp, one process a
    file: each process counted from its first call naming a path below root
    (what it does for the file, not the loading of the program), leaving out
    its calls on the standard streams and its exit."""
    programs = {}
    started = set()
    calls = collections.Counter()
    with open(log) as f:
        for line in f:
            pid, _, rest = line.partition(" ")
            rest = rest.lstrip()
            if rest.startswith("execve("):
                program = os.path.basename(rest.split('"')[1])
                if program in ("cp", "cmp"):
                    programs[pid] = program
                continue
            if rest.startswith(("+++", "---", "<...")) or pid not in programs:
                continue
            if pid not in started:
                if '"' + root not in rest:
                    continue
                started.add(pid)
            name = rest.split("(", 1)[0]
            args = rest.split("(", 1)[1] if "(" in rest else ""
            if name == "exit_group" or args.split(",")[0].split(")")[0].strip() in ("0", "1", "2"):
                continue
            calls[name] += 1
    return calls, len(started)


def count_syscalls(work):
    """Prints the system calls add-tree makes a copy beside cp -p + cmp of
    the same files, one process each."""
    print("== system calls a copy (add-tree over %d files in %d folders)"
          % (SYSCALL_FILES, SYSCALL_FILES // PER_FOLDER))
    if not shutil.which("strace"):
        print("skipped: strace is not installed (scripts/install-deps --bench)")
        return
    root = os.path.join(work, "sc")
    office, media = os.path.join(root, "office"), os.path.join(root, "media")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(media, "BC"))
    folders = make_office(os.path.join(office, "W"), "tree", SYSCALL_FILES)
    one = os.path.join(root, "one")
    os.makedirs(os.path.join(one, "office", "W"))
    os.makedirs(os.path.join(one, "media", "BC"))
    shutil.copy2(os.path.join(folders[0], "F000000.TXT"), os.path.join(one, "office", "W"))
    subprocess.run(["sync"], check=True)

    def ours(top):
        out = os.path.join(root, "strace.out")
        subprocess.run(["strace", "-f", "-c", "-o", out, briefcase,
                        "--drive", "C=" + os.path.join(top, "office"),
                        "--drive", "A=" + os.path.join(top, "media"),
                        "add-tree", "A:\\BC", "C:\\W", "*.*"],
                       stdout=subprocess.DEVNULL, check=True)
        return strace_summary(out)

    fixed = sum(ours(one).values())
    mine = ours(root)
    counted = subprocess.run([briefcase, "--drive", "C=" + office, "--drive", "A=" + media,
                              "count", "A:\\BC"], capture_output=True, text=True).stdout.strip()
    copied = len([1 for d, _, fs in os.walk(os.path.join(media, "BC", "C")) for _ in fs])

    # cp -p and cmp of each file, one process each as a user would run them.
    copy = os.path.join(root, "copy")
    script = []
    for folder in folders:
        dest = os.path.join(copy, os.path.basename(folder))
        os.makedirs(dest)
        for name in sorted(os.listdir(folder))[::THEIRS_EVERY]:
            a, b = os.path.join(folder, name), os.path.join(dest, name)
            script.append("cp -p '%s' '%s' && cmp '%s' '%s'" % (a, b, a, b))
    log, commands = os.path.join(root, "strace.log"), os.path.join(root, "commands")
    with open(commands, "w") as f:
        f.write("set -e\n" + "\n".join(script) + "\n")
    subprocess.run(["strace", "-f", "-o", log, "bash", commands],
                   stdout=subprocess.DEVNULL, check=True)
    theirs, processes = per_file_calls(log, root + "/")
    files = len(script)
    shutil.rmtree(root, ignore_errors=True)

    total = sum(mine.values())
    print("count says %s; %d copies made" % (counted, copied))
    ours_each = total / max(copied, 1)
    theirs_each = sum(theirs.values()) / files
    print("%-34s %8.1f calls a file (%d in all; a one-file run makes %d)"
          % ("ours, add-tree (strace -f -c)", ours_each, total, fixed))
    print("%-34s %8.1f calls a file (%d processes for every %dth file, each"
          % ("theirs, cp -p + cmp", theirs_each, processes, THEIRS_EVERY))
    print("%-34s %8s counted from its first call on the file, without loading or exit)"
          % ("", ""))
    print("ours / theirs %.2f, target <= 1.0: %s" % (
        ratio(ours_each, theirs_each), verdict(ours_each, theirs_each)))
    names = sorted(set(mine) | set(theirs), key=lambda n: -(mine.get(n, 0) / max(copied, 1)))
    print("%-20s %8s %8s" % ("a file", "ours", "theirs"))
    for name in names:
        a, b = mine.get(name, 0) / max(copied, 1), theirs.get(name, 0) / files
        if a >= 0.05 or b >= 0.05:
            print("%-20s %8.2f %8.2f" % (name, a, b))


def main():
    global RSS_FILE
    work = tempfile.mkdtemp(prefix="bench-scale-", dir=os.path.abspath(work_parent))
    RSS_FILE = os.path.join(work, "rss")
    where = "work folder %s on %s, kernel %s %s" % (
        work, fs_type(work), platform.system(), platform.release())
    print("bench/scale: " + where, file=sys.stderr, flush=True)
    table = []  # (shape, files, op, results)
    skipped = []
    try:
        for shape, sizes in SHAPES:
            for files in sizes:
                if files > scale_max or files < scale_min:
                    continue
                short = room_for(work, files)
                if short:
                    skipped.append("%s of %d files: %s" % (shape, files, short))
                    continue
                for op, res in run_shape(work, shape, files).items():
                    table.append((shape, files, op, res))
        if os.environ.get("SYSCALLS", "1") != "0":
            print("bench/scale: counting system calls", file=sys.stderr, flush=True)
            syscalls = io.StringIO()
            with contextlib.redirect_stdout(syscalls):
                count_syscalls(work)
        else:
            syscalls = None
    finally:
        shutil.rmtree(work, ignore_errors=True)

    theirs_name = {"add-tree": "cp -rp + diff -r", "count": "find | wc -l",
                   "status": "rsync -rtn -i", "status-c": "rsync -rtnc -i"}
    met = []
    print("== bench/scale (best of %d; 1 above 100,000 files)" % runs_default)
    print(where)
    if not table and not skipped:
        print("no sizes between SCALE_MIN and SCALE_MAX")
    if table:
        print("%-7s %9s %-9s %9s %9s %7s %-7s %-7s %9s %-18s" % (
            "shape", "files", "op", "ours s", "theirs s", "ratio", "target", "", "peak KiB", "vs"))
        for shape, files, op, res in table:
            ours = res["ours"]
            for key in (op, "status-c") if op == "status" else (op,):
                theirs = res["theirs-c" if key == "status-c" else "theirs"]
                r = ratio(ours[0], theirs[0])
                met.append(r <= TARGET[key])
                first = key == op
                print("%-7s %9s %-9s %9s %9.3f %7.2f %-7s %-7s %9s %-18s" % (
                    shape if first else "", files if first else "", op if first else "",
                    "%.3f" % ours[0] if first else "", theirs[0], r, "<= %.1f" % TARGET[key],
                    verdict(r, TARGET[key]), ours[1] if first else "", theirs_name[key]))
    for line in skipped:
        print("left out: " + line)
    if table:
        print("== growth exponents (1.0 is a straight line; target <= %.2f from %d files up)"
              % (TARGET_EXPONENT, 10000))
        for shape, _ in SHAPES:
            for op in ("add-tree", "count", "status"):
                rows = [(f, r) for s, f, o, r in table if s == shape and o == op]
                for (f1, r1), (f2, r2) in zip(rows, rows[1:]):
                    def exp(key):
                        return math.log(r2[key][0] / r1[key][0]) / math.log(f2 / f1)
                    e = exp("ours")
                    if f1 >= 10000:
                        met.append(e <= TARGET_EXPONENT)
                        mark = verdict(e, TARGET_EXPONENT)
                    else:
                        mark = "(no target)"
                    line = "%-7s %-9s %7d -> %-8d ours %5.2f %-11s theirs %5.2f" % (
                        shape, op, f1, f2, e, mark, exp("theirs"))
                    if "base" in r1:
                        line += "  baseline %5.2f" % exp("base")
                    print(line)
    if table:
        print("targets met: %d of %d" % (sum(met), len(met)))
    if baseline:
        print("== the baseline build, same trees, same run (ratio to the same tools)")
        for shape, files, op, res in table:
            base, theirs = res["base"], res["theirs"]
            print("%-7s %9d %-9s %9.3f %9.3f %7.2f %9d KiB" % (
                shape, files, op, base[0], theirs[0], ratio(base[0], theirs[0]), base[1]))
    if syscalls is not None:
        print(syscalls.getvalue(), end="")


main()
