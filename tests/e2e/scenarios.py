# The end-to-end scenarios: what a person does at the windowed kuvo and what
# that person then checks. Each takes a fresh Desktop (its own display and
# scratch folder) and fails with a Failure or an AssertionError.
import os
import re
import time

from desktop import MAIN_TITLE, SLOW, Failure, wait_for
from stop_signals import stop_signals
import scen_editor
import scen_box
import scen_dialogs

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


def answer(d, title, *keys):
    """A box or dialog titled title: given the keyboard (as a click would)
    and answered with keys."""
    wid = d.wait_window(title)
    d.focus(wid)
    d.key(*keys)
    return wid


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
    wait_for("the values in the results pane", lambda: pane_shows_text(d))
    for line in ("catch off", "quit"):
        d.command(line)
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")
    c = d.read("c.txt")
    expect(c is not None, "c.txt was not written")
    expect(VALUES_3 in c.splitlines(), "c.txt lacks the values of x:\n" + c)
    expect(hist_lines(d) == ["quit", "catch off", "type x", "f x = 3", "catch c.txt"],
           "HIST.DAT holds %r" % hist_lines(d))
    expect(d.config_file("KREG.INI") is not None, "KREG.INI was not written")


def box_history_and_clipboard_keys(d):
    d.start()
    for line in ("catch k.txt", "f x = 3", "type x"):
        d.command(line)
    # Down in the emptied box brings back the last line; Enter runs it again.
    d.focus_command_box()
    d.key("Down", "Return")
    # A line cut with Ctrl+X and put back with Ctrl+V runs as typed.
    d.focus_command_box()
    d.type("f y = 4")
    d.key("Home", "shift+End", "ctrl+x", "ctrl+v", "Return")
    for line in ("type y", "catch off", "quit"):
        d.command(line)
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")
    k = (d.read("k.txt") or "").splitlines()
    expect(k.count(VALUES_3) == 2, "Down, Enter did not run type x again:\n" + "\n".join(k))
    expect("    1990   4.000000   4.000000   4.000000   4.000000   4.000000" in k,
           "the cut and pasted line did not run:\n" + "\n".join(k))
    expect(hist_lines(d) == ["quit", "catch off", "type y", "f y = 4", "type x", "f x = 3", "catch k.txt"],
           "HIST.DAT holds %r" % hist_lines(d))


# ---- (2) a graph window from the box, the pause dialog, quit with it open

