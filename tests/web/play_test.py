#!/usr/bin/env python3
"""End to end in a real browser: the web build served on 127.0.0.1 and played in headless Chromium
(cdp.py). A player's run: the loading screen, level 1 won by taps on the canvas, the win popup and
Next, level 2; the page reloaded shows level 2 again (the record kept in IndexedDB); the page hidden
saves the record at the pause, and shown again resumes. In the second level the back key (Escape,
and the browser's back) opens and closes the popup that asks before going home. Each step's
screenshot must show the game's own pixels (a canvas of many colours, not a blank one), saved in
--out.

    scripts/web test [--out DIR] [--port PORT]
"""
import argparse
import os
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import serve  # noqa: E402

WIDTH, HEIGHT = 540, 960


def png_pixels(path):
    """The RGB(A) rows of a PNG as Chromium writes them (8-bit, no interlace), for the checks."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        n = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            channels = {2: 3, 6: 4}[body[9]]
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def colours(path, step=6):
    """The distinct colours (to 4 bits a channel) on a grid over the screenshot, and the mean."""
    w, h, ch, rows = png_pixels(path)
    seen, total, n = set(), 0, 0
    for y in range(0, h, step):
        row = rows[y]
        for x in range(0, w, step):
            r, g, b = row[x * ch], row[x * ch + 1], row[x * ch + 2]
            seen.add((r >> 4, g >> 4, b >> 4))
            total += r + g + b
            n += 1
    return len(seen), total / (3 * n)


def check_drawn(path, what, at_least=12):
    count, mean = colours(path)
    assert count >= at_least, f"{what}: the screenshot {path} has {count} colours: the canvas is not drawn"
    return count, mean


class Run:
    def __init__(self, base, out):
        self.base, self.out, self.step = base, out, 0
        self.browser = cdp.Browser(WIDTH, HEIGHT)

    def shot(self, name, at_least=12):
        self.step += 1
        path = os.path.join(self.out, f"web-{self.step}-{name}.png")
        self.browser.screenshot(path)
        count, mean = check_drawn(path, name, at_least)
        print(f"  {os.path.basename(path)}: {count} colours, mean {mean:.0f}")
        return path

    def log_has(self, text):
        return any(text in line for line in self.browser.console)

    def wait_log(self, text, seconds=30):
        self.browser.wait_for(f"the log line '{text}'", lambda: self.log_has(text), seconds)

    def record(self):
        """The saved record as the page's data folder holds it (the prefs store's JSON value)."""
        return self.browser.evaluate("Module.trinkitRecord ? Module.trinkitRecord() : null")

    def frames(self):
        return self.browser.evaluate("Module.trinkitFrames || 0") or 0

    def wait_frames(self, n, seconds=30):
        start = self.frames()
        self.browser.wait_for(f"{n} frames", lambda: self.frames() - start >= n, seconds)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--root", required=True, help="the folder of trinkit.html")
    p.add_argument("--out", help="where the screenshots go (a temporary folder unless given)")
    p.add_argument("--port", type=int, default=0)
    a = p.parse_args()
    out = a.out or tempfile.mkdtemp(prefix="trinkit-web-")
    os.makedirs(out, exist_ok=True)
    server = serve.make_server(a.root, a.port)
    import threading
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/trinkit.html?arg=--verbose"
    run = Run(base, out)
    failures = cdp.run_test(lambda: play(run), run.browser.close, server.shutdown)
    print(f"web: screenshots in {out}")
    return failures


# Where the level's and the popup's controls lie, as fractions of the canvas (the level's layout
# at a phone's 9:16): level 1's lamp, the win popup's Next, the test interstitial's close button.
LAMP = (0.679, 0.481)
NEXT = (0.708, 0.783)
CLOSE_AD = (0.894, 0.045)


def at(fraction):
    return fraction[0] * WIDTH, fraction[1] * HEIGHT


def read_record(run):
    """The saved record from the page's data folder."""
    return run.browser.saved_record(run.out)


def set_page_hidden(run, hidden):
    """The page hidden or shown, as a phone's browser does when the player leaves it: the document's
    visibility changes and the browser tells the page."""
    run.browser.evaluate(
        "Object.defineProperty(document, 'hidden', { configurable: true, get: () => %s });"
        "Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '%s' });"
        "document.dispatchEvent(new Event('visibilitychange'));" % ("true" if hidden else "false",
                                                                    "hidden" if hidden else "visible"))


def play(run):
    b = run.browser
    started = time.time()
    b.navigate(run.base)
    run.wait_log("renderer", 60)
    run.wait_frames(3)
    run.shot("loading")
    print(f"  the loading scene drawn after {time.time() - started:.1f} s")
    # The loading scene's three seconds, then a new player's first level.
    b.pump(5)
    run.shot("level-1")
    b.tap(*at(LAMP))
    b.pump(3)
    run.shot("win")
    b.tap(*at(NEXT))
    b.pump(3)
    run.shot("after-next")
    # The interstitial shown on the way is closed as a player would (the test ad's close button,
    # top right), then the second level.
    b.tap(*at(CLOSE_AD))
    b.pump(3)
    level_2 = run.shot("level-2")
    # The back key in a level asks before going home: Escape opens the popup, which dims the level
    # behind it; the browser's back gesture (the page's history) is the back key too and closes it.
    b.key("Escape", "Escape", 27)
    b.pump(2)
    _, shown_mean = colours(level_2)
    _, asking_mean = colours(run.shot("escape-asks-home"))
    assert asking_mean < shown_mean - 25, f"Escape in the level opened no popup (mean {asking_mean:.0f})"
    b.evaluate("history.back()")
    b.pump(2)
    _, back_mean = colours(run.shot("back-closed-popup"))
    assert abs(back_mean - shown_mean) < 10, f"the browser's back left the popup open (mean {back_mean:.0f})"
    record = read_record(run)
    assert record is not None, "no record was saved after the level switch"
    assert record.get("SelectedLevelIndex") == 1, f"the record after Next selects {record}"
    # Reloaded, the page reads the record back from IndexedDB and plays the second level again.
    persisted = b.evaluate("Module.trinkitPersisted")
    assert persisted and persisted > 0, "the data folder was never persisted"
    b.reload()
    run.wait_log("renderer", 60)
    b.pump(6)
    record = read_record(run)
    assert record and record.get("SelectedLevelIndex") == 1, f"after the reload the record is {record}"
    # A player past the first level gets the app-open ad at launch; closed, the second level.
    run.shot("reloaded-app-open-ad")
    b.tap(*at(CLOSE_AD))
    b.pump(2)
    run.shot("reloaded-level-2")
    # Hidden, the page pauses the app and saves; shown, it resumes.
    def count(text):
        return sum(text in line for line in b.console)
    before = b.evaluate("Module.trinkitPersisted")
    paused = count("App state changed to: Background")
    set_page_hidden(run, True)
    b.pump(1)
    assert b.evaluate("Module.trinkitPersisted") > before, "hiding the page persisted nothing"
    assert count("App state changed to: Background") == paused + 1, "hiding the page did not pause the app"
    record = read_record(run)
    assert record and record.get("SelectedLevelIndex") == 1, f"after the pause the record is {record}"
    resumed = count("App state changed to: Foreground")
    set_page_hidden(run, False)
    run.wait_frames(5)
    b.pump(1)
    assert count("App state changed to: Foreground") == resumed + 1, "showing the page did not resume the app"
    run.shot("shown")
    assert not b.errors(), "the page logged errors:\n  " + "\n  ".join(b.errors())


if __name__ == "__main__":
    sys.exit(main())
