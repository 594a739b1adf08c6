# End-to-end scenarios of the show grid: its display options while a script
# waits on the grid, a stop signal (SIGTERM) while the grid holds edits
# that were never saved, from the command box and from a script, and the
# Bank menu over a grid with unsaved edits.
import os
import re
import signal
import stat

from desktop import MAIN_TITLE, WAIT, Failure, wait_for
from stop_signals import end_session

FIXTURES = ("hist.vam", "kb.bnk", "kb.ind", "sec.ttl")


def expect(cond, what):
    if not cond:
        raise Failure(what)


def vam_fixtures(d):
    for f in FIXTURES:
        d.copy_fixture("tests/scripts/vam_show/" + f)
        os.chmod(d.path(f), stat.S_IRUSR | stat.S_IWUSR)


def file_bytes(d, name):
    with open(d.path(name), "rb") as f:
        return f.read()


def grid_window(d, main):
    """The show grid: the window that bears the program's name (the VAM
    file has no title) and is not the main window. (Its name is not the
    window's WM_NAME, which the search by name reads, so every visible
    window is looked at.)"""
    def look():
        out = d.xdo("search", "--onlyvisible", "--name", "")
        return [w for w in out.split() if w != main and d.title(w) == MAIN_TITLE]
    return wait_for("the show grid", look)[0]


def options_over_a_script_grid(d):
    vam_fixtures(d)
    d.write("sh.add", "vam hist b\ndvam b\nshow gdp\ncatch after.txt\nic after show\ncatch off\n")
    main = d.start()
    d.command("add sh.add")
    grid = grid_window(d, main)
    # Options > Display from the grid's menu, by its keys.
    d.focus(grid)
    d.key("alt+o", "d")
    title = "Specify Options for Show Command"
    opts = d.wait_window(title)
    d.screenshot("options-over-grid")
    # The Default decimals box has the keyboard when the dialog opens: 4,
    # then Return for OK. A dialog that takes no input stays open.
    d.focus(opts)
    d.key("ctrl+a")
    d.type("4")
    d.key("Return")
    try:
        d.wait_closed(title)
    except Failure:
        raise Failure("the display options over a script's grid took no keys (OK did not close them)")
    expect(d.read("after.txt") is None, "the script went on while its grid was still up")
    expect(d.title(grid) == MAIN_TITLE and grid in d.xdo("search", "--onlyvisible", "--name", "").split(),
           "the grid closed with its options")
    d.focus(grid)
    d.key("Escape")
    d.wait_file("after.txt", lambda t: "after show" in t, what="the script to go on after its grid")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")
    ini = d.config_file("KREG.INI") or ""
    expect(re.search(r"\[Show\][^\[]*Decimals=4", ini), "KREG.INI does not keep the decimals set in the options:\n"
           + ini)


def stop_with_unsaved_grid_edits(d):
    vam_fixtures(d)
    before = file_bytes(d, "hist.vam")
    said = "kuvo: the unsaved changes in the grid of b.gdp are not saved."
    d.write("sh.add", "vam hist b\ndvam b\nshow gdp\n")
    for from_script in (False, True):
        how = "a script's grid" if from_script else "a grid shown from the command box"
        hist = os.path.join(d.conf, "kuvo", "HIST.DAT")
        if os.path.exists(hist):
            os.remove(hist)
        main = d.start()
        if from_script:
            d.command("add sh.add")
        else:
            for line in ("vam hist b", "dvam b", "show gdp"):
                d.command(line)
        grid = grid_window(d, main)
        # The current cell (element 1 in 1990) takes 5; the signal goes only
        # once the grid shows it, or kuvo could stop before it has the edit.
        d.focus(grid)
        gx, gy, gw, gh = d.geometry(grid)
        shown = d.colours(d.screenshot("before-edit"), gx, gy, gw, gh)
        d.key("5", "Return")
        # Changed, and the same on two looks running: the cell's editor has
        # come and gone, not only opened.
        last = [shown]

        def settled():
            now = d.colours(d.screenshot("after-edit"), gx, gy, gw, gh)
            done = now != shown and now == last[0]
            last[0] = now
            return done

        wait_for("the grid to show the edit (%s)" % how, settled, step=0.3)
        os.kill(d.proc.pid, signal.SIGTERM)
        try:
            status = d.wait_exit(timeout=WAIT)
        except Failure:
            d.screenshot("stop-hangs")
            raise Failure("kuvo did not end on SIGTERM with unsaved edits in %s" % how)
        expect(status == -signal.SIGTERM, "kuvo ended with status %s, not by SIGTERM (%s)" % (status, how))
        end_session(d)
        out = d.program_output()
        expect(said in out, "the terminal was not told that the grid's edits are lost (%s):\n%s" % (how, out))
        expect(file_bytes(d, "hist.vam") == before, "hist.vam was written at SIGTERM (%s)" % how)
        expect(d.config_file("HIST.DAT") is not None, "HIST.DAT was not written at SIGTERM (%s)" % how)
        d.output.clear()


def answer(d, title, *keys):
    """A dialog titled title: given the keyboard (as a click would) and
    answered with keys."""
    wid = d.wait_window(title)
    d.focus(wid)
    d.key(*keys)
    return wid


def bank_menu_over_unsaved_grid_edits(d):
    """Bank > Assign Data Banks, OK'd as it stands, assigns every row's letter
    anew: over the show grid of b with unsaved edits it asks the Save Query
    first, and Cancel (Escape) keeps b, the grid and its edits. Bank > Close
    All Banks then asks too; No closes the banks and drops the edits."""
    vam_fixtures(d)
    before = file_bytes(d, "hist.vam")
    main = d.start()
    for line in ("catch banks.txt", "vam hist b", "dvam b", "show gdp"):
        d.command(line)
    grid = grid_window(d, main)
    d.focus(grid)
    d.key("5", "Return")
    # The grid opens over the main window's command box: moved aside, as a
    # person drags it, so that the click into the box reaches the box.
    d.xdo("windowmove", "--sync", grid, 660, 0)
    d.focus_command_box()
    d.key("alt+b", "a")
    dlg = d.wait_window("Assign Bank")
    d.key_to_close(dlg, "Assign Bank", "alt+o")
    try:
        answer(d, "Save Query", "Escape")
    except Failure:
        d.screenshot("assign-no-query")
        raise Failure("Assign Data Banks did not ask about the grid's unsaved edits")
    d.wait_closed("Save Query")
    d.screenshot("assign-cancelled")
    expect(grid in d.xdo("search", "--onlyvisible", "--name", "").split(),
           "the grid closed although its edits were kept")
    d.focus_command_box()
    d.key("alt+b", "c")
    answer(d, "Save Query", "alt+n")
    d.wait_closed("Save Query")
    wait_for("the grid to close with its bank",
             lambda: grid not in d.xdo("search", "--onlyvisible", "--name", "").split())
    d.command("catch off")
    closed = "close all:  All databanks closed."
    caught = d.wait_file("banks.txt", lambda t: closed in t, what="the caught Bank menu output")
    expect(caught.count("Bank b not closed.") == 1, "Cancel at Assign Data Banks was not reported:\n" + caught)
    expect(caught.index("Bank b not closed.") < caught.index(closed), "the order of the reports:\n" + caught)
    expect(file_bytes(d, "hist.vam") == before, "hist.vam was written although the edits were dropped")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


SCENARIOS = {
    "grid_options_modal": options_over_a_script_grid,
    "grid_stop_signal": stop_with_unsaved_grid_edits,
    "grid_bank_menu": bank_menu_over_unsaved_grid_edits,
}
