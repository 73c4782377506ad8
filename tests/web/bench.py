#!/usr/bin/env python3
"""Figures of the web build, beside the desktop build's in the same run (a benchmark: it prints,
it never fails on a time).

- the download: the page's files compressed with gzip as the server sends them (goal: 8 MB);
- the time from the page's start to the loading scene's first frame in headless Chromium, over
  a few loads of a new player (the site's storage cleared) in a browser already running (goal:
  1.5 s);
- the frame time of level 1 in the page (the engine's frame, from the browser's call to its
  return), and that of the desktop build drawing with SDL's OpenGL renderer in a window on the
  X display given (--display; an Xvfb of its own when none is), from its --stats;
- the stress scene's engine frame (bench/stress_scene.cpp: 500 and 2,000 sprites) in its page,
  stress_scene.html, and in the desktop's stress_scene drawing with SDL's OpenGL renderer in a
  window on that display.

    scripts/web bench [--desktop build/release/app/trinkit] [--display :106] [--loads 3]
"""
import argparse
import gzip
import os
import re
import shutil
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


STRESS_LINE = re.compile(r"engine\s+(\d+) sprites\s+mean\s+([\d.]+)\s+p50\s+([\d.]+)\s+p90\s+([\d.]+)\s+"
                         r"p99\s+([\d.]+)")


def stress_lines(lines):
    """The engine's figures of each sprite count: {count: (mean, p50, p90, p99)} in ms."""
    out = {}
    for line in lines:
        m = STRESS_LINE.search(line)
        if m:
            out[int(m.group(1))] = tuple(float(g) for g in m.groups()[1:])
    return out


def stress_page(base, counts, frames):
    b = cdp.Browser()
    try:
        b.navigate(f"{base}/stress_scene.html?arg=--sprites&arg={','.join(map(str, counts))}&arg=--frames&arg={frames}")
        b.wait_for("the stress scene's figures", lambda: len(stress_lines(b.console)) == len(counts),
                   60 + len(counts) * frames / 10)
        return stress_lines(b.console)
    finally:
        b.close()


def stress_desktop(binary, display, counts, frames):
    env = dict(os.environ, DISPLAY=display, SDL_RENDER_DRIVER="opengl")
    out = subprocess.run([binary, "--window", "--sprites", ",".join(map(str, counts)), "--frames", str(frames)],
                         env=env, capture_output=True, text=True, timeout=600).stdout
    return stress_lines(out.splitlines())


def stress_figures(base, binary, display, counts, frames):
    page = stress_page(base, counts, frames)
    desk = stress_desktop(binary, display, counts, frames) if display and os.path.exists(binary) else {}
    print(f"stress scene, the engine's frame over {frames} frames: mean / median / 90th / 99th percentile, ms")
    print(f"  {'sprites':>7} | {'page (WebGL, headless Chromium)':>36} | {'desktop (OpenGL, ' + display + ')':>36}")
    for n in counts:
        w = page.get(n)
        d = desk.get(n)
        cell = lambda f: " / ".join(f"{x:.2f}" for x in f) if f else "-"  # noqa: E731
        print(f"  {n:7} | {cell(w):>36} | {cell(d):>36}")


def own_display():
    """An Xvfb of its own for the desktop's windows, and its display's name."""
    read, write = os.pipe()
    x = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                         pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    return x, ":" + number.decode().strip()


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--root", required=True)
    p.add_argument("--desktop", default="build/release/app/trinkit")
    p.add_argument("--display", default=os.environ.get("DISPLAY", ""))
    p.add_argument("--loads", type=int, default=3)
    p.add_argument("--seconds", type=float, default=5)
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--stress-desktop", default="build/release/bench/stress_scene")
    p.add_argument("--sprites", default="500,2000")
    p.add_argument("--stress-frames", type=int, default=300)
    a = p.parse_args()
    xvfb = None
    if not a.display and shutil.which("Xvfb"):
        xvfb, a.display = own_display()
    download(a.root)
    server = serve.make_server(a.root, a.port)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    origin = f"http://127.0.0.1:{server.server_address[1]}"
    try:
        page_figures(a.root, f"{origin}/trinkit.html?arg=--verbose", a.loads, a.seconds)
        if a.display and os.path.exists(a.desktop):
            desktop_figures(a.desktop, a.display, int(a.seconds * 60))
        stress_figures(origin, a.stress_desktop, a.display, [int(n) for n in a.sprites.split(",")], a.stress_frames)
    finally:
        server.shutdown()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
