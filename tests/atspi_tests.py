"""What a screen reader is told by the Qt program, read from the accessibility bus as a
screen reader reads it (AT-SPI), and what becomes of input that a user makes while a run
works. Runs inside tests/atspi_session:
    atspi_session /usr/bin/python3 atspi_tests.py PROGRAM
"""
import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_program import FAILURE, MAIN_TITLE, SUCCESS, ZelkTest, descendants, pump, text_of  # noqa: E402
import pyatspi  # noqa: E402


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
        # The two options are one group named by the question above them, holding them alone
        # in order, so that a screen reader says each one's place.
        group = p.control("Somme octet par octet", role="radio button").parent
        self.assertEqual((group.name, group.getRoleName()), ("Algorithme à utiliser", "panel"))
        self.assertEqual([(a.name, a.getRoleName()) for a in group],
                         [("Somme octet par octet", "radio button"), ("Xor bit à bit (un peu plus rapide)", "radio button")])
        self.assertEqual(p.control("Xor bit à bit (un peu plus rapide)").getIndexInParent(), 1)
        self.assertEqual(group.parent, p.frame)
        # Nothing chosen yet: the "Choisir" buttons say nothing after their names.
        self.assertEqual(p.control("Choisir le fichier clé").description, "")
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
        # Each chooser said which file it asked for; each button now says the file chosen.
        self.assertEqual(p.chooser_descriptions, ["Choisir le fichier à crypter ou décrypter", "Choisir le fichier clé"])
        self.assertEqual(p.control("Choisir le fichier à crypter ou décrypter").description,
                         "Fichier à crypter/décrypter : " + plain)
        self.assertEqual(p.control("Choisir le fichier clé").description, "Fichier clé : " + key)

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
