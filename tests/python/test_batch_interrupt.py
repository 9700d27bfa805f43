"""Ctrl-C on the terminal of a running conturon-batch: the files running at that moment end
as they would and keep their results, no further file starts."""
import os
import pty
import select
import sys
import time

SCRIPTS = os.path.join(os.path.dirname(__file__), "..", "..", "scripts")
CONTURON = os.environ.get("PITCHWRIGHT_CONTURON", "")


def make_contours(folder, names, seconds):
    sys.path.insert(0, SCRIPTS)
    import contextlib
    import io
    import synth_contour
    for i, name in enumerate(names):
        with contextlib.redirect_stdout(io.StringIO()):
            synth_contour.main([os.path.join(folder, name), "--random", str(seconds),
                                "--seed", str(i + 1)])


def test_ctrl_c_lets_the_running_files_end(tmp_path):
    # Long enough (about a second each) to be running when Ctrl-C comes.
    make_contours(str(tmp_path), ["a", "b", "c"], 900)
    argv = [sys.executable, os.path.join(SCRIPTS, "conturon-batch"), "--mode", "default",
            "--conturon", CONTURON, "-j", "2", "a.f0_ascii", "b.f0_ascii", "c.f0_ascii"]
    pid, terminal = pty.fork()
    if pid == 0:
        os.chdir(tmp_path)
        os.execv(argv[0], argv)
    output = b""
    sent = False
    start = time.monotonic()
    while True:
        if not sent and time.monotonic() - start > 0.4:
            os.write(terminal, b"\x03")  # Ctrl-C: the terminal signals its whole job
            sent = True
        ready, _, _ = select.select([terminal], [], [], 0.1)
        if ready:
            try:
                data = os.read(terminal, 4096)
            except OSError:
                break
            if not data:
                break
            output += data
    _, status = os.waitpid(pid, 0)
    text = output.decode("utf-8", "replace")
    assert os.waitstatus_to_exitcode(status) == 1, text
    assert "conturon-batch: interrupted" in text
    rows = {line.split()[0]: line.split()[1] for line in text.splitlines()
            if line.split() and line.split()[0].endswith(".f0_ascii")}
    # The two that ran when Ctrl-C came ended with status 0; the third did not start.
    assert sorted(rows.values()) == ["-", "0", "0"], text
    done = [f for f, status in rows.items() if status == "0"]
    for f in done:
        assert os.path.exists(tmp_path / (f[:-len(".f0_ascii")] + ".PAC"))