GRAPH_ADD = ("data y 1990 1 3 2 5 4 6 8 7 9 10 12 11 13 15 14;\n"
             "graph y\n"
             "catch after.txt\n"
             "text went on\n"
             "catch off\n"
             "graph y\n"
             "catch shifted.txt\n"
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
    dark = sum(n for n, c in cols if max(c) <= 130)
    coloured = sum(n for n, c in cols if max(c) - min(c) >= 100)
    return total and white > total / 2 and dark > 100 and coloured > 50


def graph_pause_then_quit(d):
    d.write("g.add", GRAPH_ADD)
    d.start()
    d.command("add g.add")
    graph = d.wait_window("Untitled Graph")
    pause = d.wait_window("Continue Add File?")
    wait_for("a graph drawn in the graph window", lambda: graph_drawn(d, graph))
    # Enter takes the default button, Cont.: the script goes on.
    d.focus(pause)
    d.key("Return")
    d.wait_file("after.txt", lambda t: "went on" in t, what="the script to go on after Cont.")
    # Alt+1 is Shift1: the graph moves to "Graph Form 1" and the script goes on.
    answer(d, "Continue Add File?", "alt+1")
    shifted = d.wait_window("Graph Form 1")
    d.wait_file("shifted.txt", lambda t: "went on" in t, what="the script to go on after Shift1")
    wait_for("the graph drawn in Graph Form 1", lambda: graph_drawn(d, shifted))
    # The third pause: Escape is Stop and the script ends there.
    pause = d.wait_window("Continue Add File?")
    d.focus(pause)
    d.key("Escape")
    d.wait_closed("Continue Add File?")
    expect(d.windows("Untitled Graph"), "the graph window closed with the pause dialog")
    # quit with both graph windows open ends the program and writes the settings.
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
    # The last line leaves a mark that the run has come to its end.
    d.type_lines("catch e.txt", "f z = 7", "type z", "catch off", "catch done.txt")
    # F9 saves the text and runs it as an add file.
    d.key("F9")
    d.wait_file("done.txt", what="the editor's script to run")
    e = d.read("e.txt")
    expect("    1990   7.000000   7.000000   7.000000   7.000000   7.000000" in e.splitlines(), "e.txt holds:\n" + e)
    expect(d.read("s.add") == "catch e.txt\nf z = 7\ntype z\ncatch off\ncatch done.txt\n",
           "s.add holds %r" % d.read("s.add"))
    # F10 runs the selected line alone.
    d.focus(ed)
    d.key("ctrl+End")
    d.type("catch f10.txt")
    d.key("Home", "shift+End", "F10")
    d.wait_file("f10.txt", what="F10 to run the selected line")
    d.key("End", "Return")
    d.type("catch off")
    d.key("Home", "shift+End", "F10")
    d.key("End", "Return")
    # One more line, saved with Ctrl+S.
    d.focus(ed)
    d.key("ctrl+End")
    d.type_lines("text saved")
    d.key("ctrl+s")
    d.wait_file("s.add", lambda t: t.endswith("catch done.txt\ncatch f10.txt\ncatch off\ntext saved\n"),
                what="Ctrl+S to save the editor")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


# ---- (4) the configuration dialog and bank assignment

def config_and_banks(d):
    d.copy_fixture("tests/scripts/bankcmd_assign/kb.bnk")
    d.copy_fixture("tests/scripts/bankcmd_assign/kb.ind")
    os.makedirs(d.path("saved"))
    d.start()
    d.command("catch banks.txt")
    # Bank > Assign Data Banks: the button of row B chooses its file.
    d.focus_command_box()
    d.key("alt+b", "a")
    dlg = d.wait_window("Assign Bank")
    d.focus(dlg)
    d.click(dlg, 50, 116)  # the button "Bank B", second row
    answer(d, "Open Assigned Bank", "ctrl+a")
    d.type("kb.bnk")
    d.key("Return")
    d.wait_closed("Open Assigned Bank")
    d.key_to_close(dlg, "Assign Bank", "alt+o")
    d.command("type b.gdp")
    d.command("catch off")
    caught = d.wait_file("banks.txt", lambda t: "b.gdp" in t and "\n" in t.split("b.gdp", 1)[1],
                         what="the caught bank commands")
    expect("This bank assigned as bank: b." in caught, "the dialog did not assign kb to b:\n" + caught)
    expect(re.search(r"^b.gdp\n\s+1990\s", caught, re.M), "b.gdp was not typed from the bank:\n" + caught)

    # wsreset: the configuration dialog; Default Values, then Save (Alt+S)
    # into another folder, then OK.
    # What the reset prints is caught too: the saved k.cfg must read back
    # without complaint.
    d.command("catch where.txt")
    d.command("wsreset")
    answer(d, "Pause", "Return")  # "All workspace data will be lost. Continue?"
    cfg = d.wait_window("Kuvo Configuration Utility")
    d.focus(cfg)
    d.key("alt+d")
    d.key("alt+s")
    answer(d, "Save", "ctrl+a")
    d.type(d.path("saved/k.cfg"))
    d.key("Return")
    d.wait_closed("Save")
    k = d.wait_file("saved/k.cfg", what="Save to write saved/k.cfg")
    lines = k.split("\n")
    expect(len(lines) == 12 and lines[-1] == "", "k.cfg is not eleven lines:\n" + k)
    want = ["Name of workspace; ws.bnk", "Name of workspace index; ws.ind", "Name of default bank; ",
            "Name of default bank index; ", None, "Reserved for future use; x",
            "Default regression limits; 1972 2005 2025", "Default base year of workspace file; 1972",
            "First month covered; 1", "Default maximum number of observations per series in workspace; 600",
            "Add file to run at startup; "]
    for got, w in zip(lines, want):
        expect(w is None and got.startswith("Path to help files; ") or got == w,
               "k.cfg line %r, expected %r" % (got, w))
    d.key_to_close(cfg, "Kuvo Configuration Utility", "alt+o")
    # The new folder is the working folder, and kuvo remembers it.
    d.command("pwd")
    d.command("catch off")

    def pwd_caught():
        extra = d.other_windows()
        if extra:
            raise Failure("reading the saved k.cfg opened %s" % extra)
        t = d.read("where.txt")
        # The dialog's folder, then pwd's line: the box's echo is not caught.
        return t if t and t.count("Your present working directory is") >= 2 else None
    where = wait_for("pwd in the saved folder", pwd_caught)
    expect("Your present working directory is %s" % os.path.realpath(d.path("saved")) in where,
           "pwd says:\n" + where)
    expect("Bad entry" not in where and "Error" not in where, "reading the saved k.cfg complained:\n" + where)
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")
    kreg = d.config_file("KREG.INI") or ""
    expect(re.search(r"^LastPath=.*saved", kreg, re.M), "KREG.INI does not remember the folder:\n" + kreg)


def look_window(d):
    d.copy_fixture("tests/scripts/bankcmd_assign/kb.bnk")
    d.copy_fixture("tests/scripts/bankcmd_assign/kb.ind")
    d.write("kb.stb", "# kb: the history bank\ngdp; Gross domestic product\ncons; Consumption\n")
    d.start()
    d.command("catch look.txt")
    d.command("bank kb b")
    d.command("look b")
    title = d.wait_window_matching(r"kb\.bnk")
    lw = d.windows(title.split(" — ")[0])[0]
    # Home (Alt+H) takes the second line; Enter prints it and graphs gdp.
    d.focus(lw)
    d.key("alt+h", "Return")
    d.wait_window("gdp; Gross domestic product")
    # Ctrl+F finds "cons" (the Look window, active again, goes back to the
    # line last chosen); F3 finds it again and Enter looks cons up, which is
    # not in the bank.
    d.focus(lw)
    d.key("ctrl+f")
    answer(d, "Find", "ctrl+a")
    d.type("cons")
    d.key("Return", "Escape")
    d.wait_closed("Find")
    d.focus(lw)
    d.key("F3", "Return")
    # A text in no line: "Sorry, Not Found", then the find dialog again.
    d.key("ctrl+f")
    answer(d, "Find", "ctrl+a")
    d.type("investment")
    d.key("Return")
    answer(d, "Sorry, Not Found", "Return")
    d.wait_closed("Sorry, Not Found")
    answer(d, "Find", "Escape")
    d.wait_closed("Find")
    d.command("catch off")
    t = d.wait_file("look.txt", lambda t: "catch off" in t or "Consumption" in t, what="the caught look")
    lines = t.splitlines()
    expect("gdp; Gross domestic product" in lines, "Enter on the gdp line printed nothing:\n" + t)
    expect("cons; Consumption" in lines and 'Error:  cannot find series "b.cons" in Look.' in lines,
           "Enter on the line Find found did not look up cons:\n" + t)
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


# ---- (5) the model-tool forms, each from its menu or key, with fake tools

def fake_tool(folder, name):
    p = os.path.join(folder, name)
    with open(p, "w") as f:
        f.write('#!/bin/sh\necho "$(basename "$0") $*" >> ran.log\n')
    os.chmod(p, 0o755)


def ran(d):
    t = d.read("ran.log")
    return t.splitlines() if t else []


def console_done(d, script, want_log):
    """A tool script runs in its console window; once the tools have
    logged what they ran, Enter in the console's input answers the
    script's pause and the console closes."""
    con = d.wait_window(script)
    wait_for("%s to run %r" % (script, want_log), lambda: ran(d)[-len(want_log):] == want_log)
    d.focus(con)
    x, y, w, h = d.geometry(con)
    d.click(con, w // 2, h - 15)  # the input line under the output
    d.key("Return")
    d.wait_closed(script)


def model_tools(d):
    for t in ("vevozed", "vanteq", "make", "build"):
        fake_tool(d.tools, t)
    d.start()
    # Model > Tables - Configure and Run (T is also Run Tylo Model's key:
    # the second T reaches it, Enter takes it).
    d.focus_command_box()
    d.key("alt+m", "t", "t", "Return")
    tab = d.wait_window("Specify Banks, Stub, and Output File for Tables")
    d.focus(tab)
    d.click(tab, 196, 61)  # bank 1's root name
    d.type("base")
    d.key("shift+Tab", "w")  # its type: workspace
    d.click(tab, 337, 320)  # the stub
    d.type("macro")
    d.click(tab, 337, 348)  # the output file
    d.type("out.txt")
    d.click(tab, 94, 376)  # OK
    console_done(d, "tablex.sh", ["vevozed tables.in"])
    expect(d.read("tables.in") == "1\nw\nbase\nmacro.stb\nout.txt\n", "tables.in holds %r" % d.read("tables.in"))
    # Model > Express Tables: tablex.sh once more.
    d.focus_command_box()
    d.key("alt+m", "e")
    console_done(d, "tablex.sh", ["vevozed tables.in", "vevozed tables.in"])
    # Model > Build Macro Model: model.sh.
    d.focus_command_box()
    d.key("alt+m", "b")
    console_done(d, "model.sh", ["build master", "make -frun.bpr"])
    # Model > Run Vanteq and compile model: Build.cfg is missing first.
    d.focus_command_box()
    d.key("alt+m", "v")
    answer(d, "Error", "Return")  # "Could not open file"
    van = d.wait_window("Run Vanteq")
    # The form shows whole after the box (not a sliver of it).
    wait_for("the Run Vanteq form laid out", lambda: d.geometry(van)[2] > 400 and d.geometry(van)[3] > 200)
    d.focus(van)
    d.key("ctrl+a")
    d.type("hist")  # the model bank; a change makes OK ask where to save Build.cfg
    d.key("alt+o")
    answer(d, "Save configuration", "ctrl+a")
    d.type(d.path("Build.cfg"))
    d.key("Return")
    console_done(d, "tmmodel.sh", ["vanteq master", "make -frun.mak"])
    expect((d.read("Build.cfg") or "").startswith("Name of workspace; hist.bnk\n"),
           "Build.cfg holds %r" % d.read("Build.cfg"))
    # F7: the macro model's run options and _go.sh.
    d.write("run", '#!/bin/sh\necho "run $*" >> ran.log\n')
    os.chmod(d.path("run"), 0o755)
    d.focus_command_box()
    d.key("F7")
    ro = d.wait_window("Run Options")
    d.focus(ro)
    d.type("2000")
    d.key("Tab")
    d.type("2010")
    d.key("Tab")
    d.type("res")
    d.key("Tab")
    d.type("fx")
    d.key("Return")
    console_done(d, "_go.sh", ["run 2000 2010 fx.fix"])
    # F8: the short model-run form writes tylo.cfg and runs run.add.
    d.write("run.add", "catch tylo.txt\ntext %1 %2 %3 %4 %5\ncatch off\n")
    d.focus_command_box()
    d.key("F8")
    tm = d.wait_window("TmRun")
    d.focus(tm)
    d.type("first run")
    for v in ("2001", "2005", "2002", "2000", "resb", "startb", "exo", "none", "none"):
        d.key("Tab")
        d.type(v)
    x, y, w, h = d.geometry(tm)
    d.click(tm, w * 3 // 4, h - 22)  # OK, at the bottom right
    d.wait_closed("TmRun")
    t = d.wait_file("tylo.txt", lambda t: "resb" in t, what="run.add to run from the short run form")
    expect("resb startb exo none none" in t, "run.add got:\n" + t)
    expect(d.read("tylo.cfg") is not None, "tylo.cfg was not written")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


# ---- (6) the grids and the option dialogs

def heading_band(d, png, x, y, w, h):
    """The grid's title row and date column: the grey cells' pixels, and the
    dark (text) pixels among the first rows of the grid."""
    cols = d.colours(png, x, y, w, h)
    grey = sum(n for n, c in cols if abs(c[0] - 0xD4) <= 4 and abs(c[1] - 0xD0) <= 4 and abs(c[2] - 0xC8) <= 4)
    return grey


def grids_and_options(d):
    d.start()
    d.command("data aa 1990 11111.5 22222.5 33333.5 44444.5 55555.5;")
    d.command("data bb 1990 1 2 3 4 5;")
    d.command("gridtype 1990 1994 aa bb")
    g = d.wait_window("Mattype Display")
    x, y, w, h = d.geometry(g)
    before = d.screenshot("grid-before")
    # The title row (with "Dates", "aa", "bb") and the date column.
    title_row = (x, y + 20, 250, 22)
    date_col = (x, y + 20, 80, 120)
    grey_before = heading_band(d, before, *date_col)
    dark_title = lambda png: sum(n for n, c in d.colours(png, *title_row) if max(c) < 100)
    dark_before = dark_title(before)
    expect(grey_before > 3000 and dark_before > 30, "the grid's headings are not where expected")
    d.focus(g)
    d.click(g, 150, 80)  # a value cell
    # A person looks again: the headings are as they were.
    after = d.screenshot("grid-after")
    expect(heading_band(d, after, *date_col) > 0.9 * grey_before, "a click changed the date column")
    da = dark_title(after)
    expect(abs(da - dark_before) < 0.2 * dark_before, "a click changed the title row (%d dark pixels, before %d)"
           % (da, dark_before))
    d.key("Escape")
    d.wait_closed("Mattype Display")
    # gridtype file with a folder in the name, unquoted.
    os.makedirs(d.path("sub"))
    d.command("gridtype file sub/x.txt 1990 1991 aa bb")
    x_txt = d.wait_file("sub/x.txt", what="gridtype to write sub/x.txt")
    expect("11111.5" in x_txt and x_txt.endswith("\r\n"), "sub/x.txt holds %r" % x_txt)
    d.focus(d.wait_window("Mattype Display"))
    d.key("Escape")
    d.wait_closed("Mattype Display")

    # Edit > Options: "Kuvo Options" opens; Escape closes it.
    d.focus_command_box()
    d.key("alt+e", "o")
    answer(d, "Kuvo Options", "Escape")
    d.wait_closed("Kuvo Options")
    # Help > About from the keyboard: the box stays until a key.
    d.focus_command_box()
    d.key("alt+h", "a")
    try:
        about = d.wait_window("About Kuvo")
    except Failure:
        raise Failure("Help > About chosen from the keyboard did not show the About box (or it closed at once)")
    end = time.monotonic() + 1.0 * SLOW
    while time.monotonic() < end:
        expect(d.windows("About Kuvo"), "the About box closed by itself")
        time.sleep(0.1)
    d.focus(about)
    d.key("space")
    d.wait_closed("About Kuvo")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


# ---- (7) a cancelled file dialog, then an add file

def cancelled_dialog_then_add(d):
    d.write("a.add", "f q = 2\ncatch a.txt\ntype q\ncatch off\n")
    main = d.start()
    # The tool bar's Load: its file dialog, cancelled with Escape.
    d.focus(main)
    d.click(main, 381, 33)
    title = d.wait_window_matching(r"^(Open|Load)")
    d.focus(d.windows(title.split(" — ")[0])[0])
    d.key("Escape")
    wait_for("the file dialog to close", lambda: title not in d.titles())
    d.command("add a.add")

    def done_or_error():
        if d.windows("Error"):
            raise Failure("the add file was asked: Arithmetic error in last operation")
        return d.read("a.txt")
    wait_for("a.add to run to its end", done_or_error)
    expect("    1990   2.000000   2.000000   2.000000   2.000000   2.000000" in d.read("a.txt").splitlines(),
           "a.txt holds:\n" + d.read("a.txt"))
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


ALL = {
    "box_commands": box_commands_then_quit,
    "box_keys": box_history_and_clipboard_keys,
    "graph_pause": graph_pause_then_quit,
    "editor": editor_run_and_save,
    "config_banks": config_and_banks,
    "look": look_window,
    "model_tools": model_tools,
    "grids_options": grids_and_options,
    "file_dialog": cancelled_dialog_then_add,
    "stop_signals": stop_signals,
}
ALL.update(scen_editor.SCENARIOS)
ALL.update(scen_box.SCENARIOS)
ALL.update(scen_dialogs.SCENARIOS)

import scen_geom  # noqa: E402
ALL.update(scen_geom.SCENARIOS)

import scen_grids  # noqa: E402
ALL.update(scen_grids.SCENARIOS)
