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


def pane_shows_text(d):
    """True once the results pane (left part of the main window, below the
    command box and the first printed line) is blue with yellow text."""
    x, y, w, h = d.geometry(d.main_window())
    shot = d.screenshot("pane")
    cols = d.colours(shot, x + 10, y + 100, min(w - 40, 500), 150)
    yellow = sum(n for n, c in cols if c[0] > 180 and c[1] > 180 and c[2] < 90)
    return bool(cols) and cols[0][1] == (0, 0, 255) and yellow > 200


# ---- (1) commands typed in the command box, ending with quit


def box_commands_then_quit(d):
    d.start()
    for line in ("catch c.txt", "f x = 3", "type x"):
        d.command(line)
    # The results pane as a person sees it: yellow text on blue, with the
    # values' lines below the first line.
    wait_for("the values in the results pane", lambda: pane_shows_text(d), 10)
    for line in ("catch off", "quit"):
        d.command(line)
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")
    c = d.read("c.txt")
    expect(c is not None, "c.txt was not written")
    expect(VALUES_3 in c.splitlines(), "c.txt lacks the values of x:\n" + c)
    expect(hist_lines(d) == ["quit", "catch off", "type x", "f x = 3", "catch c.txt"],
           "HIST.DAT holds %r" % hist_lines(d))
    expect(d.config_file("KREG.INI") is not None, "KREG.INI was not written")


# ---- (2) a graph window from the box, the pause dialog, quit with it open

GRAPH_ADD = ("data y 1990 1 3 2 5 4 6 8 7 9 10 12 11 13 15 14;\n"
             "graph y\n"
             "catch after.txt\n"
             "text went on\n"
             "catch off\n"
             "graph y\n"
             "text not reached\n"
             "catch stopped.txt\n")


def graph_drawn(d, wid):
    """The graph window holds a drawing: mostly white, with dark axes and
    text and at least one coloured line."""
    x, y, w, h = d.geometry(wid)
    cols = d.colours(d.screenshot("graph"), x, y, w, h)
    total = sum(n for n, _ in cols)
    white = sum(n for n, c in cols if min(c) >= 240)
    dark = sum(n for n, c in cols if max(c) <= 80)
    coloured = sum(n for n, c in cols if max(c) - min(c) >= 100)
    return total and white > total / 2 and dark > 100 and coloured > 50


def graph_pause_then_quit(d):
    d.write("g.add", GRAPH_ADD)
    d.start()
    d.command("add g.add")
    graph = d.wait_window("Untitled Graph")
    pause = d.wait_window("Continue Add File?")
    wait_for("a graph drawn in the graph window", lambda: graph_drawn(d, graph), 10)
    # Enter takes the default button, Cont.: the script goes on.
    d.focus(pause)
    d.key("Return")
    d.wait_file("after.txt", lambda t: "went on" in t, what="the script to go on after Cont.")
    # The second pause: Escape is Stop and the script ends there.
    pause = d.wait_window("Continue Add File?")
    d.focus(pause)
    d.key("Escape")
    d.wait_closed("Continue Add File?")
    expect(d.windows("Untitled Graph"), "the graph window closed with the pause dialog")
    # quit with the graph window open ends the program and writes the settings.
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")
    expect(d.read("stopped.txt") is None, "the script went on after Stop")
    kreg = d.config_file("KREG.INI")
    expect(kreg is not None and "[Graph Placement]" in kreg, "KREG.INI lacks the graph's place:\n%s" % kreg)
    expect(hist_lines(d) == ["quit", "add g.add"], "HIST.DAT holds %r" % hist_lines(d))


# ---- (3) an editor: typed into, run with F9, saved

def editor_run_and_save(d):
    d.start()
    d.command("edd s.add")
    ed = d.wait_window(os.path.realpath(d.path("s.add")))
    d.focus(ed)
    x, y, w, h = d.geometry(ed)
    d.click(ed, w // 2, h // 2)
    d.type_lines("catch e.txt", "f z = 7", "type z", "catch off")
    # F9 saves the text and runs it as an add file.
    d.key("F9")
    e = d.wait_file("e.txt", lambda t: "7.000000" in t, what="the editor's script to run")
    expect("    1990   7.000000   7.000000   7.000000   7.000000   7.000000" in e.splitlines(), "e.txt holds:\n" + e)
    expect(d.read("s.add") == "catch e.txt\nf z = 7\ntype z\ncatch off\n", "s.add holds %r" % d.read("s.add"))
    # One more line, saved with Ctrl+S.
    d.focus(ed)
    d.key("ctrl+End")
    d.type_lines("text saved")
    d.key("ctrl+s")
    d.wait_file("s.add", lambda t: t.endswith("catch off\ntext saved\n"), what="Ctrl+S to save the editor")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


ALL = {
    "box_commands": box_commands_then_quit,
    "graph_pause": graph_pause_then_quit,
    "editor": editor_run_and_save,
}
