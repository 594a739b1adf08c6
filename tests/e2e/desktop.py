# A private desktop for one end-to-end scenario: its own Xvfb display (no
# window manager), a scratch folder with k.cfg and its own XDG_CONFIG_HOME,
# the real kuvo started on a pseudo-terminal as from a terminal, and the
# person at it: real X key presses and clicks through xdotool, windows found by
# title, screenshots through ImageMagick's import. Everything started here is
# ended by close(), on failure too.
import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

# How much longer everything takes in the sanitizer build.
SLOW = float(os.environ.get("KUVO_E2E_SLOW", "1"))
# How long a person waits for what should happen (seconds, before SLOW):
# generous, since waits poll and end as soon as it has happened, and CI runs
# other tests beside these.
WAIT = 20

K_CFG = ("Name of workspace; ws.bnk\n"
         "Name of workspace index; ws.ind\n"
         "Name of default bank;\n"
         "Name of default bank index;\n"
         "Path to help files; x\n"
         "Reserved for future use; x\n"
         "Default regression limits; 1990 2000 2010\n"
         "Default base year of workspace file; 1990\n"
         "First month covered; 1\n"
         "Default maximum number of observations per series in workspace; 40\n"
         "Add file to run at startup;\n")

MAIN_TITLE = "K 7.38992"

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Failure(Exception):
    pass


def _die_with_parent():
    # A test runner that kills the scenario outright takes its display and
    # its kuvo with it.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def wait_for(what, probe, timeout=WAIT, step=0.05):
    """Polls probe() until it gives a true value, which is returned; fails
    naming what was awaited after timeout seconds (scaled for slow builds)."""
    end = time.monotonic() + timeout * SLOW
    while True:
        v = probe()
        if v:
            return v
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(step)


