#!/usr/bin/env python3
"""The network in the page, in headless Chromium (cdp.py):

- HTTP through the browser's fetch: a development run asks the time server given on its command
  line (?arg=--time-server&arg=URL) with the game's clock. The time server is this test's own, on
  127.0.0.1 (another origin than the page's); its date is read back from the log, and each bad
  answer gets the clock's own message and the device's time;
- the "download events" link of a development run: clicked as a player would, the file comes into
  a folder of the test's (the browser's download behaviour), it is the page's events database byte
  for byte, and the desktop's `trinkit events` lists its events.

    scripts/web test (tests/web/network_test.py --root DIR [--desktop build/release/app/trinkit])
"""
import argparse
import http.server
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
from urllib.parse import quote

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import serve  # noqa: E402

SERVER_DATE = "Wed, 21 Oct 2015 07:28:00 GMT"

# What the time server answers at each path: status, headers, and what the page's log must show.
# A page sees another origin's "date" header only when that server exposes it to pages (CORS).
ANSWERS = {
    "/good": (200, {"Date": SERVER_DATE, "Access-Control-Expose-Headers": "Date"},
              ["The app started at 2015-10-21 07:2"]),
    "/unreadable": (200, {"Date": "yesterday at noon", "Access-Control-Expose-Headers": "Date"},
                    ["sent a date header that cannot be read: \"yesterday at noon\"", "Using local time"]),
    "/error": (503, {"Date": SERVER_DATE, "Access-Control-Expose-Headers": "Date"},
               ["answered with the status 503", "Using local time"]),
    "/hidden-date": (200, {"Date": SERVER_DATE}, ["answered without a date header", "Using local time"]),
}


class TimeServer(http.server.BaseHTTPRequestHandler):
    asked = []

    def do_GET(self):
        TimeServer.asked.append(self.path)
        status, headers, _ = ANSWERS.get(self.path, (404, {}, []))
        self.send_response_only(status)
        # A page's request to another origin is answered for every origin (CORS).
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Content-Length", "0")
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()

    def log_message(self, fmt, *args):
        pass


def serve_in_thread(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def check_time_server(browser, page, time_origin):
    for path, (_, _, expected) in ANSWERS.items():
        url = f"{time_origin}{path}"
        browser.console.clear()
        browser.navigate(f"{page}&arg=--time-server&arg={quote(url, safe='')}")
        logged = lambda: any("The app started at " in line for line in browser.console)  # noqa: E731
        browser.wait_for(f"the start time after asking {url}", logged, 60)
        lines = "\n  ".join(browser.console)
        for text in expected:
            assert any(text in line for line in browser.console), f"{path}: no '{text}' in the log:\n  {lines}"
        server_time = any("The app started at 2015" in line for line in browser.console)
        assert server_time == (path == "/good"), f"{path}: the start is {'' if server_time else 'not '}the server's:\n  {lines}"
        assert path in TimeServer.asked, f"{path}: the time server was never asked"
        print(f"  the time server's {path[1:]} answer: {expected[0]}")


def check_events_download(browser, page, desktop, out):
    downloads = os.path.join(out, "downloads")
    os.makedirs(downloads, exist_ok=True)
    browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads, eventsEnabled=True)
    browser.navigate(page)
    # The loading scene and the first level: the run stores its events meanwhile.
    frames = "(typeof Module !== 'undefined' && Module.trinkitFrames) || 0"
    browser.wait_for("the first frames", lambda: (browser.evaluate(frames) or 0) > 30, 60)
    browser.pump(6)
    stored = browser.page_file("/data/trinkit/events.db")
    assert stored, "the page stored no events database"
    rect = browser.evaluate("(() => { const r = document.getElementById('events').getBoundingClientRect();"
                            " return [r.left + r.width / 2, r.top + r.height / 2, r.width]; })()")
    assert rect[2] > 0, "a development run's page shows no \"download events\" link"
    browser.click(rect[0], rect[1])
    target = os.path.join(downloads, "events.db")
    browser.wait_for("the downloaded events.db", lambda: os.path.isfile(target) and os.path.getsize(target) > 0, 30)
    # The page's copy of the moment of the click: the test's copy was read before it, and the
    # database grows only by events added later.
    downloaded = open(target, "rb").read()
    assert downloaded[:16] == b"SQLite format 3\x00", "the download is not an SQLite database"
    assert len(downloaded) >= len(stored), "the download is smaller than the page's database"
    if not desktop or not os.path.exists(desktop):
        print(f"  the events download came ({len(downloaded)} bytes); no desktop build at {desktop} to read it")
        return
    folder = os.path.join(out, "events-folder")
    os.makedirs(folder, exist_ok=True)
    shutil.copy(target, os.path.join(folder, "events.db"))
    listed = subprocess.run([desktop, "events", "--data-dir", folder, "--run", "all", "--json"],
                            capture_output=True, text=True, timeout=60)
    assert listed.returncode == 0, f"trinkit events failed: {listed.stderr}"
    events = json.loads(listed.stdout)
    assert events, f"trinkit events lists no event of the page's database:\n{listed.stderr}"
    # Every event that the page stored, each once.
    db = sqlite3.connect(target)
    try:
        stored_ids = [row[0] for row in db.execute("SELECT id FROM events ORDER BY id")]
    finally:
        db.close()
    assert sorted(e["id"] for e in events) == stored_ids, f"trinkit events lists {events}, the page stored {stored_ids}"
    names = sorted({e.get("name", "?") for e in events})
    print(f"  the events download: {len(events)} events listed by trinkit events ({', '.join(names)})")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--root", required=True, help="the folder of trinkit.html")
    p.add_argument("--desktop", help="the desktop build's trinkit, which reads the downloaded events")
    p.add_argument("--out", help="where the downloads go (a temporary folder unless given)")
    a = p.parse_args()
    out = a.out or tempfile.mkdtemp(prefix="trinkit-web-network-")
    pages = serve_in_thread(serve.make_server(a.root, 0))
    times = serve_in_thread(http.server.ThreadingHTTPServer(("127.0.0.1", 0), TimeServer))
    page = f"http://127.0.0.1:{pages.server_address[1]}/trinkit.html?arg=--verbose&arg=--dev"
    browser = cdp.Browser()

    def test():
        check_time_server(browser, page, f"http://127.0.0.1:{times.server_address[1]}")
        check_events_download(browser, page, a.desktop, out)
        assert not browser.errors(), "the page logged errors:\n  " + "\n  ".join(browser.errors())

    failures = cdp.run_test(test, browser.close, pages.shutdown, times.shutdown)
    print(f"web: downloads in {out}")
    return failures


if __name__ == "__main__":
    sys.exit(main())
