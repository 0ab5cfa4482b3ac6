import os
import pathlib
import time

import pytest

import kwdll
from kwdll import Settlement, SyncAction, SyncError, SyncResult, SyncStatus

MADE = 1_700_000_000  # even: DOS stamps keep two-second steps


def _write(path, data, mtime):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(data)
    os.utime(path, (mtime, mtime))


def _read(path):
    with open(path, "rb") as handle:
        return handle.read()


class Week:
    """C:\\<work>\\A..F.TXT taken out to A:\\<bc> and recorded, then a week on both sides."""

    def __init__(self, lib, drives):
        self.lib = lib
        self.name = drives.fresh("BC")
        self.root = "A:\\" + self.name
        self.work = drives.fresh("W")
        self.office_dir = os.path.join(drives.office, self.work)
        self.copy_dir = os.path.join(drives.usb, self.name, "C", self.work)
        for letter in "ABCDEF":
            _write(self.office(letter + ".TXT"), b"first " + letter.encode(), MADE)
            added = lib.add_file(self.root, f"C:\\{self.work}\\{letter}.TXT")
            assert added is kwdll.AddResult.DONE
        # The plain exports keep no record: the first sync makes it.
        first = lib.sync(self.root, dry_run=False)
        assert {item.result for item in first} == {SyncResult.RECORDED}

    def office(self, name):
        return os.path.join(self.office_dir, name)

    def copy(self, name):
        return os.path.join(self.copy_dir, name)

    def path(self, name):
        return f"C:\\{self.work}\\{name}"

    def edit(self):
        _write(self.office("A.TXT"), b"office edit A", MADE + 100)
        _write(self.copy("B.TXT"), b"stick edit B", MADE + 100)
        _write(self.office("C.TXT"), b"office edit C", MADE + 200)
        _write(self.copy("C.TXT"), b"stick edit C", MADE + 100)
        _write(self.office("D.TXT"), b"office edit D", MADE + 200)
        _write(self.copy("D.TXT"), b"stick edit D", MADE + 100)
        os.remove(self.copy("E.TXT"))
        _write(self.copy("NEW.TXT"), b"made on the road", MADE + 300)

    def by_path(self, items):
        return {item.office_path: item for item in items}


@pytest.fixture
def week(lib, drives, tmp_path, monkeypatch):
    monkeypatch.setenv("XDG_DATA_HOME", str(tmp_path / "xdg"))
    week = Week(lib, drives)
    week.edit()
    return week


def _local(when):
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(when))


def test_dry_run_lists_every_case_with_both_sides_and_writes_nothing(lib, week):
    before = {name: _read(week.office(name)) for name in os.listdir(week.office_dir)}
    items = week.by_path(lib.sync(week.root))  # a dry run by default
    actions = {path: item.action for path, item in items.items()}
    assert actions == {
        week.path("A.TXT"): SyncAction.REFRESH,
        week.path("B.TXT"): SyncAction.RETURN,
        week.path("C.TXT"): SyncAction.CONFLICT,
        week.path("D.TXT"): SyncAction.CONFLICT,
        week.path("E.TXT"): SyncAction.DELETED_IN_BRIEFCASE,
        week.path("F.TXT"): SyncAction.SAME,
        week.path("NEW.TXT"): SyncAction.CREATE,
    }
    conflict = items[week.path("C.TXT")]
    assert conflict.office.text == _local(MADE + 200) and conflict.office.size == 13
    assert conflict.briefcase.text == _local(MADE + 100) and conflict.briefcase.size == 12
    assert conflict.briefcase_path == f"{week.root}\\C\\{week.work}\\C.TXT"
    assert items[week.path("NEW.TXT")].office is None
    assert items[week.path("E.TXT")].briefcase is None
    # What the apply would do, and none of it done.
    assert items[week.path("A.TXT")].result is SyncResult.REFRESH
    assert items[week.path("C.TXT")].result is SyncResult.CONFLICT
    assert {name: _read(week.office(name)) for name in os.listdir(week.office_dir)} == before
    assert not os.path.exists(week.office("NEW.TXT"))


