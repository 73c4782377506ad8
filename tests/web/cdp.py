"""Headless Chromium driven through the DevTools protocol, with Python's standard library alone:
the browser is the system's (/usr/bin/chromium, or $CHROMIUM), started with a profile folder of its
own, and spoken to over one WebSocket to its page."""
import base64
import json
import os
import shutil
import socket
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request


class WebSocket:
    """A client WebSocket, enough for the DevTools protocol: text messages, masked as a client's."""

    def __init__(self, url):
        assert url.startswith("ws://")
        host_port, _, path = url[5:].partition("/")
        host, _, port = host_port.partition(":")
        self.sock = socket.create_connection((host, int(port)), timeout=60)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /{path} HTTP/1.1\r\nHost: {host_port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(1)
            if not chunk:
                raise ConnectionError("the browser closed the connection during the handshake")
            head += chunk
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise ConnectionError("the browser refused the WebSocket: " + head.decode(errors="replace"))

    def _exact(self, n):
        out = b""
        while len(out) < n:
            chunk = self.sock.recv(n - len(out))
            if not chunk:
                raise ConnectionError("the browser closed the connection")
            out += chunk
        return out

    def send(self, text):
        data = text.encode()
        head = bytes([0x81])
        n = len(data)
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 1 << 16:
            head += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def receive(self):
        message = b""
        while True:
            b0, b1 = self._exact(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._exact(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._exact(8))[0]
            payload = self._exact(n)
            opcode = b0 & 0x0F
            if opcode == 8:
                raise ConnectionError("the browser closed the WebSocket")
            if opcode in (9, 10):  # ping, pong
                continue
            message += payload
            if b0 & 0x80:
                return message.decode()


class Browser:
    """One headless Chromium with one page. Console lines and exceptions are collected in `console`."""

    def __init__(self, width=540, height=960, profile=None):
        exe = os.environ.get("CHROMIUM") or shutil.which("chromium") or "/usr/bin/chromium"
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="trinkit-chromium-")
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.process = subprocess.Popen(
            [exe, "--headless=new", "--no-sandbox", "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1",
             f"--user-data-dir={self.profile}", "--no-first-run", "--no-default-browser-check",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist",
             "--autoplay-policy=no-user-gesture-required", f"--window-size={width},{height}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while not os.path.exists(port_file) or len(open(port_file).read().split()) < 2:
            if time.time() > deadline or self.process.poll() is not None:
                self.close()
                raise RuntimeError(f"{exe} did not start its DevTools endpoint")
            time.sleep(0.05)
        port = open(port_file).read().split()[0]
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        page = next(t for t in targets if t["type"] == "page")
        self.ws = WebSocket(page["webSocketDebuggerUrl"])
        self.next_id = 0
        self.console = []
        self.events = []
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)
        # A headless page has no focus of its own; keys go to the focused page only.
        self.call("Emulation.setFocusEmulationEnabled", enabled=True)

    def _handle(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", [])))
        elif method == "Runtime.exceptionThrown":
            d = params.get("exceptionDetails", {})
            self.console.append("[exception] " + d.get("exception", {}).get("description", d.get("text", "")))
        elif method:
            self.events.append(message)

    def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.receive())
            if message.get("id") == mine:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._handle(message)

    def pump(self, seconds):
        """Takes the browser's messages for a while (console lines come this way)."""
        self.ws.sock.settimeout(0.05)
        end = time.time() + seconds
        try:
            while time.time() < end:
                try:
                    self._handle(json.loads(self.ws.receive()))
                except (socket.timeout, TimeoutError):
                    pass
        finally:
            self.ws.sock.settimeout(60)

    def evaluate(self, expression, awaited=False):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=awaited)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails']}")
        return r.get("result", {}).get("value")

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def reload(self):
        self.call("Page.reload", ignoreCache=True)

    def wait_for(self, what, predicate, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if predicate():
                return
            self.pump(0.1)
        raise AssertionError(f"timed out after {seconds} s waiting for {what}; console:\n  " +
                             "\n  ".join(self.console[-40:]))

    def page_file(self, path):
        """The bytes of a file of the page's file system (Emscripten's FS), or None."""
        data = self.evaluate(
            "(() => { const p = %s; if (!FS.analyzePath(p).exists) return null;"
            " const d = FS.readFile(p); let s = ''; for (let i = 0; i < d.length; i += 8192)"
            " s += String.fromCharCode.apply(null, d.subarray(i, i + 8192)); return btoa(s); })()" % json.dumps(path))
        return None if data is None else base64.b64decode(data)

    def saved_record(self, folder, data_dir="/data/trinkit"):
        """The saved record (GameData) of the page's data folder, or None: prefs.db read out of the
        page's file system (the copy that IndexedDB gave it), kept in `folder` and opened here."""
        data = self.page_file(data_dir + "/prefs.db")
        if data is None:
            return None
        path = os.path.join(folder, "prefs-copy.db")
        with open(path, "wb") as f:
            f.write(data)
        db = sqlite3.connect(path)
        try:
            row = db.execute("SELECT value FROM prefs WHERE key = 'GameData'").fetchone()
        finally:
            db.close()
        return json.loads(row[0]) if row else None

    def errors(self):
        """The error lines and the exceptions that reached the console."""
        return [line for line in self.console if line.startswith(("[error]", "[exception]"))]

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    def tap(self, x, y):
        """A touch on the page, as a phone's finger gives it."""
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.pump(0.1)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def click(self, x, y):
        """A mouse click on the page."""
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
        self.pump(0.1)
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)

    def key(self, key, code, key_code):
        """A key pressed and released, as a keyboard gives it: the DOM's key and code, and the
        legacy keyCode (SDL's Emscripten backend reads its scancode from keyCode alone)."""
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=key_code,
                      nativeVirtualKeyCode=key_code)
            self.pump(0.1)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


def run_test(test, *cleanups):
    """Runs `test` and prints its result ("1 passed, 0 failed", or why not and "0 passed, 1
    failed"), then every cleanup in turn. Returns the number of failures."""
    try:
        test()
        print("1 passed, 0 failed")
        return 0
    except AssertionError as e:
        print(f"web: {e}", file=sys.stderr)
        print("0 passed, 1 failed")
        return 1
    finally:
        for cleanup in cleanups:
            cleanup()
