#!/usr/bin/env python3
"""The desktop's input scripts played in a real browser: the web build served on 127.0.0.1 and
driven in headless Chromium (cdp.py), each script named in the page's address (?script=NAME, the
scripts packed with the content). Every level script of the first chapter is played on the record
that the desktop's chapter test gives it (written into the page's data folder first) and must end
its level as designed: a win advances the saved record, a loss counts a fail; given the desktop's
build (--desktop), each must also take the frames that the desktop's headless run of it takes.
The demo script's
shots, read out of the page's file system, must show the game's pixels, and the level lit by its
tap must be brighter than before it.

    scripts/web test        (after tests/web/play_test.py)
    python3 tests/web/script_test.py --root build/web/game/app [--desktop build/release/app/trinkit]
                                     [--out DIR] [--port PORT] [--only NAME...]
"""
import argparse
import base64
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import serve  # noqa: E402
from play_test import HEIGHT, WIDTH, check_drawn, colours  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DATA = "/data/trinkit"
CHAPTER_ONE_LEVELS = 12
OPEN_FROM_THE_START = 10


def level_amount():
    """The levels of each chapter, as the game's core declares them."""
    with open(os.path.join(ROOT, "content", "templates", "Core.json")) as f:
        core = json.load(f)
    return next(c["LevelAmount"] for c in core["components"] if c["type"] == "ConfigManager")


def chapter_one_plays():
    """(script, level index, wins) for every script of tests/data/chapter1."""
    plays = []
    for name in sorted(os.listdir(os.path.join(ROOT, "tests", "data", "chapter1"))):
        stem, ext = os.path.splitext(name)
        parts = stem.split("_")
        if ext != ".txt" or len(parts) != 3 or parts[0] != "level" or parts[2] not in ("win", "lose"):
            continue
        plays.append((name, int(parts[1]) - 1, parts[2] == "win"))
    return plays


def starting_record(level, chapters):
    """The record of a player for whom the level is open, as the desktop's chapter test sets it."""
    record = {"SelectedChapterIndex": 0, "SelectedLevelIndex": level, "CurrentChapter1LevelIndex": level}
    if level < OPEN_FROM_THE_START:
        record.update(CurrentChapterIndex=0, CurrentLevelIndex=level)
    else:
        record.update(IsDoneChapter2=True, CurrentChapterIndex=len(chapters) - 1,
                      CurrentLevelIndex=chapters[-1] - 1)
    return record


def expected(level, wins, chapters):
    """The fields of the saved record after the level ended as designed."""
    later = level >= OPEN_FROM_THE_START
    if not wins:
        return {"FailCount": 1, "SelectedChapterIndex": 0, "SelectedLevelIndex": level,
                "CurrentChapterIndex": len(chapters) - 1 if later else 0, "IsDoneChapter2": later}
    if level < OPEN_FROM_THE_START - 1:
        return {"FailCount": 0, "CurrentLevelIndex": level + 1, "SelectedLevelIndex": level + 1,
                "CurrentChapter1LevelIndex": level + 1, "IsDoneChapter2": False}
    if level == OPEN_FROM_THE_START - 1:
        return {"FailCount": 0, "IsDoneChapter2": False, "CurrentChapterIndex": 1, "CurrentLevelIndex": 0,
                "SelectedChapterIndex": 1, "SelectedLevelIndex": 0}
    last = level == CHAPTER_ONE_LEVELS - 1
    return {"FailCount": 0, "IsDoneChapter2": True, "CurrentChapterIndex": len(chapters) - 1,
            "SelectedChapterIndex": 1 if last else 0, "SelectedLevelIndex": 0 if last else level + 1,
            "CurrentChapter1LevelIndex": level + 1}


class Page:
    def __init__(self, base, out):
        self.base, self.out = base, out
        self.browser = cdp.Browser(WIDTH, HEIGHT)

    def open(self, query):
        # The page left behind is marked, so that nothing below is asked of it.
        self.browser.evaluate("window.trinkitLeft = true")
        self.browser.console.clear()
        self.browser.navigate(f"{self.base}?{query}")
        self.browser.wait_for("the page's program", lambda: self.browser.evaluate(
            "!window.trinkitLeft && typeof Module !== 'undefined' && !!Module.calledRun"), 60)

    def read_file(self, path):
        """A file of the page's file system, or None."""
        data = self.browser.evaluate(
            "(() => { const p = %s; if (!FS.analyzePath(p).exists) return null;"
            " const d = FS.readFile(p); let s = ''; for (let i = 0; i < d.length; i += 8192)"
            " s += String.fromCharCode.apply(null, d.subarray(i, i + 8192)); return btoa(s); })()" % json.dumps(path))
        return None if data is None else base64.b64decode(data)

    def fresh_data_folder(self, record=None):
        """The page's data folder emptied, with only a saved record in it (none without `record`),
        and persisted: the next page reads it from the browser's storage, as a run reads a data
        folder that `trinkit prefs set` wrote. The page is the program's help, which touches no
        data."""
        self.open("arg=--help")
        data = ""
        if record is not None:
            path = os.path.join(self.out, "prefs-start.db")
            if os.path.exists(path):
                os.remove(path)
            db = sqlite3.connect(path)
            db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)")
            db.execute("INSERT INTO prefs(key, value) VALUES('GameData', ?)", (json.dumps(record),))
            db.commit()
            db.close()
            with open(path, "rb") as f:
                data = base64.b64encode(f.read()).decode()
        persisted = self.browser.evaluate(
            "(() => { const dir = %s; FS.mkdirTree(dir);"
            " for (const name of FS.readdir(dir)) if (name !== '.' && name !== '..') FS.unlink(dir + '/' + name);"
            " const data = %s; if (data) FS.writeFile(dir + '/prefs.db', Uint8Array.from(atob(data), c => c.charCodeAt(0)));"
            " const n = Module.trinkitPersisted; Module.trinkitPersist(); return n; })()" % (json.dumps(DATA),
                                                                                            json.dumps(data)))
        self.browser.wait_for("the data folder persisted",
                              lambda: self.browser.evaluate("Module.trinkitPersisted") > persisted, 30)

    def play(self, script, extra=""):
        """Plays a packed script to its end: the page says the run has ended."""
        self.open(f"script={script}&arg=--verbose{extra}")
        self.browser.wait_for(f"the end of {script}", lambda: self.browser.evaluate("!!Module.trinkitEnded"), 120)
        errors = [line for line in self.browser.console if line.startswith(("[error]", "[exception]"))]
        assert not errors, f"{script}: the page logged errors:\n  " + "\n  ".join(errors)
        ended = [line for line in self.browser.console if "The run has ended" in line]
        assert ended, f"{script}: the page did not log the run's end"
        return ended[-1]

    def record(self):
        data = self.read_file(DATA + "/prefs.db")
        assert data is not None, "the page's data folder has no saved record"
        path = os.path.join(self.out, "prefs-end.db")
        with open(path, "wb") as f:
            f.write(data)
        db = sqlite3.connect(path)
        try:
            row = db.execute("SELECT value FROM prefs WHERE key = 'GameData'").fetchone()
        finally:
            db.close()
        assert row, "the saved record has no GameData"
        return json.loads(row[0])