def test_conflicts_settled_one_by_one_then_nothing_left(lib, week):
    seen = []
    with lib.open_sync(week.root) as session:
        items = week.by_path(session.plan())
        assert [item.office_path for item in session.conflicts] == [
            week.path("C.TXT"),
            week.path("D.TXT"),
        ]
        session.settle(items[week.path("C.TXT")], "both")
        session.settle(items[week.path("D.TXT")].index, Settlement.KEEP_OFFICE)
        assert items[week.path("C.TXT")].settlement is Settlement.KEEP_BOTH
        with pytest.raises(SyncError) as refused:
            session.settle(items[week.path("A.TXT")], "office")
        assert refused.value.status is SyncStatus.BAD_ARGUMENT
        assert "no conflict" in refused.value.reason
        with pytest.raises(ValueError):
            session.settle(items[week.path("C.TXT")], "mine")
        done = week.by_path(session.apply(on_event=seen.append))
        assert session.status is SyncStatus.OK
        tally = session.tally()
        again = session.plan()

    assert sorted(item.office_path for item in seen) == sorted(done)
    assert done[week.path("C.TXT")].result is SyncResult.KEPT_BOTH
    assert done[week.path("D.TXT")].result is SyncResult.REFRESH
    assert done[week.path("NEW.TXT")].result is SyncResult.CREATE
    assert (tally.kept_both, tally.refreshed, tally.returned, tally.created) == (1, 2, 1, 1)
    assert tally.conflicts == 0 and tally.failed == 0

    assert _read(week.copy("A.TXT")) == b"office edit A"
    assert _read(week.office("B.TXT")) == b"stick edit B"
    assert _read(week.office("C.TXT")) == b"office edit C"
    beside = f"C (briefcase {_local(MADE + 100)[:10]}).TXT"
    assert _read(week.office(beside)) == b"stick edit C"
    assert _read(week.copy("D.TXT")) == b"office edit D"
    assert _read(week.office("NEW.TXT")) == b"made on the road"
    assert os.path.exists(week.office("E.TXT"))  # listed, not carried

    # The second plan (same session) and a new dry run find only the deletion.
    for items in (again, lib.sync(week.root)):
        left = {i.office_path: i.action for i in items if i.action is not SyncAction.SAME}
        assert left == {week.path("E.TXT"): SyncAction.DELETED_IN_BRIEFCASE}


def test_carried_deletion_goes_to_the_trash(lib, week, tmp_path):
    os.rename(week.copy("F.TXT"), week.copy("G.TXT"))  # renamed on the road
    planned = lib.sync(week.root)
    items = week.by_path(planned)
    partner = items[week.path("G.TXT")].rename_partner
    assert planned[partner].office_path == week.path("F.TXT")
    assert planned[partner].rename_partner == items[week.path("G.TXT")].index

    items = week.by_path(lib.sync(week.root, dry_run=False, delete=True, prefer="office"))
    assert items[week.path("G.TXT")].result is SyncResult.RENAMED
    assert _read(week.office("G.TXT")) == b"first F" and not os.path.exists(week.office("F.TXT"))
    assert items[week.path("E.TXT")].result is SyncResult.DELETE
    assert items[week.path("C.TXT")].result is SyncResult.REFRESH
    assert not os.path.exists(week.office("E.TXT"))
    assert _read(str(tmp_path / "xdg" / "Trash" / "files" / "E.TXT")) == b"first E"
    assert (tmp_path / "xdg" / "Trash" / "info" / "E.TXT.trashinfo").exists()


def test_refusals_carry_the_status_and_the_reason(lib, drives):
    with pytest.raises(SyncError) as missing:
        lib.open_sync("A:\\" + drives.fresh("NONE"))
    assert missing.value.status is SyncStatus.NO_BRIEFCASE
    assert "NONE" in missing.value.reason

    name = drives.fresh("BC")
    os.makedirs(os.path.join(drives.usb, name))
    with open(os.path.join(drives.usb, name, ".briefcase-sync.db"), "wb") as handle:
        handle.write(b"x" * 4096)
    with pytest.raises(SyncError) as damaged:
        lib.sync("A:\\" + name, dry_run=False)
    assert damaged.value.status is SyncStatus.RECORD_UNUSABLE
    assert ".briefcase-sync.db" in damaged.value.reason

    # A host folder is a root too: its parent is A: here.
    empty = os.path.join(drives.usb, drives.fresh("EMPTY"))
    os.makedirs(empty)
    with lib.open_sync(pathlib.Path(empty), dry_run=True) as session:
        assert session.plan() == []
        assert "has no sync record" in session.notices
    with pytest.raises(ValueError):
        lib.sync(b"A:\\BC\0")
    with pytest.raises(ValueError):
        lib.sync("A:\\BC", prefer="mine")
