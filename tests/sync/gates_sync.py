#!/usr/bin/env python3
"""Two gates of one event, each with its own file-sync engine on 127.0.0.1, see each other.

    gates_sync.py TOLLWARD-DATA

Gate A and gate B each have an event folder (settings file with prefix A or B and its own
SharedGatesFolder) and a shared folder that a real engine instance keeps in sync with the
other's. Sign-ins are made with `tollward-data gate-append` (which publishes to the shared
folder) and read with `tollward-data gates` on the other side:

- a sign-in at A is shown at B;
- B's engine stopped, A goes on signing people in (and B, alone, too);
- B's engine started again, B catches up with A, and A with B;
- the same booking signed in at both while apart is reported on both.

It prints the time from the append at A to the record seen at B, with a scan request right
after the append and without one (medians over a few rounds). If the engine is missing or
does not start, the test fails with the reason. Everything it starts is stopped on every
exit; the engines are also tied to this process, so the kernel stops them if it dies.
TOLLWARD_KEEP_SYNC_TEST=1 keeps the folders of a failed run.
"""
import csv
import importlib.machinery
import io
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import types
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The pair script's name has a dash, so it is loaded from its file rather than imported.
_loader = importlib.machinery.SourceFileLoader("syncthing_pair", os.path.join(HERE, "syncthing-pair.py"))
pair = types.ModuleType(_loader.name)
_loader.exec_module(pair)

# Below CTest's timeout, so a hang here still reports and cleans up.
TIME_LIMIT = 150
ROUNDS_WITH_SCAN = 5
ROUNDS_WITHOUT_SCAN = 3
START = time.monotonic()
TOOL = None


class Failure(Exception):
    pass


def time_left():
    return TIME_LIMIT - (time.monotonic() - START)


def tool(*args, check=True):
    out = subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=30, stdin=subprocess.DEVNULL)
    if check and out.returncode != 0:
        raise Failure(f"tollward-data {' '.join(args)} exited {out.returncode}: {out.stderr.strip()}")
    return out


class Gate:
    def __init__(self, work, side, index):
        self.side = side
        self.event = os.path.join(work, "gate-" + side, "event")
        self.shared = os.path.join(work, "gate-" + side, "shared")
        os.makedirs(self.event)
        os.makedirs(self.shared)
        self.settings = os.path.join(self.event, "Tollward.INI")
        self.records = os.path.join(self.event, "Tollward.dat")
        with open(self.settings, "w", encoding="utf-8", newline="\r\n") as f:
            f.write("[TfmTollwardMain]\n"
                    "edEventName=Gates Test\n"
                    f"UniqueSignInIDPrefix={index}\n"
                    "\n[MiscSettings]\n"
                    f"SharedGatesFolder={self.shared}\n")
        self.own = []  # (gate id, booking id) of every append

    def append(self, booking, name, when):
        line = (f'"{when}","{booking}","{name}","","","","Current","","","","10.00","Cash","","",'
                f'"Jo {self.side}",""')
        out = tool("--settings", self.settings, "gate-append", self.records, line, "--prefix", self.side)
        gate_id = out.stdout.strip()
        if not gate_id.startswith(self.side):
            raise Failure(f"gate {self.side}: gate-append printed {out.stdout!r}")
        self.own.append((gate_id, booking))
        return gate_id

    def published(self):
        """This gate's own files in its shared folder."""
        return [n for n in os.listdir(self.shared) if n.startswith(self.side + ".")]


class View:
    """What `tollward-data gates FOLDER` says: the gates' rows, the notes, the double sign-ins."""

    def __init__(self, text):
        self.text = text
        self.gates = {}    # prefix -> record count
        self.doubles = []  # rows of the double sign-in section
        self.notes = []
        section, cols = None, []
        for row in csv.reader(io.StringIO(text)):
            if not row:
                continue
            head = [c.strip().lower() for c in row]
            if "prefix" in head and "computer" in head:
                section, cols = "gates", head
            elif "file" in head:
                section, cols = "notes", head
            elif "booking id" in head:
                section, cols = "doubles", head
            elif section == "gates":
                rec = dict(zip(cols, row))
                count = next((v for k, v in rec.items() if k.startswith("record")), "")
                self.gates[rec["prefix"]] = int(count) if count.strip().isdigit() else -1
            elif section == "notes":
                self.notes.append(row)
            elif section == "doubles":
                self.doubles.append(row)

    def double_bookings(self):
        return {row[0] for row in self.doubles}


def read_view(gate):
    return View(tool("gates", gate.shared).stdout)


def wait_for(what, predicate, seconds):
    """Polls predicate() until it returns a true value, as fast as tollward-data runs."""
    deadline = time.monotonic() + min(seconds, max(time_left(), 0))
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise Failure(f"{what}: not seen within {seconds} s")
        time.sleep(0.005)


def sees(gate, prefix, count):
    def check():
        v = read_view(gate)
        return v if v.gates.get(prefix) == count else None
    return check


def measure(state, a, b, booking, with_scan, parts):
    """Seconds from the append at A until B's reading shows it; parts gets the append's own
    time and the scan requests' (each request returns once A's engine has scanned)."""
    expected = len(a.own) + 1
    t0 = time.monotonic()
    a.append(booking, f"Round {booking}", "20/06/2026 09:30")
    t1 = time.monotonic()
    if with_scan:
        pair.scan(state, "A", *a.published())
    t2 = time.monotonic()
    wait_for(f"gate A's sign-in {booking} at gate B", sees(b, "A", expected), 20)
    parts.append((t1 - t0, t2 - t1))
    return time.monotonic() - t0


failures = []


