"""The Qt program with a real screen reader, Orca, as a blind user has it: the whole
window by keyboard, and what Orca would say of it, read from its own debug log. Runs inside
tests/atspi_session:
    atspi_session /usr/bin/python3 orca_tests.py PROGRAM
Orca runs in French with a private home and preferences, its speech switched off: each
sentence it would speak is still written to its log, one "SPEECH OUTPUT: '...'" line each.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_program import MAIN_TITLE, Program, ZelkTest, descendants, pump  # noqa: E402
import pyatspi  # noqa: E402

INPUT_BUTTON = "Choisir le fichier à crypter ou décrypter"
KEY_BUTTON = "Choisir le fichier clé"


class Orca:
    """One Orca for the tests, started before the program, as on a user's desktop."""

    # "SPEECH OUTPUT: 'Crypter bouton.'{'established': False}": the sentence, then its voice.
    SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(\{.*\})?$")

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="zelk-orca-")
        prefs = os.path.join(self.home, "orca-prefs")
        os.makedirs(prefs)
        # Each object's place in its group is said ("1 sur 2"), as a user asks in Orca's
        # preferences; the rest is Orca's default.
        with open(os.path.join(prefs, "user-settings.conf"), "w") as settings:
            json.dump({"general": {"enablePositionSpeaking": True},
                       "profiles": {"default": {"profile": ["Default", "default"]}},
                       "pronunciations": {}, "keybindings": {}}, settings)
        # Orca writes its log through a buffer: a line at a time, the test reads it as it goes.
        with open(os.path.join(prefs, "orca-customizations.py"), "w") as customizations:
            customizations.write("import orca.debug\norca.debug.debugFile.reconfigure(line_buffering=True)\n")
        self.log = os.path.join(self.home, "orca.log")
        env = dict(os.environ, HOME=self.home, LANGUAGE="fr", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        self.process = subprocess.Popen(["orca", "-u", prefs, "-d", "speech", "--debug-file", self.log], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            Program.wait_for(self.on_the_bus, "Orca on the accessibility bus", timeout=60)
        except BaseException:
            self.stop()
            raise
        self.heard = 0  # lines of speech already waited for

    def on_the_bus(self):
        return any(app is not None and app.get_process_id() == self.process.pid
                   for app in pyatspi.Registry.getDesktop(0))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def quiet(self, seconds=1.0):
        """Waits until Orca has written nothing to its log for a while: it has caught up."""
        size, since = -1, time.monotonic()
        while time.monotonic() - since < seconds:
            if os.path.getsize(self.log) != size:
                size, since = os.path.getsize(self.log), time.monotonic()
            pump(0.1)

    def spoken(self):
        """Every sentence Orca has spoken so far, in order."""
        with open(self.log, encoding="utf-8", errors="replace") as log:
            return [match.group(1) for match in map(self.SPOKEN.search, log) if match]

    def says(self, *sentences, timeout=20):
        """Waits until Orca has said these sentences, in this order, since the last ones
        waited for, and returns all it said meanwhile."""
        def said():
            news = self.spoken()[self.heard:]
            found, start = [], 0
            for sentence in sentences:
                found.append(next((i for i in range(start, len(news)) if news[i] == sentence), None))
                if found[-1] is None:
                    return None
                start = found[-1] + 1
            return news[:start]
        try:
            news = Program.wait_for(said, "Orca to say " + repr(sentences), timeout=timeout)
        except AssertionError as error:
            raise AssertionError(str(error) + "; it said " + repr(self.spoken()[self.heard:])) from None
        self.heard += len(news)
        for sentence in news:  # in the test's output, as Orca's log has it
            print("    Orca: " + repr(sentence))
        return news


def press(*keys):
    """Keys pressed on the keyboard, through the X server."""
    subprocess.run(["xdotool", "key", "--delay", "100", *keys], check=True)


class WithOrca(ZelkTest):
    bridge_asked = False  # with Orca running, Qt turns its bridge on by itself

    @classmethod
    def setUpClass(cls):
        cls.orca = Orca()

    @classmethod
    def tearDownClass(cls):
        cls.orca.stop()

    def setUp(self):
        self.orca.quiet()
        self.orca.heard = len(self.orca.spoken())
        super().setUp()
        self.orca.says(MAIN_TITLE + " cadre.", "Crypter bouton.")

    def focused(self):
        """The window's active state and the name of the control a screen reader finds focused."""
        p = self.program
        active = p.frame.getState().contains(pyatspi.STATE_ACTIVE)
        focus = [a.name for a in descendants(p.frame) if a.getState().contains(pyatspi.STATE_FOCUSED)]
        return active, focus

    def type_a_name(self, path):
        """Opens the chooser with Space on the focused button, types the path, which shows
        the name completer's list, and accepts it with Return. Returns what Orca said as the
        chooser opened. The tests type plain names: xdotool types an accent through a key it
        remaps for the time, which a busy machine now and then gets wrong (the other AT-SPI
        tests choose accented names)."""
        p = self.program
        press("space")
        opened = self.orca.says("Nom de fichier : texte.")
        dialog = p.wait_for(lambda: p.top_level("dialog", "Ouvrir"), "the chooser")
        name = p.control("Nom de fichier :", dialog, "text")
        # On a busy machine a key may now and then go astray: the name is typed again.
        for attempt in range(3):
            subprocess.run(["xdotool", "type", "--delay", "50", path], check=True)
            try:
                p.wait_for(lambda: name.queryText().getText(0, -1) == path, "the name typed", timeout=5)
                break
            except AssertionError:
                if attempt == 2:
                    raise
                press("ctrl+a", "BackSpace")
        pump(0.5)
        press("Return")
        p.wait_for(lambda: p.top_level("dialog", "Ouvrir") is None, "the chooser to close")
        return opened

    def test_a_name_typed_and_accepted_with_return_gives_the_window_back(self):
        p = self.program
        press("Tab")
        self.orca.says("tabulation ", INPUT_BUTTON + " bouton.")
        self.type_a_name(self.write("lettre-pour-Zoe.txt", "Chère Zoé".encode()))
        # The window is active again, the focus on the button, which Orca says; and Orca
        # follows the keyboard from there.
        p.wait_for(lambda: self.focused() == (True, [INPUT_BUTTON]),
                   "the window active, the focus on the button; it is " + repr(self.focused()), timeout=10)
        self.orca.says(MAIN_TITLE + " cadre.", INPUT_BUTTON + " bouton.")
        press("Tab")
        self.orca.says("tabulation ", KEY_BUTTON + " bouton.")

    def test_each_chooser_says_its_file_and_each_button_the_file_chosen(self):
        plain = self.write("lettre-pour-Zoe.txt", "Chère Zoé".encode())
        key = self.write("cle secrete.txt", b"une phrase de passe")
        for button, path, caption in [(INPUT_BUTTON, plain, "Fichier à crypter/décrypter"),
                                      (KEY_BUTTON, key, "Fichier clé")]:
            press("Tab")
            self.orca.says("tabulation ", button + " bouton.")
            self.assertIn("Ouvrir boîte de dialogue " + button + ".", self.type_a_name(path))
            self.orca.says(button + " bouton.", caption + " : " + path + ".")

    def test_the_options_are_heard_with_their_question_and_place(self):
        press("Tab", "Tab", "Tab", "Tab")
        self.orca.says("Algorithme à utiliser tableau de bord.", "Xor bit à bit (un peu plus rapide)",
                       "sélectionné bouton radio", "2 sur 2.")
        press("Left")
        self.orca.says("Somme octet par octet.", "sélectionné bouton radio", "1 sur 2.")


if __name__ == "__main__":
    unittest.main(verbosity=2)
