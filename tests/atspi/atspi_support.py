"""What the AT-SPI window checks share: waiting, the accessible tree, real X
key presses, the sample library, and the display, window manager and program
processes."""

import ctypes
import math
import os
import signal
import struct
import subprocess
import time
import urllib.parse
import uuid
import wave

import pyatspi


# Bounded waits: every wait polls and gives up after this many seconds.
TIMEOUT = 30


POLL = 0.1


WRAPPER = os.environ.get("KIVO_ATSPI_WRAPPER", "")


START_TIMEOUT = 600 if WRAPPER else 60


class CheckFailed(Exception):
    pass


def wait_for(what, condition, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    problem = None
    while True:
        try:
            result = condition()
            if result:
                return result
        except CheckFailed:
            raise
        except Exception as error:  # an object that went away while asked
            problem = error
        if time.monotonic() >= deadline:
            raise CheckFailed(
                "gave up waiting for " + what + (f" (last error: {problem})" if problem else "")
            )
        time.sleep(POLL)


def write_tone(path, seconds):
    """A quiet mono 8 kHz tone, enough to play and to seek in."""
    rate = 8000
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        frames = bytearray()
        for i in range(int(seconds * rate)):
            frames += struct.pack("<h", int(800 * math.sin(2 * math.pi * 440 * i / rate)))
        out.writeframes(bytes(frames))


def seed_library(data_folder, music_folder):
    """Two songs in the library's own store, as the program writes it."""
    os.makedirs(data_folder, exist_ok=True)
    os.makedirs(music_folder, exist_ok=True)
    songs = []
    for title, artist in (("Aria", "Zeta"), ("Bolero", "Alpha")):
        path = os.path.join(music_folder, title + ".wav")
        write_tone(path, 40)
        songs.append(
            '{"id":"%s","fileURL":"file://%s","filename":"%s.wav","title":"%s",'
            '"duration":40,"artist":"%s","rating":0}'
            % (str(uuid.uuid4()).upper(), urllib.parse.quote(path), title, title, artist)
        )
    with open(os.path.join(data_folder, "tracks.json"), "w") as out:
        out.write("[" + ",".join(songs) + "]")


def states(node):
    return node.getState()


def showing(node):
    return states(node).contains(pyatspi.STATE_SHOWING)


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def find_all(root, role=None, name=None, only_showing=True):
    found = []
    for node in walk(root):
        try:
            if role is not None and node.getRole() != role:
                continue
            if name is not None and node.name != name:
                continue
            if only_showing and not showing(node):
                continue
        except Exception:
            continue
        found.append(node)
    return found


def find(root, role, name, only_showing=True):
    matches = find_all(root, role, name, only_showing)
    return matches[0] if matches else None


def wait_for_node(root, role, name, timeout=TIMEOUT):
    return wait_for(f"a {role} named {name!r}", lambda: find(root, role, name), timeout)


def do_action(node, wanted=None):
    """Runs the node's action named `wanted` (its first one when None)."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if not names:
        raise CheckFailed(f"{node.name!r} offers no action")
    if wanted is None:
        return action.doAction(0)
    if wanted not in names:
        raise CheckFailed(f"{node.name!r} has no {wanted!r} action, only {names}")
    return action.doAction(names.index(wanted))


def unnamed_texts(sheet):
    return [
        node
        for node in find_all(sheet)
        if states(node).contains(pyatspi.STATE_EDITABLE) and not node.name.strip()
    ]


def sheet_holding(app, role, name):
    """The window whose tree holds a showing control of that role and name."""
    for window in [app.getChildAtIndex(i) for i in range(app.childCount)]:
        if window is not None and find(window, role, name):
            return window
    return None


def program_environment(app, name):
    """The value of `name` in the running program's environment."""
    with open(f"/proc/{app.get_process_id()}/environ", "rb") as environ:
        for entry in environ.read().split(b"\0"):
            if entry.startswith(name.encode() + b"="):
                return entry[len(name) + 1:].decode()
    raise CheckFailed(f"the program has no {name}")


def program_display(app):
    return program_environment(app, "DISPLAY")


def press_keys(app, *keys):
    """Gives the program's visible windows the X focus, then presses `keys`."""
    env = dict(os.environ, DISPLAY=program_display(app))
    windows = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(app.get_process_id())],
        env=env, capture_output=True, text=True,
    ).stdout.split()
    if windows:
        subprocess.run(["xdotool", "windowfocus", "--sync", windows[-1]], env=env, timeout=TIMEOUT)
    for key in keys:
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], env=env, check=True, timeout=TIMEOUT)


class EventLog:
    """The events of `kinds` while it is open, each as (type, source, its name
    then, detail1). Events arrive only while `pump` runs."""

    def __init__(self, *kinds):
        from gi.repository import GLib

        self.context = GLib.MainContext.default()
        self.events = []
        # (type, source, the data it carried: a changed name's new text)
        self.carried = []
        self.kinds = kinds
        pyatspi.Registry.registerEventListener(self._heard, *kinds)
        self.pump(0.5)

    def _heard(self, event):
        try:
            name = event.source.name
        except Exception:
            name = None
        self.events.append((str(event.type), event.source, name, event.detail1))
        self.carried.append((str(event.type), event.source, event.any_data))

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while self.context.iteration(False):
                pass
            time.sleep(0.01)

    def wait(self, what, condition, timeout=10):
        return wait_for(what, lambda: (self.pump(0.05), condition())[1], timeout)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._heard, *self.kinds)


