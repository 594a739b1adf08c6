# End-to-end scenarios of the show grid: its display options while a script
# waits on the grid, and a stop signal (SIGTERM) while the grid holds edits
# that were never saved, from the command box and from a script.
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
        # The current cell (element 1 in 1990) takes 5.
        d.focus(grid)
        d.key("5", "Return")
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


SCENARIOS = {
    "grid_options_modal": options_over_a_script_grid,
    "grid_stop_signal": stop_with_unsaved_grid_edits,
}
