#!/usr/bin/env python3
"""A test's own process started by hand the way the runner starts it, and the
runner's internal variables met where the runner did not set them.

By hand: a Unix socket on descriptor 3 holds the secret that the channel
variable names and the request (which test, by index, and how); the child
runs that one test (by its name where the registry gathered only that one)
and writes the judged result back on the socket, with
nothing on its outputs but what the test printed. A request whose index and
name the table does not hold is an error (status 101), with nothing on
the channel. Neither
reads the command line nor writes a report.

From elsewhere: TEST_RUNNER_FORK_SERVER and TEST_RUNNER_CHILD_CHANNEL with
values the runner never sets, or naming a descriptor that is no link of the
runner's (a file, a socket of another kind, one that holds nothing or never
ends), make every start (a run, --list, --help) an error with status 101
and a message, at once: never a silent exit 0, never a wait.

Usage: isolation_child_case.py CRASH_TABLE
"""
import os
import socket
import subprocess
import sys
import tempfile

exe = sys.argv[1]
# Descriptor 3 is held by the null device, so that the sockets made below get
# other numbers, and each start puts its stand-in there for the run.
NULL = os.open(os.devnull, os.O_RDONLY)
if NULL == 3:
    NULL = os.dup(3)
os.dup2(NULL, 3)
PREFIX = {
    "TEST_RUNNER_FORK_SERVER": "error: TEST_RUNNER_FORK_SERVER is the test runner's own, "
    "and this process was not started by it: ",
    "TEST_RUNNER_CHILD_CHANNEL": "error: TEST_RUNNER_CHILD_CHANNEL is the test runner's own, "
    "and this process was not started by it: ",
}


def fail(message):
    print(f"isolation_child_case: {message}", file=sys.stderr)
    sys.exit(1)


def start(args, env_extra, fd3=None):
    """Runs the table with fd3 (a descriptor) on descriptor 3."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("TEST_RUNNER_")}
    env.update(env_extra)
    pass_fds = ()
    if fd3 is not None:
        os.dup2(fd3, 3)
        pass_fds = (3,)
    try:
        return subprocess.run([exe, *args], env=env, pass_fds=pass_fds, capture_output=True,
                              timeout=20)
    except subprocess.TimeoutExpired:
        fail(f"{args} {env_extra}: still running after 20 s")
    finally:
        os.dup2(NULL, 3)


def by_hand(index, name, flags="capture"):
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    ours.sendall(b"s3cr3t" + b"run %d %s %d\n" % (index, flags.encode(), len(name)) + name)
    ours.shutdown(socket.SHUT_WR)
    ran = start(["--format", "json", "--no-such-option"],
                {"TEST_RUNNER_CHILD_CHANNEL": "3:s3cr3t"}, theirs.fileno())
    theirs.close()
    channel = b""
    while chunk := ours.recv(4096):
        channel += chunk
    ours.close()
    return ran, channel


ran, channel = by_hand(0, b"a_passes")
if ran.returncode != 0 or channel != b"result ok - - 0\n" or ran.stdout or ran.stderr:
    fail(f"a_passes: {ran} channel {channel!r}")
ran, channel = by_hand(7, b"h_fails")
if ran.returncode != 0 or channel != b"result failed - hint 0\n":
    fail(f"h_fails: {ran} channel {channel!r}")
if b"thread 'h_fails' (" not in ran.stdout + ran.stderr:
    fail(f"h_fails: no notice: {ran}")
ran, channel = by_hand(0, b"no_such_test")
if (ran.returncode != 101 or channel or ran.stdout or
        ran.stderr != b'error: the table has no test "no_such_test" at index 0\n'):
    fail(f"a test the table does not hold: {ran} channel {channel!r}")

# From elsewhere: (variable, value, what descriptor 3 is, the message's end).
scratch = tempfile.TemporaryDirectory()
plain_file = os.path.join(scratch.name, "file")
open(plain_file, "w").close()


def descriptor(kind):
    """Descriptor 3's stand-in, and what must stay open while the run lasts."""
    if kind == "file":
        fd = os.open(plain_file, os.O_RDONLY)
        return fd, [fd]
    if kind in ("stream-silent", "seqpacket-silent", "stream-wrong"):
        kind_of = socket.SOCK_SEQPACKET if kind.startswith("seqpacket") else socket.SOCK_STREAM
        a, b = socket.socketpair(socket.AF_UNIX, kind_of)
        if kind == "stream-wrong":
            a.sendall(b"other secret and bytes")
            a.shutdown(socket.SHUT_WR)
        return b.fileno(), [a, b]
    return None, []


cases = [
    ("TEST_RUNNER_FORK_SERVER", "", None, "`` names no fork server's requests"),
    ("TEST_RUNNER_FORK_SERVER", "abc", None, "`abc` names no fork server's requests"),
    ("TEST_RUNNER_FORK_SERVER", "0", None, "`0` names no fork server's requests"),
    ("TEST_RUNNER_FORK_SERVER", "-1", None, "`-1` names no fork server's requests"),
    ("TEST_RUNNER_FORK_SERVER", "99999999999999999999", None,
     "`99999999999999999999` names no fork server's requests"),
    ("TEST_RUNNER_FORK_SERVER", "3:x", None, "descriptor 3: Bad file descriptor"),
    ("TEST_RUNNER_FORK_SERVER", "3:x", "file", "descriptor 3 is not a channel of the runner's"),
    ("TEST_RUNNER_FORK_SERVER", "3:x", "stream-silent",
     "descriptor 3 is not a channel of the runner's"),
    ("TEST_RUNNER_FORK_SERVER", "3:x", "seqpacket-silent",
     "descriptor 3 holds no request of the runner's"),
    ("TEST_RUNNER_CHILD_CHANNEL", "3", "file", "`3` names no channel"),
    ("TEST_RUNNER_CHILD_CHANNEL", "3:x", "file", "descriptor 3 is not a channel of the runner's"),
    ("TEST_RUNNER_CHILD_CHANNEL", "3:x", "stream-silent",
     "descriptor 3 holds no request of the runner's"),
    ("TEST_RUNNER_CHILD_CHANNEL", "3:x", "stream-wrong",
     "descriptor 3 holds no request of the runner's"),
]
for variable, value, kind, detail in cases:
    for args in (["--help"], ["--list"], []):
        fd3, keep = descriptor(kind)
        ran = start(args, {variable: value}, fd3)
        for k in keep:
            k.close() if hasattr(k, "close") else os.close(k)
        want = (PREFIX[variable] + detail + "\n").encode()
        if ran.returncode != 101 or ran.stdout or ran.stderr != want:
            fail(f"{variable}={value!r} ({kind}) {args}: status {ran.returncode}, "
                 f"stdout {ran.stdout!r}, stderr {ran.stderr!r}, expected {want!r}")
print("isolation_child_case: one test run by hand, every foreign variable refused at once")
