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


SCENARIOS = {
    "bank_list_escape": bank_list_escape,
}
