# Shared by the tree benchmarks: the same small-file trees in each.

# Makes DIRS directories of FILES small files each (100 to 1,100 bytes) below $1.
make_tree() {
  python3 - "$1" "$2" "$3" <<'PY'
import os, sys
top, dirs, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for d in range(dirs):
    path = os.path.join(top, "D%04d" % d)
    os.makedirs(path, exist_ok=True)
    for f in range(files):
        size = 100 + (d * 131 + f * 37) % 1000
        with open(os.path.join(path, "F%03d.TXT" % f), "wb") as out:
            out.write(bytes((d + f + i) & 0xFF for i in range(size)))
PY
}
