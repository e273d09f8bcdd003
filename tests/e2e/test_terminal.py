"""The console in a real terminal: whole screens, editing keys, the break
key, and a sane terminal after every way out."""

import os
import signal
import unittest

from calls import Call, log_bytes
from terminal import Pane, sane

LOG = log_bytes([Call((10, 0, 0), (10, 1, 1), "3912345678"),
                 Call((20, 0, 0), (20, 3, 0), "0612345678")])

DIALOGUE_SCREEN = """\
Adjon meg egy telefonszámot!: 3912345678
A telefonszám mobil
Adja meg a hívás kezdetének idejét!
óra: 10
perc: 0
mperc: 0
Adja meg a hívás végének idôpontjának idejét!
óra: 10
perc: 1
mperc: 1
A számlázott percek száma: 2
A csúcsidôs hívások száma: 1
A csúcsidôn kívüli hívások száma: 1
A mobil számos hívások számlázott percei: 2
A vezetékes hívások számlázott percei:3
A csúcsdíjas hívásokért fizetendô : 138.35"""


class TerminalCase(unittest.TestCase):
    def open(self, width=80, height=25, log=LOG) -> Pane:
        pane = Pane(width, height, log)
        self.addCleanup(pane.close)
        return pane

    def answer(self, pane: Pane, *lines: str):
        for line in lines:
            pane.type(line)
            pane.press("Enter")

    def assert_sane_after(self, pane: Pane, code: int):
        exit_code, modes = pane.wait_for_exit()
        self.assertEqual(exit_code, code)
        self.assertTrue(sane(modes), modes)


class Dialogue(TerminalCase):
    def test_whole_dialogue_and_summary(self):
        pane = self.open()
        self.answer(pane, "3912345678", "10", "0", "0", "10", "1", "1")
        self.assertEqual(pane.wait_for(lambda s: "138.35" in s), DIALOGUE_SCREEN)
        pane.type("typed at the end")
        pane.press("BSpace", "BSpace", "BSpace", "Enter")
        self.assert_sane_after(pane, 0)
        # The last screen stays after the run, with the final line typed.
        self.assertTrue(pane.text().startswith(DIALOGUE_SCREEN + "\ntyped at the"), pane.text())

    def test_line_as_wide_as_the_screen_leaves_an_empty_row(self):
        pane = self.open(23, 12)
        self.answer(pane, "0612345678")
        screen = pane.wait_for(lambda s: "kezdet" in s)
        self.assertEqual(screen.split("\n")[:6], [
            "Adjon meg egy telefonsz",
            "ámot!: 0612345678",
            "A telefonszám vezetékes",
            "",
            "Adja meg a hívás kezdet",
            "ének idejét!",
        ])

    def test_screen_scrolls_at_the_bottom(self):
        pane = self.open(80, 8)
        self.answer(pane, "3912345678", "10", "0", "0", "10", "1", "1")
        screen = pane.wait_for(lambda s: "138.35" in s)
        self.assertEqual(screen, "\n".join(DIALOGUE_SCREEN.split("\n")[-7:]))


class Editing(TerminalCase):
    def test_backspace_escape_and_the_template_keys(self):
        pane = self.open()
        pane.type("0612")
        pane.press("BSpace", "BSpace", "BSpace", "BSpace")
        pane.type("x")
        pane.press("Escape")
        pane.type("39123456")
        pane.press("BSpace")
        pane.press("C-d")  # brings the 6 back
        pane.type("78")
        pane.press("Enter")
        pane.wait_for(lambda s: "mobil" in s)
        pane.press("C-f")  # the whole previous line at the next prompt
        self.assertEqual(pane.text().split("\n")[3], "óra: 3912345678")
        pane.press("Escape")
        pane.type("1")
        pane.press("Enter")
        pane.type("5")
        pane.press("C-f", "Enter")  # "5" then the rest of the template "1": 5
        screen = pane.wait_for(lambda s: "mperc" in s)
        self.assertEqual(screen.split("\n")[:5], [
            "Adjon meg egy telefonszámot!: 3912345678",
            "A telefonszám mobil",
            "Adja meg a hívás kezdetének idejét!",
            "óra: 1",
            "perc: 5",
        ])

    def test_cursor_and_function_keys_leave_no_trace(self):
        pane = self.open()
        pane.type("39")
        pane.press("Left", "Right", "Up", "Down", "Home", "End", "F1", "F5", "F12", "PageUp",
                   "DC", "IC", "C-Left", "Tab", "C-z", "C-\\", "M-x")
        pane.type("1")
        pane.press("Enter")
        screen = pane.wait_for(lambda s: "A telefonszám" in s)
        self.assertEqual(screen.split("\n")[:2],
                         ["Adjon meg egy telefonszámot!: 391", "A telefonszám mobil"])

    def test_a_lone_escape_erases_the_line(self):
        pane = self.open()
        pane.type("0612345")
        pane.press("Escape")
        pane.type("41")
        pane.press("Enter")
        screen = pane.wait_for(lambda s: "A telefonszám" in s)
        self.assertEqual(screen.split("\n")[:2],
                         ["Adjon meg egy telefonszámot!: 41", "A telefonszám mobil"])


