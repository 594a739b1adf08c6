#!/usr/bin/env python3
"""The help pages of kuvo: one Markdown source per page under docs/, one style
sheet, and three jobs.

  helpdoc.py build SRC OUT        writes the HTML pages into OUT
  helpdoc.py examples SRC BINDIR  runs every example of the pages and compares
                                  what the program prints with the page
  helpdoc.py vocab SRC REPO       fails when a word of a vocabulary table of
                                  the code has no reference entry
  helpdoc.py entries SRC          fails when a reference entry is not in the
                                  entry's form or has no example of its own

A reference entry is a third-level heading of a ref- page that names its
words in code spans. Its text holds six parts, in this order, each opening a
paragraph or a list item with its bold label: **Synopsis.** (every form and
the shortest abbreviation), **Arguments.** (type, range, default),
**Stores.** (what it stores or writes, with the layout a person reads back),
**Messages.** (the texts a person meets and their causes), **Example.** (run
by the examples job), **See also.**

Examples are fenced blocks with an info word:

  ```file NAME    a file the next run needs, written into the scratch folder
  ```kuvo         an add file, run as `kuvo --batch example.add`
  ```shell        one command line (kuvo, vevozed or vanteq of the build)
  ```output       what the run before it prints on standard output
  ```kuvo alone   an add file run in a kuvo of its own
  ```kuvo office  an add file that needs LibreOffice (skipped without it)
  ```vevozed ALT... [MODE] [console]
                  a stub file, run by vevozed on the alternatives ALT (each
                  TYPE:ROOT, as w:base) in MODE (a, d or p; default a when
                  there are several); the output is the table file it
                  writes, after what it prints on the console with `console`
  ```vanteq [FILE[+N]...]
                  a master file, run by vanteq (build.cfg must be in the
                  folder, from a file block); the output is what vanteq prints
                  followed by each FILE it wrote (from line N on), under a
                  line ==> FILE <==
  ```kuvo-show    a script shown but not run; only for the words of UNCHECKED
  ```output unchecked
                  the output of a kuvo-show block, not compared

Every page runs its examples in order in one scratch folder, so a later
example sees the files an earlier one wrote; the folder starts with the
k.cfg of docs/k.cfg. The kuvo blocks between two shell blocks run in one
kuvo, one after another, as typed in the window. A `kuvo office` block runs
against LibreOffice and is skipped where there is no soffice. Every kuvo or
shell block must be followed by an output
block (an empty one when the run prints nothing). Pages run side by side
(KUVO_DOC_JOBS of them at once, 4 by default); the runs that start an
office go one at a time.
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

FENCE = re.compile(r"^```([A-Za-z-]*)[ \t]*(.*?)[ \t]*\n(.*?)^```[ \t]*$\n?", re.M | re.S)
PAGES_GLOB = ("index.md", "source")

# Entries whose example cannot run without the window: the page shows the
# script as a kuvo-show block and its output as an `output unchecked` block.
# Keep this list short; every word here says why.
UNCHECKED = {
    "edd": "opens an editor window; without the window it only says so",
}

# The block kinds that run a program and have their output compared.
RUNS = ("kuvo", "shell", "vevozed", "vanteq")


def pages(src):
    """The Markdown sources, as (path relative to docs, absolute path)."""
    out = []
    for root, _, files in os.walk(src):
        for f in sorted(files):
            if f.endswith(".md") and not f.startswith("README"):
                p = os.path.join(root, f)
                out.append((os.path.relpath(p, src), p))
    return sorted(out)


def blocks(text):
    """The fenced blocks of a page: (kind, argument, body, start offset)."""
    return [(m.group(1), m.group(2), m.group(3), m.start()) for m in FENCE.finditer(text)]


# ---------------------------------------------------------------- build

def vevozed_args(arg):
    """The alternatives (type, root), the display mode and whether the
    console is shown, of a vevozed block."""
    words = arg.split()
    console = "console" in words
    words = [w for w in words if w != "console"]
    mode = "a"
    if words and words[-1] in ("a", "d", "p"):
        mode = words.pop()
    alts = []
    for w in words:
        t, _, r = w.partition(":")
        if t not in ("w", "c", "h", "d", "v") or not r:
            raise SystemExit("a vevozed block wants TYPE:ROOT alternatives, not %r" % w)
        alts.append((t, r))
    if not alts:
        raise SystemExit("a vevozed block names no alternative")
    return alts, mode, console


def vanteq_files(arg):
    """The files a vanteq block shows: FILE, or FILE+N for its lines from N on."""
    out = []
    for w in arg.split():
        name, _, first = w.partition("+")
        out.append((name, int(first) if first else 1))
    return out


def render_block(kind, arg, body, prev=None):
    esc = html.escape(body.rstrip("\n"))
    if kind == "file":
        return ('<div class="example file"><div class="caption">file <code>%s</code></div>'
                "<pre>%s</pre></div>" % (html.escape(arg), esc))
    if kind == "kuvo":
        caption = "script (drives LibreOffice Calc)" if arg == "office" else "script"
        return '<div class="example script"><div class="caption">%s</div><pre>%s</pre></div>' % (caption, esc)
    if kind == "kuvo-show":
        return ('<div class="example script show"><div class="caption">script (needs the window; '
                "not run by the tests)</div><pre>%s</pre></div>" % esc)
    if kind == "vevozed":
        alts, mode, _ = vevozed_args(arg)
        what = ", ".join("%s (%s)" % (r, t) for t, r in alts)
        how = {"a": "actual values", "d": "differences from the first",
               "p": "percentage differences from the first"}[mode] if len(alts) > 1 else ""
        return ('<div class="example file stub"><div class="caption">stub file, run by vevozed on %s%s</div>'
                "<pre>%s</pre></div>" % (html.escape(what), html.escape(", " + how if how else ""), esc))
    if kind == "vanteq":
        return ('<div class="example file master"><div class="caption">master file, run by vanteq</div>'
                "<pre>%s</pre></div>" % esc)
    if kind == "output" and arg == "unchecked":
        return ('<div class="example output show"><div class="caption">output (shown, not checked by the '
                "tests)</div><pre>%s</pre></div>" % esc)
    if kind == "shell":
        lines = "\n".join("$ " + l for l in esc.split("\n"))
        return '<div class="example shell"><div class="caption">command line</div><pre>%s</pre></div>' % lines
    if kind == "output":
        pk, pa = prev or (None, "")
        caption = {"vevozed": "output: the console, then the table file" if "console" in pa.split()
                   else "output: the table file",
                   "vanteq": "output: the console, then the files"}.get(pk, "output")
        return '<div class="example output"><div class="caption">%s</div><pre>%s</pre></div>' % (caption, esc)
    return "<pre><code>%s</code></pre>" % esc


def title_of(text, fallback):
    m = re.search(r"^# (.+)$", text, re.M)
    return m.group(1).strip() if m else fallback


WORDINDEX = "<!-- word index -->"


def convert(text):
    """One page's Markdown to HTML: the example blocks become captioned
    blocks, links to .md sources link the built .html pages."""
    import markdown  # python3-markdown

    raw = []
    prev = [None]

    def stash(m):
        raw.append(render_block(m.group(1), m.group(2), m.group(3), prev[0]))
        prev[0] = (m.group(1), m.group(2))
        return "\n\nKUVOBLOCK%dKUVOBLOCK\n\n" % (len(raw) - 1)

    md = markdown.Markdown(extensions=["tables", "toc", "attr_list", "def_list"],
                           extension_configs={"toc": {"permalink": False}})
    body = md.convert(FENCE.sub(stash, text))
    body = re.sub(r"<p>KUVOBLOCK(\d+)KUVOBLOCK</p>", lambda m: raw[int(m.group(1))], body)
    return re.sub(r'href="([^":]+?)\.md(#[^"]*)?"',
                  lambda m: 'href="%s.html%s"' % (m.group(1), m.group(2) or ""), body)


def word_index(entries):
    """The index of the manual: every word of an entry heading, in order,
    linked to its entry."""
    def key(e):
        w = e[0].lstrip("@%\\")
        return (w.lower(), e[0])
    rows = []
    for word, page, anchor, title in sorted(entries, key=key):
        label = re.split(r"[:,]", title)[0]
        rows.append('<li><a href="%s#%s"><code>%s</code></a> <span class="where">%s</span></li>'
                    % (page, anchor, html.escape(word), html.escape(label)))
    return '<ul class="wordindex">\n%s\n</ul>' % "\n".join(rows)


def build(src, out):
    with open(os.path.join(src, "kuvo.css"), encoding="utf-8") as f:
        css = f.read()
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "kuvo.css"), "w", encoding="utf-8") as f:
        f.write(css)
    converted = []
    entries = []  # (word, page file, anchor, page title)
    for rel, path in pages(src):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        body = convert(text)
        title = title_of(text, "kuvo")
        if os.path.basename(rel).startswith("ref-"):
            for h in re.finditer(r'<h3 id="([^"]+)">(.*?)</h3>', body):
                for c in re.finditer(r"<code>(.*?)</code>", h.group(2)):
                    entries.append((html.unescape(c.group(1)), os.path.basename(rel)[:-3] + ".html", h.group(1), title))
        converted.append((rel, text, body, title))
    for rel, text, body, title in converted:
        body = body.replace(WORDINDEX, word_index(entries))
        depth = rel.count("/")
        up = "../" * depth
        name = os.path.splitext(rel)[0] + ".html"
        page = (
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>%s - kuvo</title>\n<link rel=\"stylesheet\" href=\"%skuvo.css\">\n</head>\n<body>\n"
            "<nav><a href=\"%sindex.html\">kuvo help</a> | <a href=\"%ssource/kuvoTutorial.html\">Tutorial</a> | "
            "<a href=\"%ssource/referencemanual.html\">Reference manual</a></nav>\n<main>\n%s\n</main>\n</body>\n</html>\n"
            % (html.escape(title), up, up, up, up, body))
        dest = os.path.join(out, name)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        tmp = dest + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(page)
        os.replace(tmp, dest)
    return 0


# ---------------------------------------------------------------- examples

def normalise(text):
    lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    lines = [l.rstrip() for l in lines]
    while lines and not lines[-1]:
        lines.pop()
    while lines and not lines[0]:
        lines.pop(0)
    return "\n".join(lines)


MARK = "@@KUVOEXAMPLE@@"


def run(cmd, cwd, env, shell):
    try:
        r = subprocess.run(cmd, cwd=cwd, env=env, shell=shell, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300,
                           executable="/bin/bash" if shell else None)
        err = r.stderr.decode("utf-8", "replace")
        # A sanitizer's report goes to the test log, where the test scripts look for it.
        if "Sanitizer" in err or "runtime error:" in err:
            sys.stderr.write(err)
        return r.stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return "(timed out)"


def vevozed_run(body, arg, scratch, env, bindir):
    """Runs a stub block: the answers file names its alternatives, the stub
    and the table file; the output is the table, after the console when the
    block asks for it."""
    alts, mode, console = vevozed_args(arg)
    with open(os.path.join(scratch, "example.stb"), "w", encoding="utf-8") as f:
        f.write(body)
    answers = [str(len(alts))]
    for t, r in alts:
        answers += [t, r]
    if len(alts) > 1:
        answers.append(mode)
    answers += ["example.stb", "example.out"]
    with open(os.path.join(scratch, "example.in"), "w", encoding="utf-8") as f:
        f.write("\n".join(answers) + "\n")
    table = os.path.join(scratch, "example.out")
    if os.path.exists(table):
        os.remove(table)
    got = run([os.path.join(bindir, "vevozed"), "example.in", "-s"], scratch, env, False)
    if not console:
        got = ""
    if os.path.exists(table):
        with open(table, encoding="utf-8", errors="replace") as f:
            got += f.read()
    return got


def vanteq_run(body, arg, scratch, env, bindir):
    """Runs a master-file block as `vanteq master`; the output is what vanteq
    prints and then each file the block names."""
    with open(os.path.join(scratch, "master"), "w", encoding="utf-8") as f:
        f.write(body)
    got = run([os.path.join(bindir, "vanteq"), "master"], scratch, env, False)
    for name, first in vanteq_files(arg):
        got += "\n==> %s%s <==\n" % (name, " from line %d" % first if first > 1 else "")
        try:
            with open(os.path.join(scratch, name), encoding="utf-8", errors="replace") as f:
                got += "".join(f.readlines()[first - 1:])
        except OSError:
            got += "(not written)\n"
    return got


class OfficeTurn:
    """Holds the office lock while a run that starts an office goes on:
    offices started side by side get in each other's way on a busy machine."""

    def __init__(self, lock, needed):
        self.lock = lock if needed else None

    def __enter__(self):
        if self.lock:
            self.lock.acquire()

    def __exit__(self, *exc):
        if self.lock:
            self.lock.release()
        return False


