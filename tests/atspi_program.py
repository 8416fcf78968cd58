"""The Qt program as the screen-reader tests drive it: started in a folder of its own and
found on the accessibility bus (AT-SPI), its controls read and pressed there, real clicks
sent through the X server. The tests run inside tests/atspi_session."""
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi
from gi.repository import GLib

# The program under test, given first on the command line.
PROGRAM = os.path.abspath(sys.argv.pop(1))
MAIN_TITLE = "Zelk - V 2.0 - Bridé 128 bits (voir à propos)"
SUCCESS = "Le fichier a été crypté ou décrypté avec succés."
FAILURE = "Une erreur s'est produite pendant l'opération."
EVENTS = ["object:state-changed:showing", "object:property-change:accessible-name", "object:text-changed"]


def pump(seconds):
    """Lets the accessibility bus deliver its events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def descendants(accessible):
    yield accessible
    for child in accessible:
        if child is not None:
            yield from descendants(child)


def text_of(accessible):
    try:
        return accessible.queryText().getText(0, -1)
    except NotImplementedError:
        return ""


class Program:
    """One Zelk started for a test, with its temporary folder and the events it sends."""

    def __init__(self, folder, bridge_asked=True):
        """bridge_asked: Qt's accessibility bridge turned on by the environment; without it
        Qt turns it on itself when a screen reader runs, as on a user's desktop."""
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=folder, XDG_RUNTIME_DIR=folder)
        if not bridge_asked:
            env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        self.events = []
        self.resolved = []
        self.chooser_descriptions = []
        self.process = subprocess.Popen([PROGRAM], env=env, stderr=subprocess.DEVNULL)
        try:
            self.app = self.wait_for(self.find_app, "the program on the accessibility bus")
            self.frame = self.wait_for(lambda: self.top_level("frame", MAIN_TITLE), "the main window")
        except BaseException:
            self.close()
            raise

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGCONT)
            self.process.kill()
        self.process.wait()

    def record(self, event):
        # Kept as they come: reading an event's object asks the program, which a run holds.
        self.events.append((event.type, event.source, event.detail1, event.any_data))

    def told(self):
        """The events so far, each as (type, role, name, detail, data) of its object, read once."""
        for kind, source, detail, data in self.events[len(self.resolved):]:
            try:
                self.resolved.append((kind, source.getRoleName(), source.name, detail, str(data)))
            except GLib.Error:  # an object gone since
                self.resolved.append((kind, "", "", detail, str(data)))
        return self.resolved

    @staticmethod
    def wait_for(found, what, timeout=20, between=lambda: pump(0.05)):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            result = found()
            if result:
                return result
            between()
        raise AssertionError("timed out waiting for " + what)

    def find_app(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.process.pid and app.childCount:
                return app
        return None

    def top_level(self, role, name):
        for window in self.app:
            try:
                if window is not None and window.getRoleName() == role and window.name == name:
                    return window
            except GLib.Error:  # a window gone since it was listed
                pass
        return None

    def control(self, name, root=None, role=None):
        for accessible in descendants(root or self.frame):
            if accessible.name == name and role in (None, accessible.getRoleName()):
                return accessible
        raise AssertionError("no control named " + repr(name))

    def press(self, name, root=None):
        self.control(name, root, "push button" if root is not None else None).queryAction().doAction(0)

    def choose(self, button, path):
        """Chooses a file with one of the "Choisir" buttons, as a screen reader user does."""
        self.press(button)
        dialog = self.wait_for(lambda: self.top_level("dialog", "Ouvrir"), "the chooser")
        self.chooser_descriptions.append(dialog.description)
        self.control("Nom de fichier :", dialog, "text").queryEditableText().setTextContents(path)
        self.press("Ouvrir", dialog)
        self.wait_for(lambda: self.top_level("dialog", "Ouvrir") is None, "the chooser to close")

    def announced(self):
        """The sentences announced so far, from the status line."""
        return [name for kind, role, name, detail, _ in self.told()
                if kind == "object:state-changed:showing" and role == "notification" and detail == 1]

    def centre(self, name):
        """Where on the screen the control's middle is; asked before a run, which holds every answer."""
        x, y, width, height = self.control(name).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return x + width // 2, y + height // 2

    @staticmethod
    def click(at, wait=True):
        """A real mouse click, through the X server."""
        xdotool = subprocess.Popen(["xdotool", "mousemove", str(at[0]), str(at[1]), "click", "1"])
        return xdotool.wait() if wait else xdotool

    def main_window(self):
        """The main window's X id, from the X server, which answers while the program is stopped."""
        found = subprocess.run(["xdotool", "search", "--pid", str(self.process.pid), "--name", "^Zelk - V 2"],
                               check=True, capture_output=True, text=True)
        return found.stdout.split()[0]

    def has_open(self, path):
        folder = "/proc/%d/fd" % self.process.pid
        try:
            return any(os.readlink(os.path.join(folder, fd)) == path for fd in os.listdir(folder))
        except OSError:
            return False

    def stopped_in_a_run(self, at, input_path):
        """Clicks at a button that starts a run, waits for the run to have the input open and
        stops the program inside it. The bus is left alone meanwhile: reading its events may
        ask the program, which the run holds."""
        xdotool = self.click(at, wait=False)
        self.wait_for(lambda: self.has_open(input_path), "the run to start", between=lambda: time.sleep(0.001))
        self.process.send_signal(signal.SIGSTOP)
        self.wait_for(lambda: self.stat() == "T", "the stop", between=lambda: time.sleep(0.002))
        if not self.has_open(input_path):
            raise AssertionError("the run ended before the program could be stopped inside it")
        xdotool.wait()

    def stat(self):
        with open("/proc/%d/stat" % self.process.pid) as stat:
            return stat.read().split()[2]


class ZelkTest(unittest.TestCase):
    bridge_asked = True

    def setUp(self):
        # Each step undone at the end, in reverse, also when a later step of the set-up
        # fails (a subclass's included).
        self.folder = tempfile.mkdtemp(prefix="zelk-atspi-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.folder], check=False)
        os.chmod(self.folder, 0o700)
        self.program = Program(self.folder, self.bridge_asked)
        self.addCleanup(self.program.close)
        for event in EVENTS:
            pyatspi.Registry.registerEventListener(self.program.record, event)
            self.addCleanup(pyatspi.Registry.deregisterEventListener, self.program.record, event)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as file:
            file.write(data)
        return path

    def big_input(self):
        """An input whose run lasts long enough to stop the program inside it."""
        path = os.path.join(self.folder, "grand.bin")
        with open(path, "wb") as file:
            file.truncate(128 << 20)
        return path