def focused_row(table):
    for i in range(table.childCount):
        row = table.getChildAtIndex(i)
        if row is not None and states(row).contains(pyatspi.STATE_FOCUSED):
            return row
    return None


def type_keys(app, *keys):
    """Presses `keys` where the X focus is now."""
    subprocess.run(
        ["xdotool", "key", "--delay", "80", *keys],
        env=dict(os.environ, DISPLAY=program_display(app)),
        check=True,
    )


def give_window_the_keys(app):
    """Puts the X input focus on the program's main window, as a window
    manager does for the window the user brings up (the virtual display
    has none)."""
    env = dict(os.environ, DISPLAY=program_display(app))

    def xdotool(*args):
        return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout

    windows = xdotool("search", "--onlyvisible", "--pid", str(app.get_process_id()), "--name", "^KIVO VOVID$").split()

    def area(window):
        said = xdotool("getwindowgeometry", "--shell", window)
        fields = dict(line.split("=", 1) for line in said.split() if "=" in line)
        return int(fields.get("WIDTH", 0)) * int(fields.get("HEIGHT", 0))

    if not windows:
        raise CheckFailed("the main window is not on the display")
    xdotool("windowfocus", "--sync", max(windows, key=area))


def focused_node(root):
    """The focused control under `root` (a list's current item also reads
    as focused while the list has not the focus: items are left out)."""
    for node in walk(root):
        try:
            if (
                states(node).contains(pyatspi.STATE_FOCUSED)
                and showing(node)
                and node.getRole() not in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL)
            ):
                return node
        except Exception:
            continue
    return None


def tab_to(app, role, name, limit=80):
    """Presses Tab until that control has the focus; returns it."""
    target = wait_for_node(app, role, name)
    for _ in range(limit):
        if states(target).contains(pyatspi.STATE_FOCUSED):
            return target
        type_keys(app, "Tab")
        time.sleep(3 * POLL)  # the focus change crosses the bus
    raise CheckFailed(f"Tab never reached the {role} {name!r}")


def focused_in(node):
    for each in walk(node):
        try:
            if states(each).contains(pyatspi.STATE_FOCUSED) and each.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER:
                return each
        except Exception:
            continue
    return None


def main_frame(app):
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.name == "KIVO VOVID":
            return window
    return None


def program_home(app):
    return program_environment(app, "HOME")


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and (app.get_process_id() == pid or WRAPPER):
                return app
        except Exception:
            continue
    return None


def end_with_parent(parent=None):
    """Makes this process end with the one that started it (or with `parent`,
    for a program being started), however that one ends: a failed check, a
    crash or a time limit's kill. Servers and the program started from here
    are never left running."""
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    if parent is not None and os.getppid() != parent:
        os._exit(127)  # it ended before the line above


def ending_with_us():
    """A preexec_fn for subprocess.Popen: the child ends with this process."""
    parent = os.getpid()
    return lambda: end_with_parent(parent)


def start_display():
    """A virtual display on a number the server picks itself, so that displays
    started at the same moment by other runs never collide; or the one
    KIVO_ATSPI_DISPLAY names (":93"), where a machine hands displays out."""
    wanted = os.environ.get("KIVO_ATSPI_DISPLAY")
    if wanted:
        server = subprocess.Popen(
            ["Xvfb", wanted, "-screen", "0", "1400x900x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        socket = "/tmp/.X11-unix/X" + wanted.lstrip(":")
        wait_for("the virtual display", lambda: os.path.exists(socket) or server.poll() is not None)
        if server.poll() is not None:
            raise CheckFailed(f"the virtual display {wanted} did not start")
        return server, wanted
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1400x900x24", "-nolisten", "tcp"],
        pass_fds=[write_end],
        preexec_fn=ending_with_us(),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(write_end)
    said = b""
    deadline = time.monotonic() + TIMEOUT
    os.set_blocking(read_end, False)
    while not said.endswith(b"\n") and time.monotonic() < deadline and server.poll() is None:
        try:
            said += os.read(read_end, 16)
        except BlockingIOError:
            time.sleep(POLL)
    os.close(read_end)
    if not said.strip().isdigit():
        server.kill()
        raise CheckFailed("the virtual display did not start")
    return server, ":" + said.strip().decode()


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def start_window_manager(name, display):
    """`name` on the display, once it has taken the root window."""
    env = dict(os.environ, DISPLAY=display)
    manager = subprocess.Popen([name], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=ending_with_us())

    def managing():
        said = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                              capture_output=True, text=True).stdout
        return "window id" in said

    wait_for(f"{name} to manage the display", managing)
    return manager