def page_examples(src, rel, path, bindir, env, have_office, fill, office):
    """Runs one page's examples in a scratch folder of its own; gives back
    the report lines, the number of examples run and the number failed."""
    report = []
    failures = 0
    with open(path, encoding="utf-8") as f:
        text = f.read()
    bl = blocks(text)
    outputs = []  # (offset of the output block, what the program printed)
    scratch = tempfile.mkdtemp(prefix="kuvo-doc-")
    shutil.copy(os.path.join(src, "k.cfg"), os.path.join(scratch, "k.cfg"))
    session = []  # (script, offset of its output block, whether it drives the office)

    def flush():
        if not session:
            return
        script = "".join(b if b.endswith("\n") else b + "\n" for b, _, _ in session[:1])
        for b, _, _ in session[1:]:
            script += "ic " + MARK + "\n" + (b if b.endswith("\n") else b + "\n")
        with open(os.path.join(scratch, "example.add"), "w", encoding="utf-8") as f:
            f.write(script)
        with OfficeTurn(office, any(o for _, _, o in session)):
            got = run([os.path.join(bindir, "kuvo"), "--batch", "example.add"], scratch, env, False)
        parts = [[]]
        for l in got.replace("\r\n", "\n").split("\n"):
            if l.strip() == MARK:
                parts.append([])
            elif MARK not in l:
                parts[-1].append(l)
        for k, (_, at, _) in enumerate(session):
            outputs.append((at, "\n".join(parts[k]) if k < len(parts) else ""))
        session.clear()

    i = 0
    while i < len(bl):
        kind, arg, body, at = bl[i]
        line = text.count("\n", 0, at) + 1
        if kind == "file":
            os.makedirs(os.path.dirname(os.path.join(scratch, arg)), exist_ok=True)
            with open(os.path.join(scratch, arg), "w", encoding="utf-8") as f:
                f.write(body)
            i += 1
            continue
        if kind == "kuvo-show":
            if i + 1 < len(bl) and bl[i + 1][0] == "output" and bl[i + 1][1] == "unchecked":
                i += 2
            else:
                i += 1
            continue
        if kind not in RUNS:
            if kind == "output":
                report.append("%s:%d: an output block with no example before it" % (rel, line))
                failures += 1
            i += 1
            continue
        if i + 1 >= len(bl) or bl[i + 1][0] != "output" or bl[i + 1][1]:
            report.append("%s:%d: a %s example with no output block after it" % (rel, line, kind))
            failures += 1
            i += 1
            continue
        out_at = bl[i + 1][3]
        if arg == "office" and not have_office:
            report.append("%s:%d: skipped, no office (soffice) on this machine" % (rel, line))
            i += 2
            continue
        if kind == "kuvo" and arg != "alone":
            session.append((body, out_at, arg == "office"))
        else:
            flush()
            if kind == "kuvo":
                session.append((body, out_at, False))
                flush()
            else:
                # vevozed starts an office of its own for a workbook.
                with OfficeTurn(office, "\\xls" in body):
                    if kind == "vevozed":
                        outputs.append((out_at, vevozed_run(body, arg, scratch, env, bindir)))
                    elif kind == "vanteq":
                        outputs.append((out_at, vanteq_run(body, arg, scratch, env, bindir)))
                    else:
                        outputs.append((out_at, run(body.strip(), scratch, env, True)))
        i += 2
    flush()
    shutil.rmtree(scratch, ignore_errors=True)
    by_at = {b[3]: b for b in bl}
    for at, got in outputs:
        expected = by_at[at][2]
        if not fill and normalise(got) != normalise(expected):
            failures += 1
            line = text.count("\n", 0, at) + 1
            report.append("%s:%d: the program prints other output than this block shows" % (rel, line))
            import difflib
            for d in difflib.unified_diff(normalise(expected).split("\n"), normalise(got).split("\n"),
                                          "page", "program", lineterm=""):
                report.append("    " + d)
    if fill and outputs:
        # Writing a page: the output blocks take what the program printed.
        for at, got in sorted(outputs, reverse=True):
            m = FENCE.match(text, at)
            g = normalise(got)
            text = text[:at] + "```output\n" + g + ("\n" if g else "") + "```\n" + text[m.end():]
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return report, len(outputs), failures


