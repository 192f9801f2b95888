#!/usr/bin/env python3
"""Two file-sync engine instances on 127.0.0.1 that share one folder, for the tests and the demo.

    syncthing-pair.py start DIR FOLDER_A FOLDER_B   two homes under DIR, both started, connected
    syncthing-pair.py start-side DIR SIDE            starts one side again (A or B), same ports
    syncthing-pair.py scan DIR SIDE [SUBPATH...]     asks that side to rescan its folder (or those files)
    syncthing-pair.py wait-connected DIR [SECONDS]   waits until both sides see each other
    syncthing-pair.py status DIR SIDE                that side's folder status (JSON)
    syncthing-pair.py info DIR                       KEY=VALUE lines a caller needs
    syncthing-pair.py stop DIR [SIDE]                shuts down, then SIGTERM, then SIGKILL

Each home's config.xml is written before the first start: every address on 127.0.0.1 with
ports chosen free at run time, no discovery, relays, NAT, crash or usage reporting, no
upgrades, a short reconnection interval, the other device at its explicit address, and the
shared folder with every option that matters set explicitly (a folder written into the file
by hand gets zero for an option left out: no conflict copies, no watcher). No window is
opened and nothing listens beyond the loopback address. A start that fails prints the
reason and the tail of the engine's log, and exits 1.
"""
import json
import os
import secrets
import signal
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET

FOLDER_ID = "tollward-gates"
SIDES = ("A", "B")
CONNECT_SECONDS = 30
STOP_SECONDS = 10


class PairError(Exception):
    pass


def free_port():
    # Bound and closed at once: the engine binds it a moment later. A clash shows as a failed start.
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def state_path(root):
    return os.path.join(root, "pair.json")


def load_state(root):
    try:
        with open(state_path(root), encoding="utf-8") as f:
            return json.load(f)
    except FileNotFoundError:
        raise PairError(f"no pair was started in {root}")


def save_state(root, state):
    tmp = state_path(root) + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(state, f, indent=1)
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, state_path(root))


def home(root, side):
    return os.path.join(root, "home-" + side)


def log_file(root, side):
    return os.path.join(root, "engine-" + side + ".log")


def log_tail(root, side, lines=20):
    try:
        with open(log_file(root, side), encoding="utf-8", errors="replace") as f:
            return "".join(f.readlines()[-lines:])
    except OSError as e:
        return f"(no log: {e.strerror})\n"


def set_text(parent, tag, value):
    el = parent.find(tag)
    if el is None:
        el = ET.SubElement(parent, tag)
    el.text = str(value)
    return el


def generate(root, side):
    h = home(root, side)
    try:
        # The settings page gets a password nobody knows (read from stdin, never on a command
        # line): the tests and the demo use the API key, and no other local user gets in.
        out = subprocess.run(["syncthing", "generate", "--home=" + h, "--no-default-folder", "--skip-port-probing",
                              "--gui-user=tollward", "--gui-password=-"],
                             input=secrets.token_urlsafe(24) + "\n", capture_output=True, text=True, timeout=60)
    except FileNotFoundError:
        raise PairError("the syncthing program is not installed (Debian's package syncthing; ./run installs it)")
    except subprocess.TimeoutExpired:
        raise PairError("syncthing generate did not finish within 60 s")
    if out.returncode != 0:
        raise PairError(f"syncthing generate failed ({out.returncode}): {out.stderr.strip() or out.stdout.strip()}")
    tree = ET.parse(os.path.join(h, "config.xml"))
    cfg = tree.getroot()
    devices = cfg.findall("device")
    if len(devices) != 1:
        raise PairError(f"{h}/config.xml: expected this device alone, found {len(devices)} devices")
    return devices[0].get("id"), cfg.find("gui").findtext("apikey")


