"""What a screen reader is told by the Qt program, read from the accessibility bus as a
screen reader reads it (AT-SPI), and what becomes of input that a user makes while a run
works. Runs inside tests/atspi_session:
    atspi_session /usr/bin/python3 atspi_tests.py PROGRAM
"""
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi
from gi.repository import GLib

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

    def __init__(self, folder):
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=folder, XDG_RUNTIME_DIR=folder)
        self.events = []
        self.resolved = []
        self.process = subprocess.Popen([PROGRAM], env=env, stderr=subprocess.DEVNULL)
        self.app = self.wait_for(self.find_app, "the program on the accessibility bus")
        self.frame = self.wait_for(lambda: self.top_level("frame", MAIN_TITLE), "the main window")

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
            if window is not None and window.getRoleName() == role and window.name == name:
                return window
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
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="zelk-atspi-")
        os.chmod(self.folder, 0o700)
        self.program = Program(self.folder)
        for event in EVENTS:
            pyatspi.Registry.registerEventListener(self.program.record, event)

    def tearDown(self):
        for event in EVENTS:
            pyatspi.Registry.deregisterEventListener(self.program.record, event)
        self.program.close()
        subprocess.run(["rm", "-rf", self.folder], check=False)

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


class WhatAScreenReaderIsTold(ZelkTest):
    def test_windows_and_controls(self):
        p = self.program
        seen = {(a.getRoleName(), a.name) for a in descendants(p.frame)}
        for expected in [
            ("frame", MAIN_TITLE),
            ("push button", "Choisir le fichier à crypter ou décrypter"),
            ("push button", "Choisir le fichier clé"),
            ("label", "Fichier à crypter/décrypter"),
            ("text", "Fichier à crypter/décrypter"),
            ("label", "Fichier sortie"),
            ("text", "Fichier sortie"),
            ("label", "Fichier clé"),
            ("text", "Fichier clé"),
            ("image", "Zelk - Varn's Encryption Tool - Bridé 128 bits"),
            ("status bar", "Statut"),
            ("notification", "En attente..."),
            ("push button", "Crypter"),
            ("push button", "Décrypter"),
        ]:
            self.assertIn(expected, seen)
        self.assertEqual(p.control("En attente...").parent.getRoleName(), "status bar")
        # Each field is the one its caption labels, as a screen reader follows it.
        field = p.control("Fichier clé", role="text")
        labels = [target for relation in field.getRelationSet()
                  if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
        self.assertEqual([label.name for label in labels], ["Fichier clé"])
        # The hidden field is not there at all: three path fields, and no text "Text4".
        self.assertEqual(sum(a.getRoleName() == "text" for a in descendants(p.frame)), 3)
        for accessible in descendants(p.frame):
            self.assertNotIn("Text4", accessible.name + text_of(accessible))

        p.press("A propos...")
        about = p.wait_for(lambda: p.top_level("dialog", "A propos de Zelk"), "the About window as a dialog")
        self.assertEqual(p.control("OK", about).getRoleName(), "push button")
        self.assertEqual(p.control("Version 2.0 - 31/05/2002", about).getRoleName(), "label")

    def test_each_sentence_a_run_writes_is_announced(self):
        p = self.program
        plain = self.write("lettre.txt", b"Cher ami, voici la lettre.")
        key = self.write("cle.txt", b"une phrase de passe")
        p.choose("Choisir le fichier à crypter ou décrypter", plain)
        p.choose("Choisir le fichier clé", key)
        p.press("Copier le fichier clé sur le disque (cette option est utile si le fichier clé est sur un lecteur "
                "lent tel qu'un lecteur de disquette). La copie est supprimée en fin d'opération.")
        p.wait_for(lambda: p.control("Fichier clé", role="text").queryText().getText(0, -1) == key, "the key path")

        p.press("Crypter")
        p.wait_for(lambda: p.announced() == [SUCCESS], "the success sentence")
        p.press("Décrypter")  # the same sentence again is announced again
        p.wait_for(lambda: p.announced() == [SUCCESS, SUCCESS], "the success sentence once more")
        os.remove(key)
        p.press("Crypter")
        p.wait_for(lambda: p.announced() == [SUCCESS, SUCCESS, FAILURE], "the failure sentence")
        pump(0.3)
        self.assertEqual(p.announced(), [SUCCESS, SUCCESS, FAILURE])
        # The hidden field held the staged key's path all along; none of it was told.
        for event in p.told():
            self.assertNotIn("TEMPZelk", repr(event))
            self.assertNotIn("Text4", repr(event))


class InputDuringARun(ZelkTest):
    def chosen(self):
        p = self.program
        plain = self.big_input()
        p.choose("Choisir le fichier à crypter ou décrypter", plain)
        p.choose("Choisir le fichier clé", self.write("cle.txt", b"une phrase de passe"))
        return plain

    def test_clicks_and_keys_made_during_a_run_start_nothing(self):
        self.check_input_during_a_run_of("Crypter")

    def test_clicks_and_keys_made_during_a_decrypter_run_start_nothing(self):
        self.check_input_during_a_run_of("Décrypter")

    def check_input_during_a_run_of(self, command):
        p = self.program
        plain = self.chosen()
        button, somme = p.centre(command), p.centre("Somme octet par octet")
        p.stopped_in_a_run(button, plain)
        # Two more runs, the other algorithm and Space on the focused button.
        p.click(button)
        p.click(button)
        p.click(somme)
        subprocess.run(["xdotool", "key", "space"], check=True)
        p.process.send_signal(signal.SIGCONT)
        p.wait_for(lambda: p.announced(), "the end of the run", timeout=60)
        output = os.stat(plain + ".zlk")
        pump(2)  # time enough for any click kept meanwhile to start a run
        self.assertEqual(p.announced(), [SUCCESS], "input made during the run started more runs")
        self.assertEqual(os.stat(plain + ".zlk").st_ino, output.st_ino, "the output was written again")
        self.assertFalse(p.control("Somme octet par octet").getState().contains(pyatspi.STATE_CHECKED))
        self.assertFalse(p.has_open(plain))
        # The window takes clicks again once the run is over.
        p.click(somme)
        p.wait_for(lambda: p.control("Somme octet par octet").getState().contains(pyatspi.STATE_CHECKED),
                   "a click after the run")

    def test_a_close_request_during_a_run_ends_the_program_after_it(self):
        p = self.program
        plain = self.chosen()
        p.stopped_in_a_run(p.centre("Crypter"), plain)
        # The window manager's own request, as its close button or a task bar sends it. (Its
        # close key is not used: now and then the manager lets it through to the program,
        # which rightly drops it as input made during the run.)
        subprocess.run(["wmctrl", "-i", "-c", p.main_window()], check=True)
        p.process.send_signal(signal.SIGCONT)
        self.assertEqual(p.process.wait(timeout=60), 0)
        self.assertEqual(os.path.getsize(plain + ".zlk"), os.path.getsize(plain))


if __name__ == "__main__":
    unittest.main(verbosity=2)