def examples(src, bindir, only=None, fill=False):
    """Runs the examples, the pages side by side. The kuvo blocks of a page
    between two other runs form one session, as typed one after another in
    the window: one kuvo process runs them all, and a marker printed between
    them splits its output. `kuvo alone` runs its block in a process of its
    own. Runs that start an office wait for each other."""
    bindir = os.path.abspath(bindir)
    env = dict(os.environ)
    env["PATH"] = bindir + os.pathsep + env.get("PATH", "")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env["QT_QPA_PLATFORM"] = "offscreen"
    env["HOME"] = tempfile.mkdtemp(prefix="kuvo-doc-home-")
    env["XDG_CONFIG_HOME"] = os.path.join(env["HOME"], ".config")
    have_office = bool(os.environ.get("KUVO_SOFFICE") or shutil.which("soffice"))
    office = threading.Lock()

    def one(page):
        rel, path = page
        return page_examples(src, rel, path, bindir, env, have_office, fill, office)

    todo = [p for p in pages(src) if not only or only in p[0]]
    jobs = max(1, int(os.environ.get("KUVO_DOC_JOBS", "4")))
    count = failures = 0
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        # The long pages first, so that they do not start last.
        order = sorted(todo, key=lambda p: -os.path.getsize(p[1]))
        results = dict(zip([p[0] for p in order], pool.map(one, order)))
    for rel, _ in todo:
        report, n, bad = results[rel]
        for l in report:
            print(l)
        count += n
        failures += bad
    shutil.rmtree(env["HOME"], ignore_errors=True)
    print("%d examples run, %d failed" % (count, failures))
    return 1 if failures or count == 0 else 0


