# Every window and dialog of the windowed kuvo, opened in turn as a person
# opens it (menus, keys, commands) on the 1280 x 1024 display: each must lie
# wholly on the screen, the forms that come up in the middle of the screen
# must be there, Escape must close each dialog as Cancel does and Enter must
# act as its OK (or default) button, whatever control has the focus when it
# opens. Two scenarios: the main window's own dialogs, and the graph and
# model windows.
import os

from desktop import MAIN_TITLE, SLOW, WAIT, Failure, wait_for
from scenarios import answer, console_done, expect, fake_tool, graph_drawn, ran

SCREEN_W, SCREEN_H = 1280, 1024


def placed(d, title, centred=None):
    """The window titled title: it lies wholly on the screen, and, when
    centred is "screen" or a window id, its middle is the screen's or that
    window's middle (within a few pixels). Gives its id and geometry."""
    return placed_id(d, d.wait_window(title), title, centred)


def placed_id(d, wid, title, centred=None):
    """The same for the window wid, named title in messages."""
    # A window laid out after it is mapped may move once: the place that
    # counts is the one it keeps.
    g = wait_for("%s to keep its place" % title, lambda: _settled(d, wid))
    x, y, w, h = g
    expect(x >= 0 and y >= 0 and x + w <= SCREEN_W and y + h <= SCREEN_H,
           '"%s" is not wholly on the screen: %dx%d at %d,%d' % (title, w, h, x, y))
    if centred is not None:
        if centred == "screen":
            cx, cy = SCREEN_W / 2, SCREEN_H / 2
        else:
            ox, oy, ow, oh = d.geometry(centred)
            cx, cy = ox + ow / 2, oy + oh / 2
        # Centred on a window near the edge, a form is then moved inside
        # the screen: it is where that puts it.
        want_x = min(max(0, round(cx - w / 2)), SCREEN_W - w)
        want_y = min(max(0, round(cy - h / 2)), SCREEN_H - h)
        expect(abs(x - want_x) <= 4 and abs(y - want_y) <= 4,
               '"%s" is not centred: %dx%d at %d,%d, not at %d,%d' % (title, w, h, x, y, want_x, want_y))
    return wid, g


def _settled(d, wid):
    a = d.geometry(wid)
    d.xdo("sleep", 0.15)
    b = d.geometry(wid)
    return a if a == b else None


def escape_closes(d, title, opener, centred=None):
    """Opens the dialog, checks its place, and Escape closes it."""
    opener()
    wid, g = placed(d, title, centred)
    d.key_to_close(wid, title, "Escape")
    return g


def enter_is_ok(d, title, opener, centred=None):
    """Opens the dialog, checks its place, and Enter (with the focus where
    the dialog put it) closes it; the caller checks what OK did."""
    opener()
    wid, g = placed(d, title, centred)
    d.key_to_close(wid, title, "Return", tries=1)
    return g


def menu(d, *keys):
    def open_it():
        d.focus_command_box()
        d.key(*keys)
    return open_it


def caught(d, name, text):
    return d.wait_file(name, lambda t: text in t, what='"%s" in %s' % (text, name))


# ---- the main window's dialogs


