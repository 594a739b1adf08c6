# End-to-end scenarios of the dialogs: what a cancel leaves behind (the bank
# list, a line's colour), keys while a form's help text shows, and the help
# pages on a machine where no web browser starts.
import os
import subprocess
import time

from desktop import SLOW, Failure, wait_for


def help_pages(d):
    """Where kuvo finds its help pages: share/kuvo/help beside the folder of
    the program itself (bin/), as in an installed tree."""
    exe = os.path.dirname(os.path.realpath(d.kuvo_binary))
    return os.path.realpath(os.path.join(exe, "..", "share/kuvo/help"))


def expect(cond, what):
    if not cond:
        raise Failure(what)


def answer(d, title, *keys):
    wid = d.wait_window(title)
    d.focus(wid)
    d.key(*keys)
    return wid


def never_shows(d, title, seconds=2.0):
    """Watches for a while that no window titled title turns up."""
    end = time.monotonic() + seconds * SLOW
    while time.monotonic() < end:
        expect(not d.windows(title), 'the window "%s" showed' % title)
        time.sleep(0.1)


def script(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)
    return path


# ---- the bank list: Escape is Cancel

LOOK_TITLE = r"kb\.bnk"


def bank_list_escape(d):
    d.copy_fixture("tests/scripts/bankcmd_assign/kb.bnk")
    d.copy_fixture("tests/scripts/bankcmd_assign/kb.ind")
    d.write("kb.stb", "# kb: the history bank\ngdp; Gross domestic product\n")
    d.start()
    d.command("catch look.txt")
    d.command("bank kb g")
    # Bank > Look at a Bank: a double-click on bank g's line picks it.
    d.focus_command_box()
    d.key("alt+b", "l")
    lst = d.wait_window("Currently Assigned Banks")
    d.focus(lst)
    d.click(lst, 80, 22, repeat=2)
    d.wait_closed("Currently Assigned Banks")
    look = d.wait_window_matching(LOOK_TITLE).split(" — ")[0]
    # The list once more, and Escape: no bank is looked at.
    d.focus_command_box()
    d.key("alt+b", "l")
    answer(d, "Currently Assigned Banks", "Escape")
    d.wait_closed("Currently Assigned Banks")
    d.command("text marked")
    d.command("catch off")
    t = d.wait_file("look.txt", lambda t: "marked" in t, what="the caught look")
    expect(t.count("Looking at stub file") == 1, "Escape on the bank list looked at a bank again:\n" + t)
    # All banks closed, the list (empty now) and Escape: nothing happens,
    # no "No bank open on position g." box.
    d.focus_command_box()
    d.key("alt+b", "c")
    d.focus_command_box()
    d.key("alt+b", "l")
    answer(d, "Currently Assigned Banks", "Escape")
    d.wait_closed("Currently Assigned Banks")
    never_shows(d, "Error!")
    expect(not d.other_windows(look), "windows after Escape: %s" % d.other_windows(look))
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


# ---- the configuration dialog after "wsreset ..", and the bank listing

