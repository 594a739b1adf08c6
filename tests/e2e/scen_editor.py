# End-to-end scenarios of the script editor: Type Series on selections of
# every shape, the Find dialog taking the keyboard, a run after a run stopped
# at a graph pause, and the Window menu bringing back windows that were moved
# off the screen.
import os
import re

from desktop import Failure, wait_for

SCREEN_W, SCREEN_H = 1280, 1024


def expect(cond, what):
    if not cond:
        raise Failure(what)


def open_editor(d, name, text):
    """Writes the file, opens it with edd from the command box and gives the
    editor the keyboard with a click into its text."""
    d.write(name, text)
    d.command("edd " + name)
    ed = d.wait_window(os.path.realpath(d.path(name)))
    d.focus(ed)
    x, y, w, h = d.geometry(ed)
    d.click(ed, w // 2, h // 2)
    return ed


def to_line(d, ed, n):
    """The caret at the start of line n (from 0), as a person puts it there
    with the keyboard."""
    d.focus(ed)
    d.key("ctrl+Home")
    if n:
        d.key(*["Down"] * n)
    d.key("Home")


def popup_item(d, downs):
    """The editor's pop-up menu from the keyboard (the Menu key), its item
    reached with Down and taken with Return. The items: Cut, Copy, Paste,
    File, Type Series, Graph Series."""
    d.key("Menu")
    d.key(*["Down"] * downs)
    d.key("Return")


# ---- Type Series on what a person selects

TY_ADD = ("tdates 1990 1994\n"
          "data gdp 1990 10 20 30 40 50;\n"
          "data x29 1990 1 2 3 4 5;\n"
          "catch ty.txt\n"
          "gdp*2\n"
          "x29\n"
          "2*gdp\n"
          "  gdp + 5  \n"
          "gdp\n"
          "x29\n"
          "text done\n"
          "catch off\n")

# (first line, lines selected, the series' name line, its values)
TY_CASES = [
    (4, 1, "gdp*2", [20, 40, 60, 80, 100]),
    (5, 1, "x29", [1, 2, 3, 4, 5]),
    (6, 1, "2*gdp", [20, 40, 60, 80, 100]),
    (7, 1, "gdp+5", [15, 25, 35, 45, 55]),
    # Two lines: the first line's expression alone.
    (8, 2, "gdp", [10, 20, 30, 40, 50]),
]


def typed_series(text):
    """(name line, values) of each series that type printed: a name line
    followed by a line of the year and the values."""
    lines = text.splitlines()
    out = []
    for i in range(1, len(lines)):
        m = re.match(r"^\s+1990\s+(.*)$", lines[i])
        if m:
            out.append((lines[i - 1].strip(), [float(v) for v in m.group(1).split()]))
    return out


def editor_type_series(d):
    d.start()
    ed = open_editor(d, "ty.add", TY_ADD)
    # F10 on the first four lines: the data and the catch.
    to_line(d, ed, 0)
    d.key(*["shift+Down"] * 4, "F10")
    d.wait_file("ty.txt", what="the first lines to run (catch ty.txt)")
    for first, count, name, values in TY_CASES:
        to_line(d, ed, first)
        if count > 1:
            d.key(*["shift+Down"] * (count - 1))
        d.key("shift+End")
        popup_item(d, 5)  # Type Series
    # Graph Series takes the same expression; its graph pauses the one-line
    # run, and Cont. (Return) lets it end.
    to_line(d, ed, 4)
    d.key("shift+End")
    popup_item(d, 6)  # Graph Series
    d.wait_window("Untitled Graph")
    answer = d.wait_window("Continue Add File?")
    d.focus(answer)
    d.key("Return")
    d.wait_closed("Continue Add File?")
    to_line(d, ed, 10)
    d.key("shift+Down", "shift+End", "F10")  # text done, catch off
    t = d.wait_file("ty.txt", lambda t: "done" in t, what="the last lines to run")
    got = typed_series(t)
    want = [(name, [float(v) for v in values]) for _, _, name, values in TY_CASES]
    expect(got == want, "Type Series printed %r, expected %r; ty.txt:\n%s" % (got, want, t))
    ran = [l for l in t.splitlines() if l.startswith(("ty (", "gr ("))]
    want_ran = ["ty (gdp*2)", "ty (x29)", "ty (2*gdp)", "ty (gdp + 5)", "ty (gdp)", "gr (gdp*2)"]
    expect(ran == want_ran, "Type Series and Graph Series ran %r, expected %r" % (ran, want_ran))
    expect("Error" not in t, "Type Series reported an error:\n" + t)
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


# ---- the Find dialog takes the keyboard when it opens

def editor_find_keyboard(d):
    d.start()
    ed = open_editor(d, "f.add", "ic alpha\nic beta\nic gamma\n")
    to_line(d, ed, 0)
    # Ctrl+F, and the text typed at once goes into the dialog, not the script.
    d.key("ctrl+f")
    d.wait_window("Find")
    d.type("beta")
    d.key("Return")
    # Its label's mnemonic: after Tab has moved the focus on, Alt+N goes
    # back to the search text, which Ctrl+A and typing replace.
    d.key("Tab", "alt+n", "ctrl+a")
    d.type("gamma")
    d.key("Return", "Escape")
    d.wait_closed("Find")
    # The hits were selected in turn; typing replaces the last one.
    d.focus(ed)
    d.type("delta")
    d.key("ctrl+s")
    saved = d.wait_file("f.add", lambda t: "delta" in t, what="Ctrl+S to save f.add")
    expect(saved == "ic alpha\nic beta\nic delta\n", "f.add holds %r" % saved)
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


# ---- a run after a run that stopped at a graph pause starts clean

STOP_ADD = ("catch r.txt\n"
            "data y 1990 1 3 2 5 4 6 8 7 9 10;\n"
            "graph y\n"
            "text went on\n"
            "text to the end\n"
            "catch off\n")


def editor_run_after_stop(d):
    d.start()
    ed = open_editor(d, "r.add", STOP_ADD)
    # Run to Cursor from the end three times: stopped at the graph's pause
    # with the Escape key, then with its Stop button (Alt+T), then let go on
    # with Cont. (Return). Each run gets as far as the pause.
    for answer_keys in ("Escape", "alt+t", "Return"):
        d.focus(ed)
        d.key("ctrl+End", "F11")
        pause = d.wait_window("Continue Add File?")
        d.focus(pause)
        d.key(answer_keys)
        d.wait_closed("Continue Add File?")
        if answer_keys != "Return":
            expect("went on" not in (d.read("r.txt") or ""), "the script went on after Stop")
    r = d.wait_file("r.txt", lambda t: "to the end" in t, what="the last F11 to run to the end")
    expect("went on" in r, "r.txt holds:\n" + r)
    expect("Error" not in r, "the run reported an error:\n" + r)
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


# ---- the Window menu brings a window back onto the screen

def on_screen(g):
    x, y, w, h = g
    return x >= 0 and y >= 0 and x + w <= SCREEN_W and y + h <= SCREEN_H


def focused_window(d):
    return d.xdo("getwindowfocus", "-f").strip()


def window_menu(d, downs):
    """The main window's Window menu from the keyboard (Alt+W opens it on
    its first item), the item reached with Down and taken with Return. The
    items: Close All Editors, Close All Other (passed over while disabled),
    a separator, the editors, then the visible tool windows."""
    d.focus_command_box()
    d.key("alt+w")
    d.key(*["Down"] * downs)
    d.key("Return")


def window_menu_offscreen(d):
    d.start()
    d.command("data y 1990 1 3 2 5 4 6 8 7 9 10;")
    ed = open_editor(d, "w.add", "")
    d.xdo("windowmove", "--sync", ed, 3000, 3000)
    expect(not on_screen(d.geometry(ed)), "the editor did not move off the screen")
    window_menu(d, 1)  # the editor; no tool window shows, Close All Other is disabled
    wait_for("the editor back on the screen", lambda: on_screen(d.geometry(ed)))
    wait_for("the editor to have the keyboard", lambda: focused_window(d) == ed)
    d.type("text back")
    d.key("ctrl+s")
    d.wait_file("w.add", lambda t: t == "text back", what="the typed text saved in w.add")

    # A tool window: the graph window, drawn from the command box.
    d.command("graph y")
    graph = d.wait_window("Untitled Graph")
    d.xdo("windowmove", "--sync", graph, 3000, 3000)
    expect(not on_screen(d.geometry(graph)), "the graph window did not move off the screen")
    window_menu(d, 3)  # K Graph: after Close All Other and the editor
    wait_for("the graph window back on the screen", lambda: on_screen(d.geometry(graph)))
    wait_for("the graph window to have the keyboard", lambda: focused_window(d) == graph)
    expect(d.windows(os.path.realpath(d.path("w.add"))), "the editor closed")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


SCENARIOS = {
    "editor_type_series": editor_type_series,
    "editor_find_keyboard": editor_find_keyboard,
    "editor_run_after_stop": editor_run_after_stop,
    "window_menu_offscreen": window_menu_offscreen,
}
