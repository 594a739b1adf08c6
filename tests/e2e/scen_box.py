# End-to-end scenarios of the command box's completion, the pauses that wait
# for any key, the word Graph>Save leaves in the results pane, and the echo of
# a line whose %-items are expanded.

from desktop import MAIN_TITLE, Failure, wait_for

REG_DATA = ("addprint n\n"
            "data x1 1990 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 ;\n"
            "data x2 1990 3 1 4 1 5 9 2 6 5 3 5 8 9 7 9 3 2 3 8 4 ;\n"
            "data y 1990 6.2 5.1 9.3 8.1 12.4 18.2 11.9 17.8 18.3 16.9\n"
            " 20.2 24.9 27.1 26.2 29.8 25.1 26.2 28.9 36.1 33.2 ;\n"
            "addprint y\n")


def expect(cond, what):
    if not cond:
        raise Failure(what)


def hist(d):
    t = d.config_file("HIST.DAT")
    expect(t is not None, "HIST.DAT was not written")
    return t.split("\r\n")[:-1]


def caught(d, name, last):
    """The catch file once the line last is in it."""
    return d.wait_file(name, lambda t: last in t, what="%s to hold %r" % (name, last)).splitlines()


# ---- (1) the box's completion: Escape drops it, and it never stands inside the text

def box_completion(d):
    d.start()
    d.command("catch c.txt")
    d.command("ic one, two")
    # "ic one" begins the older line: its rest ", two" is proposed, selected.
    # Escape drops it; Enter runs the line as typed.
    d.focus_command_box()
    d.type("ic one")
    d.key("Escape", "Return")
    # The caret moved inside the text: an "o" typed there makes "ic one, t",
    # which begins the older line, but nothing is proposed in the middle of
    # a text (the proposal would replace what follows the caret).
    d.focus_command_box()
    d.type("ic ne, t")
    d.key("Home", "Right", "Right", "Right")
    d.type("o")
    d.key("Return")
    # The command reports the state that File > Autocomplete shows.
    d.command("autocomplete")
    # A line with %-items is echoed as a script echoes it: expanded, whole
    # (the echo is caught with the rest of what the line prints).
    d.command("ic limits %lim1 to %lim2; f dates %fdate1 to %fdate2")
    d.command("catch off")
    lines = caught(d, "c.txt", " limits 1990")
    expect(lines.count(" one, two") == 1, "the older line ran again:\n" + "\n".join(lines))
    expect(" one" in lines, "Escape then Enter did not run the line as typed:\n" + "\n".join(lines))
    expect(" one, t" in lines, "the line typed with the caret inside it did not run as typed:\n"
           + "\n".join(lines))
    expect("Autocomplete is yes." in lines, "autocomplete does not report the box's state:\n" + "\n".join(lines))
    echo = "ic limits 1990 to 2000; f dates 1990 to 2010"
    at = lines.index(echo) if echo in lines else -1
    expect(at >= 0 and lines[at + 1:at + 3] == ["", " limits 1990 to 2000; f dates 1990 to 2010"],
           "the line with %-items was not echoed as a script echoes it:\n" + "\n".join(lines))
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")
    want = ["quit", "catch off", "ic limits %lim1 to %lim2; f dates %fdate1 to %fdate2", "autocomplete", "ic one, t", "ic one", "ic one, two", "catch c.txt"]
    expect(hist(d) == want, "HIST.DAT holds %r" % hist(d))


# ---- (2) "Tap any key to continue.": a letter goes on

def untitled_boxes(d, main):
    """The visible windows without a title of their own (Qt shows the
    program's name, as the main window's title) other than the main window."""
    out = d.xdo("search", "--onlyvisible", "--name", "")
    return [w for w in out.split() if w != main and d.title(w) == MAIN_TITLE]


def tap_letter(d, main, letter):
    """The pause box: given the keyboard, it goes on a letter."""
    box = wait_for("the pause box", lambda: untitled_boxes(d, main))[-1]
    d.focus(box)
    d.key(letter)
    wait_for("the pause box to close on %r" % letter, lambda: box not in untitled_boxes(d, main))


def any_key_pause(d):
    d.write("data.add", REG_DATA)
    d.write("cc.add", "comcoef 1 5\n"
                      "r y = x1, x2\n"
                      "r y2 = x1, x2\n"
                      "do\n"
                      "catch went.txt\n"
                      "text went on\n"
                      "catch off\n")
    main = d.start()
    d.command("zip")  # no graph windows: the pauses alone are looked at
    d.command("add data.add")
    # chow 2 from the box: after the second regression the test, then the pause.
    d.command("chow 2")
    d.command("limits 1990 2004")
    d.command("r y = x1")
    d.command("zip off")
    d.command("limits 1990 2009")
    d.command("r y = x1")
    tap_letter(d, main, "k")
    # comcoef in an add file: the pause holds the file; a letter lets it go on.
    d.command("zip")
    d.command("f y2 = 1.1 * y")
    d.command("limits 2003 2005 2009")
    d.command("add cc.add")
    tap_letter(d, main, "q")
    d.wait_file("went.txt", lambda t: "went on" in t, what="the add file to go on after the pause")
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


# ---- (3) Graph > Save says what it wrote

def graph_save_says_so(d):
    main = d.start()
    d.command("data y 1990 1 3 2 5 4 6 8 7 9 10;")
    d.command("catch g.txt")
    d.command("graph y")
    d.wait_window("Untitled Graph")
    d.focus(main)
    d.click(main, 200, 60)
    d.key("alt+g", "s")
    dlg = d.wait_window("Give Filename for Graph")
    d.focus(dlg)
    d.type("fig")
    d.key("Return")
    d.wait_closed("Give Filename for Graph")
    d.wait_file("fig.wmf", what="Graph>Save to write fig.wmf")
    d.command("catch off")
    lines = caught(d, "g.txt", "Graph saved:")
    d.screenshot("saved")
    want = "Graph saved:  fig.wmf"
    expect(want in lines, "the results pane does not say what Graph>Save wrote:\n" + "\n".join(lines))
    # The listing of a series opens no window: it is in the results pane.
    d.command("type y")
    d.command("catch t.txt")
    d.command("text typed")
    d.command("catch off")
    caught(d, "t.txt", "typed")
    expect(not d.other_windows("Untitled Graph"), "type opened %s" % d.other_windows("Untitled Graph"))
    d.command("quit")
    expect(d.wait_exit() == 0, "kuvo ended with a non-zero status")


SCENARIOS = {
    "box_completion": box_completion,
    "any_key_pause": any_key_pause,
    "graph_save_word": graph_save_says_so,
}
