#!/usr/bin/env python3
"""Makes a section-1 manual page from a program's --help and --version output.

    help-to-man.py PROGRAM NAME "short description" OUT.1.gz

The help text has the usage line first, then paragraphs; a line without indent that
ends with ':' starts a section, and an indented line "  -x, --opt ARG  text" (two blanks
or more before the text) is an entry of it. The page is written compressed (gzip -9n),
with no time stamp, so the same help always gives the same file.
"""
import gzip
import subprocess
import sys


def escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith(".") or text.startswith("'"):
        text = "\\&" + text
    return text


def run(program, option):
    done = subprocess.run([program, option], capture_output=True, text=True, check=True,
                          stdin=subprocess.DEVNULL)
    return done.stdout


def page(name, summary, help_text, version):
    lines = help_text.rstrip("\n").split("\n")
    out = [f'.TH {name.upper()} 1 "" "{escape(version)}" "User Commands"',
           ".SH NAME", f"{escape(name)} \\- {escape(summary)}", ".SH SYNOPSIS"]
    usage = lines.pop(0)
    for prefix in ("Usage: ", "usage: "):
        if usage.startswith(prefix):
            usage = usage[len(prefix):]
    out += [".B " + escape(usage.split(" ", 1)[0]), escape(usage.split(" ", 1)[1])
            if " " in usage else ""]
    # Continuation lines of an argparse usage.
    while lines and lines[0].startswith(" "):
        out.append(escape(lines.pop(0).strip()))
    out.append(".SH DESCRIPTION")
    entry_open = False
    for line in lines:
        stripped = line.strip()
        if not stripped:
            out.append(".PP")
            entry_open = False
        elif not line.startswith(" ") and stripped.endswith(":"):
            out.append(".SH " + escape(stripped[:-1].upper()))
            entry_open = False
        elif line.startswith("  ") and "  " in stripped:
            term, text = stripped.split("  ", 1)
            out += [".TP", ".B " + escape(term), escape(text.strip())]
            entry_open = True
        elif line.startswith("  ") and not entry_open:
            out += [".TP", ".B " + escape(stripped)]
            entry_open = True
        else:
            out.append(escape(stripped))
    text = "\n".join(l for l in out if l != "") + "\n"
    return text.replace("\n.PP\n.SH", "\n.SH").replace("\n.SH DESCRIPTION\n.PP\n", "\n.SH DESCRIPTION\n")


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    program, name, summary, target = argv[1:]
    version = run(program, "--version").strip().split("\n")[0]
    version = "Pitchwright " + version.rsplit(" ", 1)[-1]
    text = page(name, summary, run(program, "--help"), version)
    with open(target, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as z:
            z.write(text.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
