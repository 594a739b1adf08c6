# End-to-end scenarios of the dialogs: what a cancel leaves behind (the bank
# list, a line's colour), keys while a form's help text shows, and the help
# pages on a machine where no web browser starts.
import os
import time

from desktop import SLOW, Failure, wait_for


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


SCENARIOS = {
    "bank_list_escape": bank_list_escape,
    "vanteq_help_keys": vanteq_help_keys,
}