def config_cancel_and_bank_listing(d):
    """wsreset .. from a sub-folder: the configuration dialog opens on the
    folder wsreset entered (it went one further up). OK whose save dialog is
    cancelled keeps the dialog (it closed, losing the edits); Cancel then
    leaves kuvo in that folder. Bank > List Loaded Banks shows its window
    (it showed none) and the command box still takes commands meanwhile."""
    d.copy_fixture("tests/scripts/bankcmd_assign/kb.bnk")
    d.copy_fixture("tests/scripts/bankcmd_assign/kb.ind")
    d.write("sub/k.cfg", d.read("k.cfg"))
    where = d.path("where.txt")
    d.start()
    d.command("cd sub")
    d.command("catch " + where)
    d.command("wsreset ..")
    cfg = d.wait_window("Kuvo Configuration Utility")
    d.focus(cfg)
    d.key("alt+d", "alt+o")  # Default Values enables Save; OK saves first
    answer(d, "Save", "Escape")
    d.wait_closed("Save")
    time.sleep(0.5 * SLOW)
    expect(d.windows("Kuvo Configuration Utility"), "the dialog closed when its save was cancelled")
    d.key_to_close(cfg, "Kuvo Configuration Utility", "alt+c")
    never_shows(d, "Fatal Error", 1.0)
    d.command("bank kb b")
    d.focus_command_box()
    d.key("alt+b", "t")
    lst = d.wait_window("Currently Assigned Banks")
    d.command("ic typed while the list shows")
    d.command("catch off")
    t = d.wait_file("where.txt", lambda t: "typed while the list shows" in t, what="the caught commands")
    lines = t.splitlines()
    work = os.path.realpath(d.work)
    moves = [l for l in lines if l.startswith("Your present working directory is")]
    expect(moves and all(l == "Your present working directory is " + work for l in moves),
           "wsreset .. from sub did not stay in the folder above sub:\n" + t)
    expect("Bank b: kb.bnk" in t and "1 databanks loaded:" in lines, "the listing was not printed:\n" + t)
    expect(d.windows("Currently Assigned Banks"), "the bank listing closed by itself")
    d.key_to_close(lst, "Currently Assigned Banks", "Escape")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


# ---- Run Vanteq: keys while its help text shows

BUILD_CFG = ("Name of workspace; hist.bnk\n"
             "Name of workspace index; hist.ind\n"
             "Name of default; macro.bnk\n"
             "Name of default index; macro.ind\n"
             "Path to files for inclusion; inc\n"
             "Reserved for future use; x\n"
             "Default regression limits; 1972 2008 2025\n"
             "Default base year of workspace file; 1972\n"
             "First month covered; 1\n"
             "Default maximun number of observations per series in workspace; 600\n"
             "Do you wish to supply convergence test and subdivision manually?; n\n"
             "Is there a global declaration file \"global.inc\" to be included?; n\n")


def white_share(d, wid):
    """The share of white pixels in the window: the help text is black on
    white over the whole form, the form itself grey."""
    x, y, w, h = d.geometry(wid)
    cols = d.colours(d.screenshot("vanteq"), x, y, w, h)
    total = sum(n for n, _ in cols)
    return sum(n for n, c in cols if min(c) >= 250) / max(total, 1)


def vanteq_help_keys(d):
    d.write("Build.cfg", BUILD_CFG)
    d.start()
    d.focus_command_box()
    d.key("alt+m", "v")
    van = d.wait_window("Run Vanteq")
    wait_for("the Run Vanteq form laid out", lambda: d.geometry(van)[2] > 400 and d.geometry(van)[3] > 200)
    d.focus(van)
    # The base year: the seventh box; Tab selects its text, 1980 replaces it.
    d.key(*["Tab"] * 6)
    d.type("1980")
    expect(white_share(d, van) < 0.5, "the form looks white before Help")
    # Help (Alt+H) covers the form with its text; a key closes it.
    d.key("alt+h")
    wait_for("the help text over the form", lambda: white_share(d, van) > 0.7)
    d.key("x")
    # Save (Alt+S) writes what the boxes show: the base year typed, no x.
    d.key("alt+s")
    answer(d, "Save configuration", "ctrl+a")
    d.type(d.path("Saved.cfg"))
    d.key("Return")
    t = d.wait_file("Saved.cfg", what="Save to write Saved.cfg")
    lines = t.splitlines()
    expect(len(lines) == 12, "Saved.cfg is not twelve lines:\n" + t)
    expect(lines[7] == "Default base year of workspace file; 1980",
           "a key pressed on the help text reached the box under it: %r" % lines[7])
    expect(t == BUILD_CFG.replace("file; 1972", "file; 1980"), "Saved.cfg holds:\n" + t)
    expect(white_share(d, van) < 0.5, "the help text stayed after a key")
    # Escape over the help text closes the text, not the form.
    d.focus(van)
    d.key("alt+h")
    wait_for("the help text over the form", lambda: white_share(d, van) > 0.7)
    d.key("Escape")
    wait_for("Escape to close the help text", lambda: white_share(d, van) < 0.5)
    expect(d.windows("Run Vanteq"), "Escape on the help text closed the form")
    d.key_to_close(van, "Run Vanteq", "alt+c")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


