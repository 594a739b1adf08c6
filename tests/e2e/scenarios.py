# The end-to-end scenarios: what a person does at the windowed kuvo and what
# that person then checks. Each takes a fresh Desktop (its own display and
# scratch folder) and fails with a Failure or an AssertionError.
import os
import re
import time

from desktop import MAIN_TITLE, SLOW, Failure, wait_for

VALUES_3 = "    1990   3.000000   3.000000   3.000000   3.000000   3.000000"


def expect(cond, what):
    if not cond:
        raise Failure(what)


def hist_lines(d):
    """HIST.DAT as written at exit: its lines, with every line end checked
    to be CR LF."""
    t = d.config_file("HIST.DAT")
    expect(t is not None, "HIST.DAT was not written")
    expect(t == "" or t.endswith("\r\n"), "HIST.DAT does not end with CR LF: %r" % t)
    lines = t.split("\r\n")[:-1] if t else []
    expect(all("\n" not in l for l in lines), "HIST.DAT has a line end other than CR LF: %r" % t)
    return lines


# ---- (1) commands typed in the command box, ending with quit


def box_commands_then_quit(d):
    d.start()
    for line in ("catch c.txt", "f x = 3", "type x", "catch off", "quit"):
        d.command(line)
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")
    c = d.read("c.txt")
    expect(c is not None, "c.txt was not written")
    expect(VALUES_3 in c.splitlines(), "c.txt lacks the values of x:\n" + c)
    expect("type x" in c.splitlines(), "c.txt lacks the typed command:\n" + c)
    expect(hist_lines(d) == ["quit", "catch off", "type x", "f x = 3", "catch c.txt"],
           "HIST.DAT holds %r" % hist_lines(d))
    expect(d.config_file("KREG.INI") is not None, "KREG.INI was not written")


ALL = {
    "box_commands": box_commands_then_quit,
}