def main_dialogs(d):
    d.copy_fixture("tests/scripts/bankcmd_assign/kb.bnk")
    d.copy_fixture("tests/scripts/bankcmd_assign/kb.ind")
    for f in ("hist.vam", "sec.ttl"):
        d.copy_fixture("tests/scripts/vam_show/" + f)
    d.write("kb.stb", "# kb: the history bank\ngdp; Gross domestic product\n")
    os.makedirs(d.path("sub"))
    main = d.start()
    placed(d, MAIN_TITLE)
    d.command("catch geom.txt")

    # Bank > Assign Data Banks: in the middle of the screen. Escape is its
    # Close; Enter in a row's file name is OK and assigns the bank.
    escape_closes(d, "Assign Bank", menu(d, "alt+b", "a"), "screen")
    menu(d, "alt+b", "a")()
    dlg, _ = placed(d, "Assign Bank", "screen")
    d.focus(dlg)
    d.click(dlg, 50, 116)  # the button "Bank B": its file dialog, cancelled
    escape_closes(d, "Open Assigned Bank", lambda: None)
    d.focus(dlg)
    d.key("Tab")  # from the button to its row's file name
    d.type("kb.bnk")
    d.key("Return")
    d.wait_closed("Assign Bank")
    caught(d, "geom.txt", "This bank assigned as bank: b.")

    # Bank > Look at a Bank: the bank list, centred; Escape closes it; the
    # first line chosen with Down and Enter opens the Look window.
    escape_closes(d, "Currently Assigned Banks", menu(d, "alt+b", "l"), "screen")
    menu(d, "alt+b", "l")()
    lst, (x, y, w, h) = placed(d, "Currently Assigned Banks", "screen")
    d.focus(lst)
    d.click(lst, w // 2, 20)  # the first line
    d.key("Return")
    d.wait_closed("Currently Assigned Banks")
    look = d.wait_window_matching(r"kb\.bnk")
    placed(d, look.split(" — ")[0])

    # File > Change Directory: Enter is OK (the folder typed is taken).
    escape_closes(d, "Folder Selection", menu(d, "alt+f", "d"))
    menu(d, "alt+f", "d")()
    fs, _ = placed(d, "Folder Selection")
    d.focus(fs)
    d.key("Tab")
    d.key("ctrl+a")
    d.type(os.path.realpath(d.path("sub")))
    d.key("Return")
    d.wait_closed("Folder Selection")
    caught(d, "geom.txt", "Your present working directory is %s" % os.path.realpath(d.path("sub")))
    d.command("cd ..")

    # Edit > Options: centred on the main window, Done is Enter.
    escape_closes(d, "Kuvo Options", menu(d, "alt+e", "o"), main)
    enter_is_ok(d, "Kuvo Options", menu(d, "alt+e", "o"), main)

    # Regression > Settings: OK takes the typed limit.
    escape_closes(d, "Regression Settings", menu(d, "alt+r", "s"))
    menu(d, "alt+r", "s")()
    rs, _ = placed(d, "Regression Settings")
    d.key_to_close(rs, "Regression Settings", "Return", tries=1)

    # Help > About, and the font and colour dialogs of the File menu.
    menu(d, "alt+h", "a")()
    ab, _ = placed(d, "About Kuvo", main)
    d.key_to_close(ab, "About Kuvo", "space")
    for keys in (("alt+f", "f"), ("alt+f", "b")):
        opener = menu(d, *keys)
        opener()
        t = d.wait_window_matching(r"^Select (Font|Color)")
        title = t.split(" — ")[0]
        wid, _ = placed(d, title)
        d.key_to_close(wid, title, "Escape")
        enter_is_ok(d, title, opener)

    # Graph > Settings (centred on the main window) and Printer setup.
    escape_closes(d, "Set Graph Style", menu(d, "alt+g", "t"), main)
    enter_is_ok(d, "Set Graph Style", menu(d, "alt+g", "t"), main)
    opener = menu(d, "alt+g", "r")
    opener()
    t = d.wait_window_matching(r"^Page Setup")
    escape_closes(d, t.split(" — ")[0], lambda: None)

    # Graph > Annotations (maximised) with its text and file error dialogs;
    # Graph > Graph Browser with its open dialog.
    menu(d, "alt+g", "a")()
    ann, _ = placed(d, "Annotation Editor")
    d.focus(ann)
    d.key("alt+t")
    enter_is_ok(d, "Edit Text", lambda: None, "screen")
    d.focus(ann)
    d.key("alt+x")
    d.wait_closed("Annotation Editor")
    menu(d, "alt+g", "g")()
    br, _ = placed(d, "Kuvo Graph Browser", "screen")
    d.focus(br)
    d.key("alt+o")
    t = d.wait_window_matching(r"^Open Metafile")
    escape_closes(d, t.split(" — ")[0], lambda: None)
    d.focus(br)
    d.key("alt+x")
    d.wait_closed("Kuvo Graph Browser")

    # gridtype: the grid window in the middle of the screen; Escape closes.
    d.command("data aa 1990 1 2 3 4 5;")
    escape_closes(d, "Mattype Display", lambda: d.command("gridtype 1990 1994 aa"), "screen")

    # show: the grid of a VAM matrix, its display options (centred on the
    # main window, their owner) and its copy options (in the middle of the
    # screen).
    d.command("vam hist c")
    d.command("dvam c")
    d.command("show gdp")
    # The grid has no caption of its own: it shows the program's name.
    def other_untitled():
        ids = d.xdo("search", "--onlyvisible", "--name", "").split()
        return [w for w in ids if w != main and d.title(w) == MAIN_TITLE]
    grid = wait_for("the show grid", other_untitled)[0]
    placed_id(d, grid, "the show grid")
    opener = lambda: (d.focus(grid), d.key("alt+o", "d"))
    escape_closes(d, "Specify Options for Show Command", opener, main)
    enter_is_ok(d, "Specify Options for Show Command", opener, main)
    opener = lambda: (d.focus(grid), d.key("ctrl+a", "ctrl+c"))
    enter_is_ok(d, "Copy options", opener, "screen")
    d.focus(grid)
    d.key("Escape")
    wait_for("the show grid to close", lambda: not other_untitled())

    # wsreset: its question (Enter is OK), then the configuration dialog:
    # Escape cancels it; the second time Enter is OK. The dialog starts in
    # the folder it remembers, the one above the work folder here: it finds
    # a k.cfg there too.
    with open(os.path.join(d.root, "k.cfg"), "w") as f:
        f.write(d.read("k.cfg"))
    d.command("wsreset")
    answer(d, "Pause", "Return")
    cfg, _ = placed(d, "Kuvo Configuration Utility")
    d.key_to_close(cfg, "Kuvo Configuration Utility", "Escape")
    d.command("wsreset")
    answer(d, "Pause", "Return")
    cfg, _ = placed(d, "Kuvo Configuration Utility")
    d.key_to_close(cfg, "Kuvo Configuration Utility", "Return", tries=1)

    d.command("catch off")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


# ---- the graph windows and the model forms

GRAPH_ADD = ("data y 1990 1 3 2 5 4 6 8 7 9 10 12 11 13 15 14;\n"
             "graph y\n"
             "catch c1.txt\ntext went on\ncatch off\n"
             "graph y\n"
             "catch c2.txt\ntext went on\ncatch off\n"
             "graph y\n"
             "catch stopped.txt\n")


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def graph_and_model_windows(d):
    for t in ("vevozed", "vanteq", "make", "build"):
        fake_tool(d.tools, t)
    d.write("g.add", GRAPH_ADD)
    d.write("run", '#!/bin/sh\necho "run $*" >> ran.log\n')
    os.chmod(d.path("run"), 0o755)
    d.write("run.add", "catch tylo.txt\ntext ran %1\ncatch off\n")
    main = d.start()

    # A graph in an add file: the graph window and the pause bar are both
    # wholly on the screen, and the bar hides no part of the graph window.
    d.command("add g.add")
    graph, gg = placed(d, "Untitled Graph")
    pause, pg = placed(d, "Continue Add File?")
    wait_for("a graph drawn in the graph window", lambda: graph_drawn(d, graph))
    expect(not overlap(pg, gg), "the pause bar %r lies over the graph window %r" % (pg, gg))
    d.focus(pause)
    d.key("Return")  # Cont.
    d.wait_file("c1.txt", lambda t: "went on" in t, what="the script to go on after Enter (Cont.)")
    pause, pg = placed(d, "Continue Add File?")
    graph, gg = placed(d, "Untitled Graph")
    expect(not overlap(pg, gg), "the second pause bar lies over the graph window")
    d.focus(pause)
    d.key("alt+1")  # Shift1: the graph moves aside
    placed(d, "Graph Form 1")
    d.wait_file("c2.txt", lambda t: "went on" in t, what="the script to go on after Shift1")
    pause, _ = placed(d, "Continue Add File?")
    d.key_to_close(pause, "Continue Add File?", "Escape")  # Stop
    expect(d.read("stopped.txt") is None, "the script went on after Escape (Stop)")
    d.command("catch geom.txt")

    # Graph > Save without a name asks for one: Escape cancels, Enter saves.
    escape_closes(d, "Give Filename for Graph", menu(d, "alt+g", "s"))
    menu(d, "alt+g", "s")()
    sv, _ = placed(d, "Give Filename for Graph")
    d.focus(sv)
    d.type("saved")
    d.key_to_close(sv, "Give Filename for Graph", "Return", tries=1)
    d.wait_file("saved.wmf", what="Enter in the file-name question to save the graph")

    # Model > Tables: centred; Enter on the fresh form is OK (no bank
    # listed: it says so and closes), never the stub file's Browse.
    tables = "Specify Banks, Stub, and Output File for Tables"
    escape_closes(d, tables, menu(d, "alt+m", "t", "t", "Return"), "screen")
    enter_is_ok(d, tables, menu(d, "alt+m", "t", "t", "Return"), "screen")
    extra = d.other_windows("Graph Form 1", "Untitled Graph")
    expect(not extra, "Enter on the Tables form opened %s" % extra)
    caught(d, "geom.txt", "No banks listed in Tables Configuration window.")

    # Model > Run Vanteq: Build.cfg is missing (its box, Enter); the form in
    # the middle of the screen; Escape closes it; Enter builds the model.
    opener = menu(d, "alt+m", "v")
    opener()
    answer(d, "Error", "Return")
    van, _ = placed(d, "Run Vanteq", "screen")
    d.key_to_close(van, "Run Vanteq", "Escape")
    opener()
    answer(d, "Error", "Return")
    van, _ = placed(d, "Run Vanteq", "screen")
    d.key_to_close(van, "Run Vanteq", "Return", tries=1)
    placed(d, "tmmodel.sh")
    console_done(d, "tmmodel.sh", ["vanteq master", "make -frun.mak"])

    # F7, Run Options: Escape closes; Enter runs _go.sh.
    escape_closes(d, "Run Options", menu(d, "F7"), main)
    enter_is_ok(d, "Run Options", menu(d, "F7"), main)
    con = d.wait_window("_go.sh")
    wait_for("_go.sh to run the model", lambda: any(l.startswith("run") for l in ran(d)))
    x, y, w, h = d.geometry(con)
    d.focus(con)
    d.click(con, w // 2, h - 15)
    d.key("Return")
    d.wait_closed("_go.sh")

    # F8, the short run form: Escape closes; Enter is OK and runs run.add.
    escape_closes(d, "TmRun", menu(d, "F8"))
    menu(d, "F8")()
    tm, _ = placed(d, "TmRun")
    d.focus(tm)
    d.type("first")
    for v in ("2001", "2005", "2002", "2000", "resb"):
        d.key("Tab")
        d.type(v)
    d.key_to_close(tm, "TmRun", "Return", tries=1)
    caught(d, "tylo.txt", "ran resb")

    # The full model-run form (Veltran style, chosen in the options): in the
    # middle of the screen; Escape closes it.
    menu(d, "alt+e", "o")()
    opt, (ox, oy, ow, oh) = placed(d, "Kuvo Options")
    d.focus(opt)
    d.key("ctrl+Tab", "ctrl+Tab", "ctrl+Tab", "Tab", "Down", "space")
    d.key_to_close(opt, "Kuvo Options", "Escape")
    escape_closes(d, "Tylomod Run Specification", menu(d, "F8"), "screen")
    # Enter there is OK: with both Configure boxes checked, the Quorlixer
    # and Rostle forms come up first, each modal in the middle of the screen
    # (after the box saying its configuration file is missing): Enter is the
    # Quorlixer form's OK, Escape the Rostle form's Cancel. Then OK writes
    # the model's configuration and says that the batch file is missing.
    menu(d, "F8")()
    tr, (x, y, w, h) = placed(d, "Tylomod Run Specification", "screen")
    d.focus(tr)
    d.click(tr, 86, h - 50)  # "Configure Quorlixer"
    d.click(tr, 470, h - 50)  # "Configure Brannixer"
    d.focus(tr)
    d.key("Return")
    for title, key in (("Quorlixer Configuration", "Return"), ("Rostle Configuration", "Escape")):
        answer(d, "Error", "Return")  # "Could not open file"
        wid, _ = placed(d, title, "screen")
        d.key_to_close(wid, title, key, tries=1)
    d.wait_file("tylo.cfg", what="OK of the model-run form to write tylo.cfg")
    answer(d, "Error", "Return")  # "Error:  Cannot open batch file."
    tr, _ = placed(d, "Tylomod Run Specification", "screen")
    d.key_to_close(tr, "Tylomod Run Specification", "Escape")

    d.command("catch off")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


SCENARIOS = {
    "geom_main": main_dialogs,
    "geom_model_graph": graph_and_model_windows,
}