# ---- Set Graph Style: a cancelled colour keeps the old one

SETTINGS = "Set Graph Style"
SAVE_TITLE = "Select a name for the file where the settings will be saved."


LINE3_GREEN = "#008000"  # line 3's colour as the program starts


def open_settings(d):
    d.focus_command_box()
    d.key("alt+g", "t")
    dlg = d.wait_window(SETTINGS)
    d.focus(dlg)
    return dlg


def click_swatch(d, dlg, colour):
    """Clicks the middle of the swatch filled with colour (#rrggbb), found
    where a person finds it: on the screen."""
    x, y, w, h = d.geometry(dlg)
    shot = d.screenshot("settings")
    r = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "txt:-"],
                       capture_output=True, text=True, timeout=60)
    at = [tuple(map(int, line.split(":", 1)[0].split(","))) for line in r.stdout.splitlines()
          if ("#" + colour.lstrip("#").upper()) in line.upper()]
    expect(len(at) > 100, "no swatch of colour %s in the settings (%d pixels)" % (colour, len(at)))
    xs = sorted(p[0] for p in at)
    ys = sorted(p[1] for p in at)
    d.click(dlg, xs[len(xs) // 2], ys[len(ys) // 2])


def save_settings(d, dlg, name):
    """Save to file: the line-style file's line 3."""
    d.focus(dlg)
    d.key("alt+s")
    answer(d, SAVE_TITLE, "ctrl+a")
    d.type(d.path(name))
    d.key("Return")
    t = d.wait_file(name, lambda t: t.count("\n") == 7, what="Save to file to write " + name)
    return t.splitlines()[2]


def choose_colour(d, html):
    """The colour dialog: its HTML box (Alt+H) takes the colour, Enter is OK."""
    answer(d, "Select Color", "alt+h", "ctrl+a")
    d.type(html)
    d.key("Return")
    d.wait_closed("Select Color")


def graph_colour_cancel(d):
    d.start()
    dlg = open_settings(d)
    before = save_settings(d, dlg, "before.add")
    expect(before.split()[:3] == ["line", "3", str(0x008000)], "line 3 of the saved settings: %r" % before)
    # The colour dialog cancelled with Escape: line 3 keeps its colour.
    click_swatch(d, dlg, LINE3_GREEN)
    answer(d, "Select Color", "Escape")
    d.wait_closed("Select Color")
    got = save_settings(d, dlg, "escaped.add")
    expect(got == before, "a cancelled colour dialog changed line 3: %r, before %r" % (got, before))
    # A colour chosen, then the settings cancelled: line 3 keeps its colour.
    click_swatch(d, dlg, LINE3_GREEN)
    choose_colour(d, "#123456")
    d.key_to_close(dlg, SETTINGS, "alt+c")
    dlg = open_settings(d)
    got = save_settings(d, dlg, "cancelled.add")
    expect(got == before, "Cancel on the settings kept the chosen colour: %r, before %r" % (got, before))
    # Chosen and OK: the colour is line 3's (0x563412 in the line-style file).
    click_swatch(d, dlg, LINE3_GREEN)
    choose_colour(d, "#123456")
    d.key_to_close(dlg, SETTINGS, "alt+o")
    dlg = open_settings(d)
    got = save_settings(d, dlg, "chosen.add")
    expect(got.split()[2] == str(0x563412), "OK did not give line 3 the chosen colour: %r" % got)
    expect(got.split()[3:] == before.split()[3:], "OK changed more of line 3: %r, before %r" % (got, before))
    d.key_to_close(dlg, SETTINGS, "alt+c")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


# ---- the help pages without a browser

def wrap_kuvo(d, path, browser=None):
    """kuvo started with its own PATH and BROWSER: a person's machine with
    or without a browser."""
    lines = ["#!/bin/sh", "unset BROWSER"]
    if browser:
        lines.append("export BROWSER='%s'" % browser)
    d.kuvo_binary = d.kuvo
    lines += ["export PATH='%s'" % path, "exec '%s' \"$@\"" % d.kuvo, ""]
    d.kuvo = script(os.path.join(d.root, "kuvo-here"), "\n".join(lines))


def viewer(d, title):
    return d.wait_window("Kuvo Help: %s - kuvo" % title)


def page_drawn(d, wid):
    """The viewer shows a page: white with dark text."""
    x, y, w, h = d.geometry(wid)
    cols = d.colours(d.screenshot("help"), x, y + 60, w, h - 60)
    total = sum(n for n, _ in cols)
    white = sum(n for n, c in cols if min(c) >= 240)
    dark = sum(n for n, c in cols if max(c) <= 100)
    return total and white > total / 2 and dark > 300


def help_viewer(d):
    # No browser anywhere: nothing on PATH, no BROWSER.
    empty = os.path.join(d.root, "nothing")
    os.makedirs(empty)
    wrap_kuvo(d, empty)
    d.start()
    d.command("catch h.txt")
    # Help > Tutorial from the keyboard.
    d.focus_command_box()
    d.key("alt+h", "t")
    tut = viewer(d, "Tutorial: a first hour with kuvo")
    wait_for("the tutorial drawn in the help window", lambda: page_drawn(d, tut))
    # Its links are followed: Tab to the first (the contents), Enter.
    d.focus(tut)
    d.key("Tab", "Return")
    viewer(d, "kuvo help")
    d.focus(tut)
    d.key("alt+b")
    viewer(d, "Tutorial: a first hour with kuvo")
    # Help > Contents: the contents, in the same window.
    d.focus_command_box()
    d.key("alt+h", "c")
    viewer(d, "kuvo help")
    # F1 in the command box: the reference; the help command: the contents.
    d.focus_command_box()
    d.key("F1")
    viewer(d, "Reference manual")
    d.command("help")
    viewer(d, "kuvo help")
    d.command("catch off")
    pages = help_pages(d)
    t = d.wait_file("h.txt", lambda t: t.count("help window") >= 4, what="the help window's notes")
    expect("No web browser could be started.  The help pages are in %s;\n" % pages in t,
           "the results pane does not name the folder of the pages:\n" + t)
    for page in ("source/kuvoTutorial.html", "source/referencemanual.html", "index.html"):
        expect("%s/%s is shown in Kuvo's help window.\n" % (pages, page) in t,
               "the results pane does not name %s:\n%s" % (page, t))
    d.focus(tut)
    d.key("Escape")
    d.wait_closed("Kuvo Help: kuvo help - kuvo")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


XDG_OPEN = """#!/bin/sh
# xdg-open on a machine without a browser, until the file "browser" says one
# is there: then it takes the page and logs it.
if [ -e browser ]; then
    echo "$1" >> opened.log
    exit 0
fi
echo "xdg-open: no method available for opening '$1'" >&2
exit 3
"""


def help_browser(d):
    tools = os.path.join(d.root, "bin")
    os.makedirs(tools)
    script(os.path.join(tools, "xdg-open"), XDG_OPEN)
    wrap_kuvo(d, tools)
    d.start()
    # xdg-open finds no browser: the program's own window shows the page.
    d.focus_command_box()
    d.key("alt+h", "t")
    tut = viewer(d, "Tutorial: a first hour with kuvo")
    d.focus(tut)
    d.key("Escape")
    d.wait_closed("Kuvo Help: Tutorial: a first hour with kuvo - kuvo")
    # With a browser, it gets the page, and no window of ours shows.
    d.write("browser", "")
    d.focus_command_box()
    d.key("alt+h", "c")
    pages = help_pages(d)
    log = d.wait_file("opened.log", what="the browser to get the page")
    expect(log == "file://%s/index.html\n" % pages, "the browser got %r" % log)
    never_shows(d, "Kuvo Help: kuvo help - kuvo")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


SCENARIOS = {
    "bank_list_escape": bank_list_escape,
    "config_cancel_listing": config_cancel_and_bank_listing,
    "vanteq_help_keys": vanteq_help_keys,
    "graph_colour_cancel": graph_colour_cancel,
    "help_viewer": help_viewer,
    "help_browser": help_browser,
}
