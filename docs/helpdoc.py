#!/usr/bin/env python3
"""The help pages of kuvo: one Markdown source per page under docs/, one style
sheet, and three jobs.

  helpdoc.py build SRC OUT        writes the HTML pages into OUT
  helpdoc.py examples SRC BINDIR  runs every example of the pages and compares
                                  what the program prints with the page
  helpdoc.py vocab SRC REPO       fails when a word of a vocabulary table of
                                  the code has no reference entry

Examples are fenced blocks with an info word:

  ```file NAME    a file the next run needs, written into the scratch folder
  ```kuvo         an add file, run as `kuvo --batch example.add`
  ```shell        one command line (kuvo, vevozed or vanteq of the build)
  ```output       what the run before it prints on standard output
  ```kuvo alone   an add file run in a kuvo of its own
  ```kuvo office  an add file that needs LibreOffice (skipped without it)
  ```kuvo-show    a script shown but not run (it needs the window or the office)

Every page runs its examples in order in one scratch folder, so a later
example sees the files an earlier one wrote; the folder starts with the
k.cfg of docs/k.cfg. The kuvo blocks between two shell blocks run in one
kuvo, one after another, as typed in the window. A `kuvo office` block runs
against LibreOffice and is skipped where there is no soffice. Every kuvo or
shell block must be followed by an output
block (an empty one when the run prints nothing).
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```([A-Za-z-]*)[ \t]*(.*?)[ \t]*\n(.*?)^```[ \t]*$\n?", re.M | re.S)
PAGES_GLOB = ("index.md", "source")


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

def render_block(kind, arg, body):
    esc = html.escape(body.rstrip("\n"))
    if kind == "file":
        return ('<div class="example file"><div class="caption">file <code>%s</code></div>'
                "<pre>%s</pre></div>" % (html.escape(arg), esc))
    if kind == "kuvo":
        caption = "script (drives LibreOffice Calc)" if arg == "office" else "script"
        return '<div class="example script"><div class="caption">%s</div><pre>%s</pre></div>' % (caption, esc)
    if kind == "kuvo-show":
        return ('<div class="example script show"><div class="caption">script (needs the window or the '
                "office; not run by the tests)</div><pre>%s</pre></div>" % esc)
    if kind == "shell":
        lines = "\n".join("$ " + l for l in esc.split("\n"))
        return '<div class="example shell"><div class="caption">command line</div><pre>%s</pre></div>' % lines
    if kind == "output":
        return '<div class="example output"><div class="caption">output</div><pre>%s</pre></div>' % esc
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

    def stash(m):
        raw.append(render_block(m.group(1), m.group(2), m.group(3)))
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


def examples(src, bindir, only=None, fill=False):
    """Runs the examples. The kuvo blocks of a page between two shell blocks
    form one session, as typed one after another in the window: one kuvo
    process runs them all, and a marker printed between them splits its
    output. `kuvo alone` runs its block in a process of its own."""
    bindir = os.path.abspath(bindir)
    failures = 0
    count = 0
    env = dict(os.environ)
    env["PATH"] = bindir + os.pathsep + env.get("PATH", "")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env["QT_QPA_PLATFORM"] = "offscreen"
    env["HOME"] = tempfile.mkdtemp(prefix="kuvo-doc-home-")
    env["XDG_CONFIG_HOME"] = os.path.join(env["HOME"], ".config")
    have_office = bool(os.environ.get("KUVO_SOFFICE") or shutil.which("soffice"))
    for rel, path in pages(src):
        if only and only not in rel:
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        bl = blocks(text)
        outputs = []  # (offset of the output block, what the program printed)
        scratch = tempfile.mkdtemp(prefix="kuvo-doc-")
        shutil.copy(os.path.join(src, "k.cfg"), os.path.join(scratch, "k.cfg"))
        session = []  # (script, offset of its output block)

        def flush():
            if not session:
                return
            script = "".join(b if b.endswith("\n") else b + "\n" for b, _ in session[:1])
            for b, _ in session[1:]:
                script += "ic " + MARK + "\n" + (b if b.endswith("\n") else b + "\n")
            with open(os.path.join(scratch, "example.add"), "w", encoding="utf-8") as f:
                f.write(script)
            got = run([os.path.join(bindir, "kuvo"), "--batch", "example.add"], scratch, env, False)
            parts = [[]]
            for l in got.replace("\r\n", "\n").split("\n"):
                if l.strip() == MARK:
                    parts.append([])
                elif MARK not in l:
                    parts[-1].append(l)
            for k, (_, at) in enumerate(session):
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
            if kind not in ("kuvo", "shell"):
                if kind == "output":
                    print("%s:%d: an output block with no example before it" % (rel, line))
                    failures += 1
                i += 1
                continue
            if i + 1 >= len(bl) or bl[i + 1][0] != "output":
                print("%s:%d: a %s example with no output block after it" % (rel, line, kind))
                failures += 1
                i += 1
                continue
            out_at = bl[i + 1][3]
            if arg == "office" and not have_office:
                print("%s:%d: skipped, no office (soffice) on this machine" % (rel, line))
                i += 2
                continue
            if kind == "kuvo" and arg != "alone":
                session.append((body, out_at))
            else:
                flush()
                if kind == "kuvo":
                    session.append((body, out_at))
                    flush()
                else:
                    outputs.append((out_at, run(body.strip(), scratch, env, True)))
            i += 2
        flush()
        shutil.rmtree(scratch, ignore_errors=True)
        by_at = {b[3]: b for b in bl}
        for at, got in outputs:
            count += 1
            expected = by_at[at][2]
            if not fill and normalise(got) != normalise(expected):
                failures += 1
                line = text.count("\n", 0, at) + 1
                print("%s:%d: the program prints other output than this block shows" % (rel, line))
                import difflib
                for d in difflib.unified_diff(normalise(expected).split("\n"), normalise(got).split("\n"),
                                              "page", "program", lineterm=""):
                    print("    " + d)
        if fill and outputs:
            # Writing a page: the output blocks take what the program printed.
            for at, got in sorted(outputs, reverse=True):
                m = FENCE.match(text, at)
                g = normalise(got)
                text = text[:at] + "```output\n" + g + ("\n" if g else "") + "```\n" + text[m.end():]
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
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


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 64
    job, a, b = argv[1], argv[2], argv[3]
    if job == "build":
        return build(a, b)
    if job == "examples":
        return examples(a, b, argv[4] if len(argv) > 4 else None)
    if job == "fill":
        return examples(a, b, argv[4] if len(argv) > 4 else None, fill=True)
    if job == "vocab":
        return vocab(a, b)
    print(__doc__)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