def write_config(root, state, side):
    me, other = state[side], state["B" if side == "A" else "A"]
    path = os.path.join(home(root, side), "config.xml")
    tree = ET.parse(path)
    cfg = tree.getroot()

    for folder in cfg.findall("folder"):
        cfg.remove(folder)
    for device in cfg.findall("device"):
        if device.get("id") != me["device"]:
            cfg.remove(device)

    own = cfg.find("device")
    own.set("name", "gate-" + side)
    own.set("introducer", "false")
    set_text(own, "address", "dynamic")
    set_text(own, "autoAcceptFolders", "false")

    # The other side, at its explicit address only.
    peer = ET.Element("device", {"id": other["device"], "name": "gate-" + ("B" if side == "A" else "A"),
                                 "compression": "metadata", "introducer": "false",
                                 "skipIntroductionRemovals": "false", "introducedBy": ""})
    set_text(peer, "address", f"tcp://127.0.0.1:{other['listen']}")
    for tag, value in (("paused", "false"), ("autoAcceptFolders", "false"), ("maxSendKbps", 0),
                       ("maxRecvKbps", 0), ("maxRequestKiB", 0), ("untrusted", "false"), ("remoteGUIPort", 0)):
        set_text(peer, tag, value)

    folder = ET.Element("folder", {"id": FOLDER_ID, "label": "Tollward gates", "path": me["folder"],
                                   "type": "sendreceive", "rescanIntervalS": "10", "fsWatcherEnabled": "true",
                                   "fsWatcherDelayS": "1", "ignorePerms": "false", "autoNormalize": "true"})
    set_text(folder, "filesystemType", "basic")
    for device_id in (me["device"], other["device"]):
        d = ET.SubElement(folder, "device", {"id": device_id, "introducedBy": ""})
        set_text(d, "encryptionPassword", "")
    set_text(folder, "minDiskFree", 1).set("unit", "%")
    versioning = ET.SubElement(folder, "versioning")
    set_text(versioning, "cleanupIntervalS", 3600)
    set_text(versioning, "fsPath", "")
    set_text(versioning, "fsType", "basic")
    for tag, value in (("copiers", 0), ("pullerMaxPendingKiB", 0), ("hashers", 0), ("order", "random"),
                       ("ignoreDelete", "false"), ("scanProgressIntervalS", 0), ("pullerPauseS", 0),
                       ("maxConflicts", 10), ("disableSparseFiles", "false"), ("disableTempIndexes", "false"),
                       ("paused", "false"), ("weakHashThresholdPct", 25), ("markerName", ".stfolder"),
                       ("copyOwnershipFromParent", "false"), ("modTimeWindowS", 0), ("maxConcurrentWrites", 2),
                       ("disableFsync", "false"), ("blockPullOrder", "standard"), ("copyRangeMethod", "standard"),
                       ("caseSensitiveFS", "false"), ("junctionsAsDirs", "false")):
        set_text(folder, tag, value)
    # Folders first, then devices, as the engine writes its own file.
    cfg.insert(0, folder)
    cfg.insert(list(cfg).index(own) + 1, peer)

    gui = cfg.find("gui")
    gui.set("enabled", "true")
    gui.set("tls", "false")
    set_text(gui, "address", f"127.0.0.1:{me['gui']}")
    set_text(gui, "apikey", me["apikey"])

    opts = cfg.find("options")
    for tag, value in (("listenAddress", f"tcp://127.0.0.1:{me['listen']}"), ("globalAnnounceEnabled", "false"),
                       ("localAnnounceEnabled", "false"), ("relaysEnabled", "false"), ("natEnabled", "false"),
                       ("reconnectionIntervalS", 1), ("startBrowser", "false"), ("urAccepted", -1),
                       ("urSeen", 3), ("urInitialDelayS", 3600), ("autoUpgradeIntervalH", 0),
                       ("upgradeToPreReleases", "false"), ("crashReportingEnabled", "false"),
                       ("restartOnWakeup", "false"), ("announceLANAddresses", "false"),
                       ("setLowPriority", "false"), ("stunServer", ""), ("globalAnnounceServer", "")):
        set_text(opts, tag, value)
    # Only the one listen address (the generated file may name "default", which means relays too).
    for el in opts.findall("listenAddress")[1:]:
        opts.remove(el)
    for el in opts.findall("globalAnnounceServer")[1:]:
        opts.remove(el)
    for el in opts.findall("stunServer")[1:]:
        opts.remove(el)
    tree.write(path, encoding="utf-8", xml_declaration=False)


