#!/usr/bin/env python3
"""What a selected application can make ecosockd hold, measured on real builds.

Run in a phone root, one or more builds side by side:
  scripts/sandbox-run python3 ecosock/controller/bench/bounds_run.py \
      --daemon OLD/ecosockd --daemon build/host/ecosock/controller/ecosockd

For each build, each on a fresh daemon whose descriptor limit is 1,024, with a
package list that names the peers' applications:
  keys     one agent of a selected uid reports 8 million distinct endpoints
           (200 with connId 0); the daemon's resident memory once it has read
           them all, and how long that took;
  connids  one agent reports 300,000 connection ids (200 with a positive
           connId, which records the connection); the daemon's CPU seconds;
  hold     one selected uid opens 1,100 idle connections; then an agent of
           another selected application asks once: its answer and how long
           it waited (5 s at most).
"""
import argparse
import os
import resource
import socket
import subprocess
import sys
import time

SOCKET_PATH = "/data/data/ecosockSocket"
PACKAGE_LIST = "/data/system/packages.list"
ATTACKER_UID = 10061
OTHER_UID = 10062
PROBE = b"100 0 127.0.0.9 9 0\r\n"


def write_package_list():
    os.makedirs("/data/system", exist_ok=True)
    with open(PACKAGE_LIST, "w") as f:
        f.write("com.facebook.katana %d 0 /data/user/0/com.facebook.katana default 3003\n" % ATTACKER_UID)
        f.write("com.android.email %d 0 /data/user/0/com.android.email default 3003\n" % OTHER_UID)


def connect(timeout=5.0):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(timeout)
    s.connect(SOCKET_PATH)
    return s


def read_line(s):
    data = b""
    while not data.endswith(b"\r\n"):
        chunk = s.recv(4096)
        if not chunk:
            return None
        data += chunk
    return data.split(b"\r\n")[0].decode()


def start_daemon(path):
    os.makedirs("/data/data", exist_ok=True)
    log = open("/data/ecosockd.log", "ab")

    def limits():
        resource.setrlimit(resource.RLIMIT_NOFILE, (1024, 1024))

    daemon = subprocess.Popen([path], stdout=log, stderr=log, preexec_fn=limits)
    for _ in range(300):
        try:
            s = connect()
            s.sendall(PROBE)
            if read_line(s) is not None:
                s.close()
                return daemon
        except OSError:
            pass
        time.sleep(0.05)
    raise SystemExit("daemon did not start: " + path)


def stop_daemon(daemon):
    daemon.kill()
    daemon.wait()


def status_kib(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return -1


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def as_uid(uid, work):
    """Runs work(), which returns text, in a child of uid; returns the text."""
    read_end, write_end = os.pipe()
    child = os.fork()
    if child == 0:
        os.close(read_end)
        try:
            os.setgroups([])
            os.setresgid(uid, uid, uid)
            os.setresuid(uid, uid, uid)
            text = work()
        except Exception as e:  # report, never raise into the parent's code
            text = "failed: %r" % (e,)
        os.write(write_end, text.encode())
        os._exit(0)
    os.close(write_end)
    chunks = []
    while True:
        chunk = os.read(read_end, 65536)
        if not chunk:
            break
        chunks.append(chunk)
    os.close(read_end)
    os.waitpid(child, 0)
    return b"".join(chunks).decode()


def send_lines(s, make_line, count, batch=4096):
    for start in range(0, count, batch):
        s.sendall(b"".join(make_line(i) for i in range(start, min(count, start + batch))))


def finish(s):
    """Waits until the daemon has read everything sent before."""
    s.settimeout(600)
    s.sendall(PROBE)
    return read_line(s)


def measure_keys(path, count):
    daemon = start_daemon(path)
    before = status_kib(daemon.pid, "VmRSS")

    def work():
        s = connect()
        started = time.monotonic()
        send_lines(s, lambda i: b"200 0 10.%d.%d.%d %d 5\r\n" % (
            (i >> 16) & 255, (i >> 8) & 255, i & 255, 80 + (i >> 24)), count)
        answer = finish(s)
        return "%.1f %s" % (time.monotonic() - started, answer)

    text = as_uid(ATTACKER_UID, work)
    rss = status_kib(daemon.pid, "VmRSS")
    hwm = status_kib(daemon.pid, "VmHWM")
    stop_daemon(daemon)
    return "keys %d: RSS %d KiB before, %d KiB after (peak %d KiB); sent and read in %s s" % (
        count, before, rss, hwm, text)


def measure_connids(path, count):
    daemon = start_daemon(path)
    cpu_before = cpu_seconds(daemon.pid)

    def work():
        s = connect()
        started = time.monotonic()
        send_lines(s, lambda i: b"200 %d 10.1.1.1 80 5\r\n" % (i + 1), count)
        answer = finish(s)
        return "%.1f %s" % (time.monotonic() - started, answer)

    text = as_uid(ATTACKER_UID, work)
    cpu = cpu_seconds(daemon.pid) - cpu_before
    rss = status_kib(daemon.pid, "VmRSS")
    stop_daemon(daemon)
    return "connids %d: daemon CPU %.2f s, RSS %d KiB; wall %s s" % (count, cpu, rss, text)


def measure_hold(path, held_count):
    daemon = start_daemon(path)
    ready_read, ready_write = os.pipe()
    release_read, release_write = os.pipe()
    holder = os.fork()
    if holder == 0:
        os.close(ready_read)
        os.close(release_write)
        os.setgroups([])
        os.setresgid(ATTACKER_UID, ATTACKER_UID, ATTACKER_UID)
        os.setresuid(ATTACKER_UID, ATTACKER_UID, ATTACKER_UID)
        held = []
        for _ in range(held_count):
            try:
                held.append(connect())
            except OSError:
                break
        time.sleep(1)  # let the daemon take (or close) them all
        open_now = sum(1 for s in held if _still_open(s))
        os.write(ready_write, b"%d %d" % (len(held), open_now))
        os.read(release_read, 1)
        os._exit(0)
    os.close(ready_write)
    os.close(release_read)
    held = os.read(ready_read, 100).decode()

    def work():
        started = time.monotonic()
        try:
            s = connect(timeout=5.0)
            s.sendall(PROBE)
            answer = read_line(s)
        except OSError as e:
            answer = "no answer (%s)" % (e,)
        return "%r after %.3f s" % (answer, time.monotonic() - started)

    text = as_uid(OTHER_UID, work)
    descriptors = len(os.listdir("/proc/%d/fd" % daemon.pid))
    os.write(release_write, b"x")
    os.waitpid(holder, 0)
    stop_daemon(daemon)
    connected, still_open = held.split()
    return ("hold: uid %d connected %s times, %s still open after 1 s; daemon holds %d "
            "descriptors; a new agent of uid %d got %s") % (
                ATTACKER_UID, connected, still_open, descriptors, OTHER_UID, text)


def _still_open(s):
    s.setblocking(False)
    try:
        return s.recv(1) != b""
    except BlockingIOError:
        return True
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--daemon", action="append", required=True)
    parser.add_argument("--keys", type=int, default=8000000)
    parser.add_argument("--connids", type=int, default=300000)
    parser.add_argument("--hold", type=int, default=1100)
    args = parser.parse_args()
    write_package_list()
    for path in args.daemon:
        print(path, flush=True)
        print("  " + measure_keys(path, args.keys), flush=True)
        print("  " + measure_connids(path, args.connids), flush=True)
        print("  " + measure_hold(path, args.hold), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