class TypingAhead(TerminalCase):
    def test_whole_dialogue_typed_at_once(self):
        pane = self.open()
        pane.type("3912345678\r10\r0\r0\r10\r1\r1\r")
        self.assertEqual(pane.wait_for(lambda s: "138.35" in s), DIALOGUE_SCREEN)

    def test_paste_longer_than_the_key_buffer(self):
        pane = self.open()
        pane.type("41" + "9" * 400 + "\r10\r0\r0\r10\r1\r1\r")
        screen = pane.wait_for(lambda s: "138.35" in s)
        lines = screen.split("\n")
        # The line keeps its first 126 characters; every answer after it arrives.
        self.assertEqual(lines[0] + lines[1], "Adjon meg egy telefonszámot!: 41" + "9" * 124)
        self.assertEqual(lines[2], "A telefonszám mobil")
        self.assertTrue(screen.endswith(DIALOGUE_SCREEN.split("\n", 2)[2][-300:]))


class WaysOut(TerminalCase):
    def test_break_key_during_input(self):
        pane = self.open()
        self.answer(pane, "0612345678")
        pane.type("12")
        pane.press("C-c")
        self.assert_sane_after(pane, 255)
        self.assertEqual(pane.text().split("\n")[3], "óra: 12^C")

    def test_failure_stop_writes_its_line_on_a_sane_terminal(self):
        pane = self.open()
        self.answer(pane, "0612345678", "x")
        self.assert_sane_after(pane, 106)
        lines = pane.text().split("\n")
        self.assertEqual(lines[3], "óra: x")
        self.assertRegex(lines[4], r"^Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\.$")

    def test_missing_call_log(self):
        pane = self.open(log=None)
        self.answer(pane, "06", "1", "0", "0", "1", "0", "1")
        self.assert_sane_after(pane, 2)
        self.assertRegex(pane.text().split("\n")[-1], r"^Runtime error 002 at ")

    def test_terminate_signal_restores_the_terminal(self):
        pane = self.open()
        pane.type("0612")
        os.kill(pane.pid(), signal.SIGTERM)
        self.assert_sane_after(pane, 128 + signal.SIGTERM)
        self.assertTrue(pane.text().startswith("Adjon meg egy telefonszámot!: 0612"))

    def test_resize_during_input_keeps_the_text_and_the_editor(self):
        pane = self.open(80, 25)
        self.answer(pane, "3912345678")
        pane.type("1")
        pane.resize(40, 12)
        pane.type("0")
        pane.press("BSpace")
        pane.type("1")
        pane.press("Enter")
        screen = pane.wait_for(lambda s: "perc:" in s)
        self.assertEqual(screen.split("\n")[:5], [
            "Adjon meg egy telefonszámot!: 3912345678",
            "A telefonszám mobil",
            "Adja meg a hívás kezdetének idejét!",
            "óra: 11",
            "perc:",
        ])
        self.answer(pane, "0", "0", "11", "2", "0")
        screen = pane.wait_for(lambda s: "fizetend" in s)
        self.assertIn("A számlázott percek száma: 2", screen)
        # Lines now wrap at the new right margin.
        self.assertTrue(screen.endswith("A csúcsdíjas hívásokért fizetendô : 138.\n35"), screen)
        pane.press("Enter")
        self.assert_sane_after(pane, 0)


if __name__ == "__main__":
    unittest.main()