def api(state, side, method, endpoint, timeout=5):
    s = state[side]
    req = urllib.request.Request(f"http://127.0.0.1:{s['gui']}{endpoint}", method=method,
                                 headers={"X-API-Key": s["apikey"]})
    with urllib.request.urlopen(req, timeout=timeout) as r:
        body = r.read()
    return json.loads(body) if body.strip() else None


def process_is_ours(root, side, pid):
    # The PID is only ours while its command line names our home: a reused PID is left alone.
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            args = f.read().split(b"\0")
    except OSError:
        return False
    return ("--home=" + home(root, side)).encode() in args


def process_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    # A zombie (its parent has not reaped it yet) is gone for our purpose.
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def _die_with_parent():
    # Linux: the engine gets SIGTERM when the process that started it ends, however it ends.
    import ctypes
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def group_members(pgid):
    """The live processes of a process group: the engine runs as a monitor and its child."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z" and int(fields[2]) == pgid:
            members.append(int(entry))
    return members


def start_side(root, state, side, wait=True, tie_to_caller=False):
    """Starts one side. tie_to_caller (for a caller that imports this file and lives as long as
    the engines): the engine is stopped by the kernel when that process ends, even by SIGKILL."""
    s = state[side]
    if s.get("pid") and process_is_ours(root, side, s["pid"]) and process_alive(s["pid"]):
        raise PairError(f"side {side} is already running (PID {s['pid']})")
    env = dict(os.environ, STNOUPGRADE="1", STNORESTART="1", STNODEFAULTFOLDER="1")
    # The engine's own log goes to a file beside its home: the reason when it does not start.
    with open(log_file(root, side), "ab") as log:
        proc = subprocess.Popen(["syncthing", "serve", "--home=" + home(root, side), "--no-browser", "--no-restart",
                                 "--no-upgrade", "--logflags=3"],
                                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True, env=env,
                                preexec_fn=_die_with_parent if tie_to_caller else None)
    s["pid"] = proc.pid
    save_state(root, state)
    if not wait:
        return
    deadline = time.monotonic() + CONNECT_SECONDS
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise PairError(f"syncthing ({side}) ended with status {proc.returncode} at start:\n"
                            + log_tail(root, side))
        try:
            api(state, side, "GET", "/rest/system/ping", timeout=1)
            return
        except (urllib.error.URLError, OSError, ValueError):
            time.sleep(0.1)
    raise PairError(f"syncthing ({side}) did not answer on 127.0.0.1:{s['gui']} within {CONNECT_SECONDS} s:\n"
                    + log_tail(root, side))


def connected(state, side):
    other = state["B" if side == "A" else "A"]["device"]
    conns = api(state, side, "GET", "/rest/system/connections", timeout=2)["connections"]
    return bool(conns.get(other, {}).get("connected"))


def wait_connected(root, state, seconds=CONNECT_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            if all(connected(state, side) for side in SIDES):
                return
        except (urllib.error.URLError, OSError, ValueError, KeyError):
            pass
        for side in SIDES:
            pid = state[side].get("pid")
            if not pid or not process_alive(pid):
                raise PairError(f"syncthing ({side}) is not running:\n" + log_tail(root, side))
        time.sleep(0.2)
    raise PairError(f"the two sides did not connect within {seconds} s:\n--- A\n{log_tail(root, 'A')}"
                    f"--- B\n{log_tail(root, 'B')}")


def stop_side(root, state, side):
    s = state.get(side, {})
    pid = s.get("pid")
    if not pid:
        return
    # The engine was started as the leader of its own process group (its monitor process, with
    # the engine proper as its child): the group is what has to be gone. A PID that no longer
    # names our home and has no group left is someone else's by now.
    if not (process_is_ours(root, side, pid) and process_alive(pid)) and not group_members(pid):
        s["pid"] = None
        save_state(root, state)
        return
    try:
        api(state, side, "POST", "/rest/system/shutdown", timeout=2)
    except (urllib.error.URLError, OSError, ValueError):
        pass
    for sig in (None, signal.SIGTERM, signal.SIGKILL):
        if sig is not None:
            try:
                os.killpg(pid, sig)
            except (ProcessLookupError, PermissionError):
                pass
        deadline = time.monotonic() + STOP_SECONDS / 2
        while time.monotonic() < deadline and group_members(pid):
            time.sleep(0.05)
        if not group_members(pid):
            break
    # Reap it when it is our child (started from this very process).
    try:
        os.waitpid(pid, os.WNOHANG)
    except ChildProcessError:
        pass
    if group_members(pid):
        raise PairError(f"syncthing ({side}, process group {pid}) would not stop")
    s["pid"] = None
    save_state(root, state)


def info_lines(root, state):
    lines = [f"FOLDER_ID={FOLDER_ID}", f"PAIR_DIR={root}"]
    for side in SIDES:
        s = state[side]
        lines += [f"{side}_PID={s.get('pid') or ''}", f"{side}_GUI_PORT={s['gui']}", f"{side}_LISTEN_PORT={s['listen']}",
                  f"{side}_APIKEY={s['apikey']}", f"{side}_DEVICE={s['device']}", f"{side}_FOLDER={s['folder']}",
                  f"{side}_LOG={log_file(root, side)}"]
    return "\n".join(lines)


def cmd_start(root, folder_a, folder_b, tie_to_caller=False):
    os.makedirs(root, exist_ok=True)
    if os.path.exists(state_path(root)):
        raise PairError(f"{root} already holds a pair; stop it and use a new folder")
    state = {"folder_id": FOLDER_ID}
    used = set()
    for side, folder in zip(SIDES, (folder_a, folder_b)):
        folder = os.path.abspath(folder)
        os.makedirs(folder, exist_ok=True)
        # The marker the engine looks for before it trusts the folder as its own.
        os.makedirs(os.path.join(folder, ".stfolder"), exist_ok=True)
        device, apikey = generate(root, side)
        ports = []
        while len(ports) < 2:
            p = free_port()
            if p not in used:
                used.add(p)
                ports.append(p)
        state[side] = {"folder": folder, "device": device, "apikey": apikey, "listen": ports[0], "gui": ports[1],
                       "pid": None}
    save_state(root, state)
    for side in SIDES:
        write_config(root, state, side)
    try:
        for side in SIDES:
            start_side(root, state, side, tie_to_caller=tie_to_caller)
        wait_connected(root, state)
    except PairError:
        for side in SIDES:
            try:
                stop_side(root, state, side)
            except PairError:
                pass
        raise
    return state


def scan(state, side, *subs):
    """Asks that side to scan its folder now (only the named files, when given, in one request:
    the changes then travel in one index update). Returns when the scan is done."""
    q = f"/rest/db/scan?folder={FOLDER_ID}"
    for sub in subs:
        if sub:
            q += "&sub=" + urllib.parse.quote(sub)
    api(state, side, "POST", q, timeout=10)


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    cmd, root = argv[1], os.path.abspath(argv[2])
    args = argv[3:]
    try:
        if cmd == "start" and len(args) == 2:
            print(info_lines(root, cmd_start(root, *args)))
        elif cmd == "start-side" and len(args) == 1 and args[0] in SIDES:
            state = load_state(root)
            start_side(root, state, args[0])
            print(info_lines(root, state))
        elif cmd == "scan" and len(args) >= 1 and args[0] in SIDES:
            scan(load_state(root), *args)
        elif cmd == "wait-connected" and len(args) <= 1:
            wait_connected(root, load_state(root), float(args[0]) if args else CONNECT_SECONDS)
        elif cmd == "status" and len(args) == 1 and args[0] in SIDES:
            print(json.dumps(api(load_state(root), args[0], "GET", f"/rest/db/status?folder={FOLDER_ID}")))
        elif cmd == "info" and not args:
            print(info_lines(root, load_state(root)))
        elif cmd == "stop" and len(args) <= 1 and all(a in SIDES for a in args):
            if not os.path.exists(state_path(root)):
                return 0
            state = load_state(root)
            failed = []
            for side in args or SIDES:
                try:
                    stop_side(root, state, side)
                except PairError as e:
                    failed.append(str(e))
            if failed:
                raise PairError("; ".join(failed))
        else:
            print(__doc__.strip(), file=sys.stderr)
            return 2
    except PairError as e:
        print(f"syncthing-pair: {e}", file=sys.stderr)
        return 1
    except (urllib.error.URLError, OSError) as e:
        print(f"syncthing-pair: {cmd} failed: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
