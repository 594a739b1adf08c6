# SIGTERM and SIGHUP to the windowed kuvo (a logout, a kill): the window
# ends as quit would, its banks' journals completed and removed and the
# held-back index written, and then dies of the signal. What the session
# reported stored is there for the next kuvo, which finds no journal to
# replay.
import os
import shutil
import signal
import subprocess

from desktop import SLOW, WAIT, Failure


def expect(cond, what):
    if not cond:
        raise Failure(what)


def values(v):
    return "    1990" + ("   %.6f" % v) * 5


def batch_types(d, sig, names):
    """The workspace bank as the signal left it, copied aside (a kuvo that
    starts makes its own workspace new) and typed by a fresh kuvo --batch
    as an assigned bank; gives its output."""
    after = d.path("after-%d" % sig)
    os.makedirs(after)
    for ext in ("bnk", "ind"):
        shutil.copy(d.path("ws." + ext), os.path.join(after, "kept." + ext))
    shutil.copy(d.path("k.cfg"), after)
    with open(os.path.join(after, "check.add"), "w") as f:
        f.write("bank kept b\n" + "".join("type b.%s\n" % n for n in names))
    env = {k: v for k, v in d.env.items() if k != "DISPLAY"}
    r = subprocess.run([d.kuvo, "--batch", "check.add"], cwd=after, env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=60 * SLOW)
    expect(r.returncode == 0, "kuvo --batch ended with %d:\n%s%s" % (r.returncode, r.stdout, r.stderr))
    return r.stdout


def end_session(d):
    """The ended kuvo's terminal: read to its end and closed, before the
    next kuvo gets one of its own."""
    d.reader.join(2)
    os.close(d.master)
    d.master = None


def stop_round(d, sig, stored, busy):
    """Starts kuvo, stores the series (name, value) with the index held
    back, and sends sig; with busy, while a dos command runs."""
    d.start()
    d.command("wrindex n")
    for name, v in stored:
        d.command("f %s = %d" % (name, v))
    mark = "mark-%d.txt" % sig
    d.command("catch " + mark)
    d.command("text stored")
    d.command("catch off")
    d.wait_file(mark, lambda t: "stored" in t, what="the series to be stored")
    expect(os.path.exists(d.path("ws.bnk-journal")), "no journal kept the held-back index's names")
    last = "catch off"
    if busy:
        last = "dos touch started.txt; sleep 60"
        d.command(last)
        d.wait_file("started.txt", what="the dos command to start")
    os.kill(d.proc.pid, sig)
    try:
        status = d.wait_exit(timeout=WAIT)
    except Failure:
        raise Failure("kuvo did not end on %s" % signal.Signals(sig).name)
    expect(status == -sig, "kuvo ended with status %s, not by %s" % (status, signal.Signals(sig).name))
    end_session(d)
    expect(not os.path.exists(d.path("ws.bnk-journal")), "%s left ws.bnk-journal" % signal.Signals(sig).name)
    # The settings and the box's history are written as at a clean close,
    # the last line typed first.
    hist = (d.config_file("HIST.DAT") or "").split("\r\n")
    expect(hist[0] == last, "HIST.DAT was not written at %s: %r" % (signal.Signals(sig).name, hist))
    names = [n for n, _ in stored]
    out = batch_types(d, sig, names)
    lines = out.splitlines()
    expect("Contains %d series." % len(stored) in lines,
           "the index does not hold the %d series after %s:\n%s" % (len(stored), signal.Signals(sig).name, out))
    for n, v in stored:
        i = lines.index("b." + n) if "b." + n in lines else -1
        expect(i >= 0 and lines[i + 1] == values(v),
               "kuvo --batch does not find %s after %s:\n%s" % (n, signal.Signals(sig).name, out))
    expect("journal" not in out, "the next kuvo replayed a journal after %s:\n%s" % (signal.Signals(sig).name, out))


def stop_signals(d):
    # SIGTERM between commands; SIGHUP while a command runs, which it ends.
    stop_round(d, signal.SIGTERM, [("term1", 3), ("term2", 4)], busy=False)
    stop_round(d, signal.SIGHUP, [("hup1", 5), ("hup2", 6)], busy=True)