# ---------------------------------------------------------------- vocabulary

STRING = r'"((?:[^"\\]|\\.)*)"'


def unescape(s):
    return re.sub(r"\\(.)", r"\1", s)


def table_rows(path, start):
    """The rows of the brace table that starts at the regular expression
    `start` in the source file: each row as the list of its fields' texts."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = re.search(start, text)
    if not m:
        raise SystemExit("%s: the table %r is not there" % (path, start))
    i = text.index("{", m.end() - 1)
    depth = 0
    j = i
    while True:
        c = text[j]
        if c == '"':
            j += 1
            while text[j] != '"':
                j += 2 if text[j] == "\\" else 1
        elif c == "/" and text[j + 1] == "/":
            j = text.index("\n", j)
        elif c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                break
        j += 1
    body = text[i + 1:j]
    rows = []
    for r in re.finditer(r"\{((?:[^{}\"]|" + STRING + r")*)\}", body):
        fields = []
        for fm in re.finditer(STRING + r"|nullptr|[^,\s][^,]*", r.group(1)):
            fields.append(unescape(fm.group(1)) if fm.group(1) is not None else fm.group(0).strip())
        rows.append(fields)
    # A static_assert after the table that counts it keeps the parse honest.
    tail = text[j:j + 400]
    a = re.search(r"static_assert\(\s*sizeof\s*\(?\s*\w+\s*\)?\s*/\s*sizeof\s*\(?\s*\w+\[0\]\s*\)?\s*==\s*(\d+)", tail)
    if a and int(a.group(1)) != len(rows):
        raise SystemExit("%s: read %d rows of %r, the source says %s" % (path, len(rows), start, a.group(1)))
    return rows


def vocabularies(repo):
    j = lambda *p: os.path.join(repo, *p)
    v = {}
    cmd = table_rows(j("command", "cmdtable.cpp"), r"const CmdEntry table\[\] = ")
    v["command"] = [r[0] for r in cmd]
    # A VAM word reached through a command word of another name is documented
    # under that command word.
    alias = {r[7]: r[0] for r in cmd if len(r) > 7 and r[7] not in ("nullptr", "0")}
    alias = {k: w for k, w in alias.items() if k not in v["command"]}
    v["vam"] = [alias.get(r[0], r[0]) for r in table_rows(j("command", "vamrouter.cpp"), r"const VamRoute routes\[\] = ")]
    v["xl"] = [r[0] for r in table_rows(j("spreadsheet", "xlcmd.cpp"), r"const XlRow xltable\[\] = ")]
    v["at"] = [r[0] for r in table_rows(j("series", "atfuncs.cpp"), r"\btable\[\] = ")]
    v["pct"] = [r[0] for r in table_rows(j("command", "pctfuncs.cpp"), r"\bfuncs\[\] = |\btable\[\] = ")]
    stub = table_rows(j("vevozed", "stubwords.cpp"), r"kStubWords\[kStubWordCount\] = ")
    v["stub"] = [r[0] for r in stub] + [r[1] for r in stub if r[1] != "nullptr"]
    v["vanteq"] = [r[0] for r in table_rows(j("codegen", "cmdtable.cpp"), r"const CommandRow kCommands\[\] = ")]
    return v


def headings(path):
    """The words a page documents: the code spans of its headings."""
    with open(path, encoding="utf-8") as f:
        text = FENCE.sub("", f.read())
    words = set()
    for h in re.finditer(r"^#{2,4} (.*)$", text, re.M):
        for c in re.finditer(r"`([^`]+)`", h.group(1)):
            words.add(c.group(1).strip())
    return words


WHERE = {
    # vocabulary: (pages whose headings count, how a word is written there)
    "command": (("ref-commands.md", "ref-regression.md", "ref-vam.md", "ref-window.md", "ref-graphs.md",
                 "ref-xl.md", "ref-data.md"), "%s"),
    "vam": (("ref-vam.md",), "%s"),
    "xl": (("ref-xl.md",), "xl %s"),
    "at": (("ref-atfunctions.md",), "@%s"),
    "pct": (("ref-pctfunctions.md",), "%%%s"),
    "stub": (("ref-vevozed.md",), "\\%s"),
    "vanteq": (("ref-vanteq.md",), "%s"),
}


def vocab(src, repo):
    v = vocabularies(repo)
    missing = 0
    for name, words in v.items():
        files, form = WHERE[name]
        have = set()
        for f in files:
            p = os.path.join(src, "source", f)
            if os.path.exists(p):
                have |= headings(p)
        lost = [w for w in dict.fromkeys(words) if form % w not in have]
        for w in lost:
            print("no reference entry for the %s word %s (a heading of %s)" % (name, form % w, " or ".join(files)))
        missing += len(lost)
        print("%s: %d words, %d without an entry" % (name, len(set(words)), len(lost)))
    return 1 if missing else 0


def entry_sections(text):
    """The entries of a reference page: each third-level heading that names
    words in code spans, with the text up to the next heading of its level
    or above. Gives (line, heading, words, section text)."""
    fences = [(m.start(), m.end()) for m in FENCE.finditer(text)]
    heads = [m for m in re.finditer(r"^(#{1,4}) (.*)$", text, re.M)
             if not any(a <= m.start() < b for a, b in fences)]
    out = []
    for k, h in enumerate(heads):
        if len(h.group(1)) != 3:
            continue
        words = [c.strip() for c in re.findall(r"`([^`]+)`", h.group(2))]
        if not words:
            continue
        end = len(text)
        for h2 in heads[k + 1:]:
            if len(h2.group(1)) <= 3:
                end = h2.start()
                break
        out.append((text.count("\n", 0, h.start()) + 1, h.group(2), words, text[h.end():end]))
    return out


# The parts of a reference entry, in the order a reader finds them: each
# begins a paragraph or a list item with its bold label.
ENTRY_PARTS = ("Synopsis", "Arguments", "Stores", "Messages", "Example", "See also")
PART_LABEL = re.compile(r"^(?:[-*] )?\*\*(%s)\.\*\*" % "|".join(ENTRY_PARTS), re.M)


def entry_form(section):
    """What an entry's text lacks of the entry's form: the parts it has not,
    or the first part found out of order. Labels inside example blocks do
    not count. Gives a list of complaints, empty when the form is whole."""
    fences = [(m.start(), m.end()) for m in FENCE.finditer(section)]
    found = [m.group(1) for m in PART_LABEL.finditer(section)
             if not any(a <= m.start() < b for a, b in fences)]
    missing = [p for p in ENTRY_PARTS if p not in found]
    if missing:
        return ["has no **%s.** part" % p for p in missing]
    first = [p for p in found if p in ENTRY_PARTS]
    order = sorted(set(first), key=first.index)
    if order != list(ENTRY_PARTS):
        return ["has its parts out of order (%s)" % ", ".join(order)]
    return []


def entries(src):
    """Every reference entry is in the entry's form (its six parts, in
    order) and shows an example of its own that the tests run; only the
    words of UNCHECKED may show one that is not run."""
    lacking = 0
    total = 0
    unformed = 0
    for rel, path in pages(src):
        if not os.path.basename(rel).startswith("ref-"):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for line, heading, words, section in entry_sections(text):
            total += 1
            complaints = entry_form(section)
            for c in complaints:
                print("%s:%d: the entry %s %s" % (rel, line, heading, c))
            if complaints:
                unformed += 1
            kinds = [b[0] for b in blocks(section)]
            if any(k in RUNS for k in kinds):
                continue
            if "kuvo-show" in kinds and any(w.split()[0] in UNCHECKED for w in words):
                continue
            print("%s:%d: the entry %s has no example that the tests run" % (rel, line, heading))
            lacking += 1
    print("%d entries, %d without an example, %d not in the entry's form" % (total, lacking, unformed))
    return 1 if lacking or unformed or total == 0 else 0


def main(argv):
    if len(argv) < 3 or (len(argv) < 4 and argv[1] != "entries"):
        print(__doc__)
        return 64
    job, a, b = argv[1], argv[2], argv[3] if len(argv) > 3 else None
    if job == "build":
        return build(a, b)
    if job == "examples":
        return examples(a, b, argv[4] if len(argv) > 4 else None)
    if job == "fill":
        return examples(a, b, argv[4] if len(argv) > 4 else None, fill=True)
    if job == "vocab":
        return vocab(a, b)
    if job == "entries":
        return entries(a)
    print(__doc__)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