class Desktop:
    def __init__(self, kuvo, name):
        self.kuvo = kuvo
        self.name = name
        self.root = tempfile.mkdtemp(prefix="kuvo-e2e-%s-" % name)
        self.work = os.path.join(self.root, "work")
        self.conf = os.path.join(self.root, "config")
        self.shots = os.path.join(self.root, "shots")
        self.tools = os.path.join(self.root, "tools")
        for d in (self.work, self.conf, self.shots, self.tools):
            os.makedirs(d)
        self.write("k.cfg", K_CFG)
        self.xvfb = None
        self.proc = None
        self.master = None
        self.output = bytearray()
        self.reader = None
        self.display = None
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY")}
        self.env.update(HOME=self.root, XDG_CONFIG_HOME=self.conf, XDG_RUNTIME_DIR=self.root)
        # The model tools are looked up here: the scenarios put fakes in.
        self.env["KUVO_TOOLDIR"] = self.tools
        self.start_display()

    # ---- the display

    def start_display(self):
        """Starts Xvfb on a free display that it picks itself (-displayfd)."""
        self.xvfb, number = self._xvfb(os.path.join(self.root, "xvfb.log"))
        self.display = ":" + number
        self.env["DISPLAY"] = self.display

    def _xvfb(self, log):
        r, w = os.pipe()
        with open(log, "wb") as err:
            proc = subprocess.Popen(
                # No reset when the last client leaves: xdotool's short visits
                # would otherwise have the server resetting as kuvo connects.
                ["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(w,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                preexec_fn=_die_with_parent)
        os.close(w)
        got = b""
        try:
            while not got.endswith(b"\n"):
                chunk = os.read(r, 32)
                if not chunk:
                    proc.kill()
                    proc.wait()
                    raise Failure("Xvfb did not name its display")
                got += chunk
        finally:
            os.close(r)
        return proc, got.decode().strip()

    # ---- the program

    def start(self, *args):
        """Starts kuvo in the work folder with a pseudo-terminal for its
        standard input, output and error, as a terminal starts it."""
        master, slave = os.openpty()
        self.master = master
        self.proc = subprocess.Popen([self.kuvo, *args], stdin=slave, stdout=slave, stderr=slave,
                                     cwd=self.work, env=self.env, start_new_session=True,
                                     preexec_fn=_die_with_parent)
        os.close(slave)

        def drain():
            while True:
                try:
                    b = os.read(master, 4096)
                except OSError:
                    return
                if not b:
                    return
                self.output.extend(b)

        self.reader = threading.Thread(target=drain, daemon=True)
        self.reader.start()
        wid = self.wait_window(MAIN_TITLE, timeout=2 * WAIT)
        return wid

    def wait_exit(self, timeout=WAIT):
        """Waits until kuvo has ended by itself; gives its exit status."""
        wait_for("kuvo to end", lambda: self.proc.poll() is not None, timeout)
        return self.proc.returncode

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def close(self):
        """Ends every process this desktop started: kuvo with whatever it
        started (its own session), then the display."""
        if self.proc is not None:
            # Politely while kuvo runs, then whatever is left of its group.
            steps = [(signal.SIGTERM, 3)] if self.proc.poll() is None else []
            for sig, grace in steps + [(signal.SIGKILL, 5)]:
                try:
                    os.killpg(self.proc.pid, sig)
                except (ProcessLookupError, PermissionError):
                    pass
                try:
                    self.proc.wait(grace)
                except subprocess.TimeoutExpired:
                    pass
        if self.reader is not None:
            self.reader.join(2)
        if self.master is not None:
            try:
                os.close(self.master)
            except OSError:
                pass
            self.master = None
        if self.xvfb is not None and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def program_output(self):
        return self.output.decode(errors="replace")

    # ---- files of the scratch folder

    def path(self, name):
        return os.path.join(self.work, name)

    def write(self, name, text):
        p = self.path(name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "w", newline="") as f:
            f.write(text)
        return p

    def copy_fixture(self, source_path):
        """Copies a file of the source tree into the work folder."""
        shutil.copy(os.path.join(SOURCE, source_path), self.work)

    def read(self, name, folder=None):
        p = os.path.join(folder or self.work, name)
        try:
            with open(p, "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return None

    def config_file(self, name):
        return self.read(name, os.path.join(self.conf, "kuvo"))

    def wait_file(self, name, probe=lambda text: True, timeout=WAIT, what=None):
        """Waits until the work folder's file exists and probe(its text)
        holds; gives the text."""
        def look():
            t = self.read(name)
            return [t] if t is not None and probe(t) else None  # an empty file is there too
        return wait_for(what or ("the file " + name), look, timeout)[0]

    # ---- X: windows, keys and the mouse

    def xdo(self, *args, check=True):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True,
                           timeout=20 * SLOW)
        if check and r.returncode != 0 and args[0] != "search":
            raise Failure("xdotool %s failed: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout

    def windows(self, title):
        """The visible windows titled title (a plain text). Qt adds the
        application's name to the title of every other window of the program
        on X, as "title — K 7.38992"."""
        pattern = "^" + re.escape(title) + "( — " + re.escape(MAIN_TITLE) + ")?$"
        out = self.xdo("search", "--onlyvisible", "--name", pattern)
        # xdotool's match ignores case; the title must be exact.
        return [w for w in out.split() if self.title(w) in (title, title + " — " + MAIN_TITLE)]

    def title(self, wid):
        return self.xdo("getwindowname", wid, check=False).rstrip("\n")

    def titles(self):
        """The titles of the visible windows, each window once."""
        out = self.xdo("search", "--onlyvisible", "--name", "")
        return sorted(t for t in (self.title(w) for w in out.split()) if t)

    def other_windows(self, *expected):
        """The titles of visible windows other than the main window and the
        expected ones: boxes nobody asked for."""
        known = set(expected) | {t + " — " + MAIN_TITLE for t in expected}
        names = self.titles()
        # An untitled box shows the program's name alone, as the main window does.
        if MAIN_TITLE in names:
            names.remove(MAIN_TITLE)
        return [t for t in names if t and t not in known]

    def wait_window(self, title, timeout=WAIT):
        found = wait_for('the window "%s"' % title, lambda: self.windows(title), timeout)
        return found[-1]

    def wait_window_matching(self, regex, timeout=WAIT):
        def look():
            for t in self.titles():
                if re.search(regex, t):
                    return t
            return None
        return wait_for("a window titled like /%s/" % regex, look, timeout)

    def wait_closed(self, title, timeout=WAIT):
        wait_for('the window "%s" to close' % title, lambda: not self.windows(title), timeout)

    def geometry(self, wid):
        out = self.xdo("getwindowgeometry", "--shell", wid)
        g = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def focus(self, wid):
        """Gives the window the keyboard, as a window manager does for a
        person who clicks into it (there is none on this display)."""
        self.xdo("windowfocus", "--sync", wid)

    def key_to_close(self, wid, title, *keys, tries=3):
        """Gives the window the keyboard and presses keys until the window
        titled title has closed. Right after another dialog closes, the
        program may still be handing the keyboard back when the keys arrive
        (a busy machine makes that window longer), and a person whose key
        did nothing presses it again; no window of kuvo's takes these keys
        for anything else."""
        for attempt in range(tries):
            self.focus(wid)
            self.key(*keys)
            try:
                self.wait_closed(title, timeout=WAIT / tries)
                return
            except Failure:
                if attempt == tries - 1 or not self.windows(title):
                    raise

    def click(self, wid, x, y, button=1, repeat=1):
        """Moves the mouse to (x, y) inside the window and clicks there."""
        self.xdo("mousemove", "--window", wid, x, y)
        self.xdo("click", "--repeat", repeat, button)

    def type(self, text):
        self.xdo("type", "--delay", 15, text)

    def type_lines(self, *lines):
        """Types each line and presses Return after it."""
        for line in lines:
            self.type(line)
            self.key("Return")

    def key(self, *keys):
        self.xdo("key", "--delay", 40, *keys)

    # ---- the main window

    def main_window(self):
        return self.wait_window(MAIN_TITLE)

    def focus_command_box(self):
        """Clicks into the main window's command box (below the menu bar and
        the tool bar) after giving the window the keyboard."""
        wid = self.main_window()
        self.focus(wid)
        self.click(wid, 200, 60)

    def command(self, line):
        """Types a line into the command box and presses Enter."""
        self.focus_command_box()
        self.type(line)
        self.key("Return")

    # ---- screenshots

    def screenshot(self, name):
        p = os.path.join(self.shots, name + ".png")
        r = subprocess.run(["import", "-display", self.display, "-window", "root", p], env=self.env,
                           capture_output=True, text=True, timeout=30 * SLOW)
        if r.returncode != 0:
            raise Failure("import failed: " + r.stderr.strip())
        return p

    @staticmethod
    def colours(png, x, y, w, h):
        """The colours of a rectangle of a screenshot with their pixel counts,
        most frequent first, as (count, (r, g, b))."""
        r = subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                            "-depth", "8", "-format", "%c", "histogram:info:-"],
                           capture_output=True, text=True, timeout=60)
        if r.returncode != 0:
            raise Failure("convert failed: " + r.stderr.strip())
        found = []
        for line in r.stdout.splitlines():
            m = re.match(r"\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+)", line)
            if m:
                found.append((int(m.group(1)), (int(m.group(2)), int(m.group(3)), int(m.group(4)))))
        found.sort(reverse=True)
        return found