def check(name, ok, detail=""):
    if ok:
        print(f"PASS: {name}")
    else:
        failures.append(name)
        print(f"FAIL: {name}" + (f"\n{detail}" if detail else ""))


def bench_line(name, times):
    return (f"BENCH {name} rounds={len(times)} median_ms={statistics.median(times) * 1000:.0f} "
            f"all_ms={','.join(f'{t * 1000:.0f}' for t in times)}")


def run(work):
    a = Gate(work, "A", 0)
    b = Gate(work, "B", 1)
    root = os.path.join(work, "engines")
    try:
        state = pair.cmd_start(root, a.shared, b.shared, tie_to_caller=True)
    except pair.PairError as e:
        raise Failure(f"the sync engines did not start: {e}")
    print(f"engines connected {time.monotonic() - START:.1f} s after the start")

    # A sign-in at A is shown at B, with its booking and Gate ID.
    gate_id = a.append("4601", "Ann Quill", "20/06/2026 09:15")
    view = wait_for("the first sign-in at A, at B", sees(b, "A", 1), 30)
    check("a sign-in at A is shown at B", view.gates.get("A") == 1, view.text)
    copies = [n for n in os.listdir(b.shared) if n.startswith("A.") and n.endswith(".Tollward.dat")]
    dumped = tool("dump", os.path.join(b.shared, copies[0])).stdout if len(copies) == 1 else ""
    check("B's copy of A's records holds the record", gate_id in dumped and "4601" in dumped,
          f"files: {copies}\n{dumped}")
    check("B's reading notes nothing wrong", not view.notes and not view.doubles, view.text)

    parts = []
    with_scan = [measure(state, a, b, f"47{i:02d}", True, parts) for i in range(ROUNDS_WITH_SCAN)]
    without_scan = [measure(state, a, b, f"48{i:02d}", False, parts) for i in range(ROUNDS_WITHOUT_SCAN)]
    print(bench_line("gates_sync_append_to_seen_with_scan", with_scan))
    print(bench_line("gates_sync_append_to_seen_without_scan", without_scan))
    print(f"of which the append at A (gate-append, publishing included): median "
          f"{statistics.median(p[0] for p in parts) * 1000:.0f} ms; the scan request: median "
          f"{statistics.median(p[1] for p in parts[:ROUNDS_WITH_SCAN]) * 1000:.0f} ms")

    # B's engine stopped: both gates go on alone; the same booking signed in at each.
    pair.stop_side(root, state, "B")
    seen_by_b = len(a.own)
    a.append("4646", "Di Ode", "20/06/2026 10:01")
    a.append("4647", "Eli Fenn", "20/06/2026 10:02")
    a.append("4648", "Fay Gant", "20/06/2026 10:03")
    b_double = b.append("4646", "Di Ode", "20/06/2026 10:04")
    b.append("4649", "Gus Hale", "20/06/2026 10:05")
    pair.scan(state, "A", *a.published())
    time.sleep(2)  # what the link would have carried by now, had it been up
    view_b = read_view(b)
    check("with its engine stopped, B keeps the records it had and signs in alone",
          view_b.gates.get("A") == seen_by_b and view_b.gates.get("B") == 2, view_b.text)
    view_a = read_view(a)
    check("A goes on alone: its own records count, B's are not there",
          view_a.gates.get("A") == len(a.own) and "B" not in view_a.gates, view_a.text)

    # Started again, B catches up, A gets B's records, and both report the double sign-in.
    t0 = time.monotonic()
    try:
        pair.start_side(root, state, "B", tie_to_caller=True)
        pair.wait_connected(root, state)
    except pair.PairError as e:
        raise Failure(f"gate B's engine did not start again: {e}")
    view_b = wait_for("A's records at B after B came back", sees(b, "A", len(a.own)), 30)
    view_a = wait_for("B's records at A after B came back", sees(a, "B", len(b.own)), 30)
    print(f"both caught up {time.monotonic() - t0:.1f} s after B's engine was started again")
    check("B catches up with every record A made while apart", view_b.gates.get("A") == len(a.own), view_b.text)
    check("A receives the records B made while apart", view_a.gates.get("B") == len(b.own), view_a.text)
    a_double = next(g for g, booking in a.own if booking == "4646")
    for side, view in (("A", view_a), ("B", view_b)):
        check(f"the booking signed in at both while apart is reported at {side}",
              "4646" in view.double_bookings() and a_double in view.text and b_double in view.text, view.text)
        check(f"no other booking is reported twice at {side}", view.double_bookings() == {"4646"}, view.text)
    conflicts = [n for g in (a, b) for n in os.listdir(g.shared) if ".sync-conflict-" in n]
    check("one file per gate: no conflict copies", not conflicts, " ".join(conflicts))


def main():
    global TOOL
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    TOOL = os.path.abspath(sys.argv[1])
    if shutil.which("syncthing") is None:
        print("FAIL: syncthing is not installed (Debian's package syncthing; ./run installs it)")
        return 1
    work = tempfile.mkdtemp(prefix="tollward-gates-sync-")
    root = os.path.join(work, "engines")
    try:
        run(work)
    except Failure as e:
        failures.append(str(e))
        print(f"FAIL: {e}")
    finally:
        if os.path.exists(pair.state_path(root)):
            state = pair.load_state(root)
            for side in pair.SIDES:
                try:
                    pair.stop_side(root, state, side)
                except pair.PairError as e:
                    failures.append(str(e))
                    print(f"FAIL: {e}")
        if failures and os.environ.get("TOLLWARD_KEEP_SYNC_TEST"):
            print(f"kept {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{'FAILED' if failures else 'OK'}: {len(failures)} failure(s) in {time.monotonic() - START:.1f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
