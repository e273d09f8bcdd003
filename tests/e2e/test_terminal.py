"""The console in a real terminal: whole screens, editing keys, the break
key, and a sane terminal after every way out."""

import subprocess
import time
import unittest

from calls import Call, log_bytes
from harness import need, new_workdir
from terminal import Pane, PseudoTerminal, sane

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

    def assert_erased_then_mobile(self, pane: Pane):
        """After the line was erased: 41 typed and entered is a mobile number."""
        pane.type("41")
        pane.press("Enter")
        screen = pane.wait_for(lambda s: "A telefonszám" in s)
        self.assertEqual(screen.split("\n")[:2],
                         ["Adjon meg egy telefonszámot!: 41", "A telefonszám mobil"])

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
        self.assert_erased_then_mobile(pane)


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
        pane.wait_for(lambda s: s.split("\n")[3:4] == ["óra: 12"])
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


# A few keys of each family of terminals, each followed by a digit: only
# the digits may reach the line.
FAMILY_KEYS = {
    "xterm": [b"\x1b[A", b"\x1b[1;5D", b"\x1bOP", b"\x1b[15;2~", b"\x1b[27;3;97~"],
    "rxvt": [b"\x1b[a", b"\x1bOd", b"\x1b[2$", b"\x1b[3^", b"\x1b[5@", b"\x1b[11^"],
    "linux console": [b"\x1b[[A", b"\x1b[[E", b"\x1b[1~", b"\x1b[G"],
    "vt220": [b"\x1b[17~", b"\x1b[34~", b"\x1b[4~"],
    "screen and tmux": [b"\x1b[1~", b"\x1bOH", b"\x1b[4~"],
    "csi-u": [b"\x1b[97;3u", b"\x1b[57399u", b"\x1b[9;5u"],
    "alt": [b"\x1b[\x1b[A", b"\x1bx"],
}


class Keyboards(TerminalCase):
    def test_every_familys_keys_leave_no_trace(self):
        pane = self.open()
        typed = ""
        for keys in FAMILY_KEYS.values():
            for sequence in keys:
                pane.send_bytes(sequence + b"1")
                typed += "1"
                pane.wait_for(lambda s, n=len(typed): s.split("\n")[0].endswith("!: " + "1" * n))
        self.assertEqual(pane.text().split("\n")[0], "Adjon meg egy telefonszámot!: " + typed)

    def test_an_arrow_key_over_a_slow_link(self):
        pane = self.open()
        pane.type("12")
        pane.send_bytes(b"\x1b")
        time.sleep(0.08)  # the rest of the key comes later, as over a slow link
        pane.send_bytes(b"[A3")
        pane.wait_for(lambda s: s.split("\n")[0].endswith("123"))
        # Later still: the Esc key erases the line, and the tail is not typed.
        pane.send_bytes(b"\x1b")
        time.sleep(0.5)
        pane.send_bytes(b"[A4")
        pane.wait_for(lambda s: s.split("\n")[0] == "Adjon meg egy telefonszámot!: 4")


class Repaint(TerminalCase):
    def test_ctrl_l_draws_the_whole_screen_again(self):
        pane = self.open()
        self.answer(pane, "3912345678", "10")
        pane.type("3")
        before = pane.wait_for(lambda s: "perc: 3" in s)
        # A background job writes to the same terminal.
        with open(pane.tty(), "w") as terminal:
            terminal.write("\x1b[H\x1b[2JSPOILED by a background job\r\n")
        pane.wait_for(lambda s: "SPOILED" in s)
        pane.press("C-l")
        self.assertEqual(pane.wait_for(lambda s: "SPOILED" not in s), before)
        pane.type("0")  # the cursor is back where the line goes on
        self.assertIn("perc: 30", pane.wait_for(lambda s: "perc: 30" in s))


class Resizing(TerminalCase):
    def test_shrinking_and_growing_back_gives_the_same_screen(self):
        pane = self.open(80, 25)
        self.answer(pane, "3912345678", "10", "0", "0", "10", "1")
        before = pane.wait_for(lambda s: s.count("mperc:") == 2)
        pane.resize(80, 5)
        small = pane.wait_for(lambda s: len(s.split("\n")) <= 5)
        # The cursor's row stays in view: the prompt being answered.
        self.assertTrue(small.rstrip().endswith("mperc:"), small)
        pane.resize(80, 25)
        self.assertEqual(pane.wait_for(lambda s: s.startswith("Adjon")), before)
        self.answer(pane, "1")
        self.assertIn("A számlázott percek száma: 2", pane.wait_for(lambda s: "percek" in s))