def desktop_frames(desktop, script, level, chapters, out):
    """The frames that the desktop's headless run of the script takes on the same record."""
    data = os.path.join(out, "desktop-data")
    subprocess.run(["rm", "-rf", data], check=True)
    subprocess.run([desktop, "prefs", "set", "GameData", json.dumps(starting_record(level, chapters)),
                    "--data-dir", data], check=True, capture_output=True)
    r = subprocess.run([desktop, "--headless", "--dev", "--scene", "Game", "--stats", "--script",
                        os.path.join(ROOT, "tests", "data", "chapter1", script), "--data-dir", data],
                       capture_output=True, text=True, timeout=120)
    m = re.search(r"^frames: (\d+)$", r.stdout, re.M)
    assert r.returncode == 0 and m, f"{script}: the desktop's run failed:\n{r.stdout}{r.stderr}"
    return int(m.group(1))


def play_level(page, script, level, wins, chapters, desktop):
    page.fresh_data_folder(starting_record(level, chapters))
    # As the desktop's test runs it: a development run that starts in the game scene.
    ended = page.play(f"chapter1/{script}", "&arg=--dev&arg=--scene&arg=Game")
    record = page.record()
    wrong = {k: (record.get(k), v) for k, v in expected(level, wins, chapters).items() if record.get(k) != v}
    assert not wrong, f"{script}: the record's fields (saved, expected): {wrong}"
    frames = int(re.search(r"after (\d+) frames", ended).group(1))
    if desktop:
        there = desktop_frames(desktop, script, level, chapters, page.out)
        assert frames == there, f"{script}: {frames} frames in the page, {there} on the desktop"
    print(f"  {script}: {'won' if wins else 'lost'} as designed in {frames} frames"
          f"{' as on the desktop' if desktop else ''}")


def play_demo(page):
    """The demo's shots, written by `shot` into the page's data folder, read back out of it."""
    page.fresh_data_folder()
    page.play("demo.txt")
    means = {}
    for name in ("demo-1-loading.png", "demo-2-level-1.png", "demo-3-lit.png", "demo-5-level-2.png",
                 "demo-7-chapters.png"):
        data = page.read_file(f"{DATA}/{name}")
        assert data is not None, f"the demo's shot {name} is not in the page's data folder"
        path = os.path.join(page.out, name)
        with open(path, "wb") as f:
            f.write(data)
        count, means[name] = check_drawn(path, name)
        print(f"  {name}: {count} colours, mean {means[name]:.0f}")
    assert means["demo-3-lit.png"] > means["demo-2-level-1.png"] + 10, \
        f"the lamp's tap did not light the room: means {means}"
    _, lit = colours(os.path.join(page.out, "demo-3-lit.png"))
    _, home = colours(os.path.join(page.out, "demo-7-chapters.png"))
    assert abs(lit - home) > 1, "the demo's shots after the tap and at the end are the same picture"


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--root", required=True, help="the folder of trinkit.html")
    p.add_argument("--out", help="where the shots and records go (a temporary folder unless given)")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--desktop", help="the desktop's trinkit, to compare the frames a script takes")
    p.add_argument("--only", nargs="*", help="only these scripts (level_1_win.txt, demo.txt)")
    a = p.parse_args()
    out = a.out or tempfile.mkdtemp(prefix="trinkit-web-scripts-")
    os.makedirs(out, exist_ok=True)
    server = serve.make_server(a.root, a.port)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    page = Page(f"http://127.0.0.1:{server.server_address[1]}/trinkit.html", out)
    chapters = level_amount()
    cases = [(s, lambda s=s, lv=lv, w=w: play_level(page, s, lv, w, chapters, a.desktop)) for s, lv, w in chapter_one_plays()]
    cases.append(("demo.txt", lambda: play_demo(page)))
    if a.only:
        cases = [c for c in cases if c[0] in a.only]
    passed = failed = 0
    try:
        for name, run in cases:
            try:
                run()
                passed += 1
            except AssertionError as e:
                failed += 1
                print(f"web: {name}: {e}", file=sys.stderr)
    finally:
        page.browser.close()
        server.shutdown()
    print(f"{passed} passed, {failed} failed")
    print(f"web: shots and records in {out}")
    return 1 if failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
