#!/usr/bin/env python3
"""Figures of the web build, beside the desktop build's in the same run (a benchmark: it prints,
it never fails on a time).

- the download: the page's files compressed with gzip as the server sends them (goal: 8 MB);
- the time from the page's start to the loading scene's first frame in headless Chromium, over
  a few loads of a new player (the site's storage cleared) in a browser already running (goal:
  1.5 s);
- the frame time of level 1 in the page (the engine's frame, from the browser's call to its
  return), and that of the desktop build drawing with SDL's OpenGL renderer in a window on the
  X display given (--display, Xvfb), from its --stats.

    scripts/web bench [--desktop build/release/app/trinkit] [--display :106] [--loads 3]
"""
import argparse
import gzip
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import serve  # noqa: E402

FILES = ["trinkit.html", "trinkit.js", "trinkit.worker.js", "trinkit.wasm", "trinkit.data"]


def download(root):
    total_raw = total_gz = 0
    for name in FILES:
        data = open(os.path.join(root, name), "rb").read()
        gz = len(gzip.compress(data, compresslevel=6))
        total_raw += len(data)
        total_gz += gz
        print(f"  {name:18} {len(data) / 1e6:7.2f} MB, {gz / 1e6:6.2f} MB compressed")
    print(f"download: {total_gz / 1e6:.2f} MB compressed ({total_raw / 1e6:.2f} MB as built); goal 8 MB")


def page_figures(root, base, loads, seconds):
    # The server compresses each file once; the browser is started before the clock runs. Each
    # load is a new player's: the site's storage is cleared first.
    for name in FILES:
        serve.compressed(os.path.join(root, name))
    firsts = []
    b = cdp.Browser()
    try:
        origin = base.split("/trinkit.html")[0]
        for _ in range(loads):
            b.call("Storage.clearDataForOrigin", origin=origin, storageTypes="all")
            b.navigate(base)
            b.wait_for("the first frame", lambda: b.evaluate("(typeof Module !== 'undefined' && Module.trinkitFrames) || 0") >= 1, 60)
            firsts.append(b.evaluate("Module.trinkitFirstFrameAt"))
            b.navigate("about:blank")
            b.pump(0.5)
    finally:
        b.close()
    print(f"first frame of the loading scene: median {statistics.median(firsts) / 1000:.2f} s "
          f"(of {loads} loads: {', '.join(f'{t / 1000:.2f}' for t in firsts)}); goal 1.5 s")
    b = cdp.Browser()
    try:
        b.navigate(base + "&arg=--dev&arg=--level&arg=1-1")
        b.wait_for("the first frame", lambda: b.evaluate("(typeof Module !== 'undefined' && Module.trinkitFrames) || 0") >= 1, 60)
        b.pump(2)
        b.evaluate("Module.trinkitFrameMs.length = 0")
        b.pump(seconds)
        ms = sorted(b.evaluate("Module.trinkitFrameMs"))
    finally:
        b.close()
    print(f"level 1 in the page: {len(ms)} frames in {seconds} s, frame time median {statistics.median(ms):.2f} ms, "
          f"95th percentile {ms[int(len(ms) * 0.95)]:.2f} ms")


def desktop_figures(binary, display, frames):
    env = dict(os.environ, DISPLAY=display, SDL_RENDER_DRIVER="opengl")
    with tempfile.TemporaryDirectory() as data:
        out = subprocess.run([binary, "--dev", "--level", "1-1", "--frames", str(frames), "--stats", "--data-dir", data],
                             env=env, capture_output=True, text=True, timeout=120).stdout
    m = re.search(r"work time: median ([\d.]+) ms, 95th percentile ([\d.]+) ms", out)
    if not m:
        print("desktop: no figures (is the display there?)\n" + out)
        return
    print(f"level 1 on the desktop (SDL's OpenGL renderer, {display}): {frames} frames, frame time median "
          f"{m.group(1)} ms, 95th percentile {m.group(2)} ms (with the wait for vertical sync)")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--root", required=True)
    p.add_argument("--desktop", default="build/release/app/trinkit")
    p.add_argument("--display", default=os.environ.get("DISPLAY", ""))
    p.add_argument("--loads", type=int, default=3)
    p.add_argument("--seconds", type=float, default=5)
    p.add_argument("--port", type=int, default=0)
    a = p.parse_args()
    download(a.root)
    server = serve.make_server(a.root, a.port)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        page_figures(a.root, f"http://127.0.0.1:{server.server_address[1]}/trinkit.html?arg=--verbose", a.loads,
                     a.seconds)
    finally:
        server.shutdown()
    if a.display and os.path.exists(a.desktop):
        desktop_figures(a.desktop, a.display, int(a.seconds * 60))


if __name__ == "__main__":
    main()
