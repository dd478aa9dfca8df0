#!/usr/bin/env python3
"""CPU cost of one verification: forked by blockfall-verify --serve (as the
server's pool does) against a verifier started per run. Each run is the
first SECONDS of a level's shipped solution (all of it for 0), claimed in
1 s, so it is played to its end and refused. Not a test: it prints figures.
  bench/server/verify-cost.py [build-dir] [level] [seconds] [runs]
The forked figure counts the fork server's own CPU (its forks) with its
children's; the spawned one the children this script reaps."""
import os
import socket
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
level = sys.argv[2] if len(sys.argv) > 2 else "16"
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 1
runs = int(sys.argv[4]) if len(sys.argv) > 4 else 200
verify = os.path.join(build, "blockfall-verify")
for name, value in (("ALSOFT_DRIVERS", "null"), ("SDL_VIDEODRIVER", "dummy"), ("SDL_AUDIODRIVER", "dummy")):
    os.environ.setdefault(name, value)

# The solution with the rules line after its scene-hash, cut after its
# first SECONDS of frames.
lines, frames = [], 0
with open(os.path.join(root, "data", "replays", level + ".replay")) as replay:
    for line in replay:
        if line[:1].isdigit():
            if seconds and frames >= round(seconds * 60):
                break
            frames += 1
        lines.append(line)
        if line.startswith("scene-hash "):
            lines.append("rules 1\n")
run = "".join(lines).encode()
hz = os.sysconf("SC_CLK_TCK")


def process_cpu(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return sum(int(x) for x in fields[11:15]) / hz  # utime stime cutime cstime


def forked():
    control, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    server = subprocess.Popen([verify, "--serve"], stdin=theirs, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    theirs.close()
    said = set()

    def one():
        run_in, feed = os.pipe()
        answer, run_out = os.pipe()
        status, status_theirs = socket.socketpair()
        socket.send_fds(control, [f"{level}\n1".encode()], [run_in, run_out, status_theirs.fileno()])
        for fd in (run_in, run_out):
            os.close(fd)
        status_theirs.close()
        os.write(feed, run)
        os.close(feed)
        out = b""
        while chunk := os.read(answer, 4096):
            out += chunk
        os.close(answer)
        status.recv(64)
        status.close()
        said.add(out.decode().strip())

    one()  # the server is up and has warmed
    before = process_cpu(server.pid)
    for _ in range(runs):
        one()
    cost = process_cpu(server.pid) - before
    control.close()
    server.wait()
    return cost, said


def spawned():
    said = set()
    before = os.times()
    for _ in range(runs):
        done = subprocess.run([verify, "--level", level, "--time", "1"], input=run, capture_output=True)
        said.add(done.stdout.decode().strip())
    after = os.times()
    return (after.children_user - before.children_user) + (after.children_system - before.children_system), said


print(f"level {level}, {frames} frames ({frames / 60:.2f} s), {runs} runs")
for name, measure in (("spawned", spawned), ("forked", forked)):
    cost, said = measure()
    print(f"{name:8} {cost / runs * 1000:7.2f} ms CPU a run   {' | '.join(sorted(said))}")