class FewBytes(TerminalCase):
    def test_the_dialogue_and_an_echo_take_few_bytes(self):
        trace = new_workdir() / "writes.txt"
        pane = Pane(80, 25, LOG, wrapper=f"strace -qq -o {trace} -e trace=read,write -e abbrev=none")
        self.addCleanup(pane.close)
        pane.type("3")
        pane.wait_for(lambda s: "!: 3" in s)
        self.answer(pane, "912345678", "10", "0", "0", "10", "1", "1")
        screen = pane.wait_for(lambda s: "138.35" in s)
        pane.press("Enter")
        self.assert_sane_after(pane, 0)
        lines = open(trace).read().splitlines()
        writes = [int(line.rsplit("=", 1)[1]) for line in lines if line.startswith("write(1,")]
        text = len(screen.replace("\n", "\r\n").encode())
        self.assertLessEqual(sum(writes), 1.5 * text, f"{sum(writes)} bytes for {text}")
        # The typed "3": one write right after its read, of the character alone.
        typed = next(i for i, line in enumerate(lines) if line.startswith('read(0, "3"'))
        self.assertTrue(lines[typed + 1].startswith('write(1, "3", 1)'), lines[typed + 1])


class PlainOnATerminal(TerminalCase):
    def test_the_break_shows_one_caret_c(self):
        pane = Pane(60, 10, LOG, stdin="(trap '' INT; sleep 2)")
        self.addCleanup(pane.close)
        pane.press("C-c")
        code, _ = pane.wait_for_exit()
        self.assertEqual(code, 255)
        self.assertEqual(pane.text().split("\n")[0], "Adjon meg egy telefonszámot!: ^C")



class DumbTerminal(unittest.TestCase):
    """TERM=dumb (an editor's shell buffer, a driving script): plain lines,
    read as the terminal's driver edits them, Enter sent as a line feed."""

    def test_plain_lines_and_no_sequence(self):
        run = PseudoTerminal(LOG, {"TERM": "dumb"})
        self.addCleanup(run.close)
        for line in (b"3912345678", b"10", b"0", b"0", b"10", b"1", b"1", b""):
            run.write(line + b"\n")
        shown = run.read_to_end()
        self.assertEqual(run.wait(), 0, shown)
        self.assertNotIn(b"\x1b", shown)
        text = shown.decode()
        self.assertIn("A telefonszám mobil", text)
        self.assertIn("A számlázott percek száma: 2", text)
        self.assertIn("A csúcsdíjas hívásokért fizetendô : ", text)


class Latin2Terminal(unittest.TestCase):
    """A terminal in a Latin-2 locale (hu_HU.ISO-8859-2) is spoken to in
    Latin-2, and what is typed in it is read back through the same table."""

    def setUp(self):
        need("localedef")
        self.locales = new_workdir()
        made = subprocess.run(["localedef", "-i", "hu_HU", "-f", "ISO-8859-2",
                               str(self.locales / "hu_HU.ISO-8859-2")], capture_output=True)
        self.assertEqual(made.returncode, 0, made.stderr)

    def latin2(self, term: str = "xterm", **run) -> PseudoTerminal:
        terminal = PseudoTerminal(LOG, {"TERM": term, "LOCPATH": str(self.locales),
                                        "LC_ALL": "hu_HU.ISO-8859-2"}, **run)
        self.addCleanup(terminal.close)
        return terminal

    def run_on_terminal(self, arguments=(), term="xterm", stdin=None):
        """What the program writes to a Latin-2 terminal, until it ends."""
        terminal = self.latin2(term, arguments=tuple(arguments), stdin=stdin)
        shown = terminal.read_to_end()
        terminal.wait()
        return shown

    def test_help_and_plain_lines_in_the_locales_character_set(self):
        # --help, and a dumb terminal's plain lines: Latin-2, no UTF-8.
        help_text = self.run_on_terminal(["--help"])
        self.assertTrue(help_text.startswith(b"Haszn\xe1lat: telefonszamla [KAPCSOL\xd3]"),
                        help_text[:2000])
        self.assertIn(b"\xf5", help_text)  # the ő of "csúcsidős"
        plain = self.run_on_terminal(term="dumb", stdin=b"3912345678\n10\n0\n0\n10\n1\n1\n\n")
        self.assertIn(b"Adjon meg egy telefonsz\xe1mot!: ", plain)
        self.assertIn(b"fizetend\xf4 : ", plain)
        for shown in (help_text, plain):
            self.assertNotIn(b"\xc3", shown)  # no UTF-8 anywhere
            self.assertNotIn(b"\xc5", shown)

    def test_text_and_keys_in_the_locales_character_set(self):
        terminal = self.latin2()
        # "Adjon meg egy telefonszámot!:" with á as Latin-2's 0xE1.
        self.assertTrue(terminal.read_until(b"telefonsz\xe1mot!:"), terminal.shown)
        # A Latin-2 á typed into the number is echoed as itself.
        terminal.write(b"39\xe1\r")
        self.assertTrue(terminal.read_until(b"39\xe1"), terminal.shown)
        self.assertTrue(terminal.read_until(b"A telefonsz\xe1m mobil"), terminal.shown)
        for answer in (b"10", b"0", b"0", b"10", b"1", b"1"):
            terminal.write(answer + b"\r")
        # "fizetendô" with ô as Latin-2's 0xF4.
        self.assertTrue(terminal.read_until(b"fizetend\xf4 : "), terminal.shown)
        terminal.write(b"\r")
        self.assertEqual(terminal.wait(), 0)
        self.assertNotIn(b"\xc3", terminal.shown)  # no UTF-8 anywhere


if __name__ == "__main__":
    unittest.main()
