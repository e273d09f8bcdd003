"""The Windows program's console under wine in a real terminal: the whole
dialogue, the editing keys, keys that leave no trace, Ctrl-C, and a sane
terminal afterwards. Runs only when the Windows program is under test."""

import os
import subprocess
import time
import unittest

from harness import PROGRAM, WINE, answers, run_program
from terminal import Pane
from test_terminal import DIALOGUE_SCREEN, LOG, TerminalCase

ENVIRONMENT = "env LC_ALL=C.UTF-8 WINEDEBUG=-all"


@unittest.skipUnless(WINE, "for the Windows program under wine")
class WineConsole(TerminalCase):
    def open(self, width=80, height=25, log=LOG) -> Pane:
        environment = (f"env LC_ALL=C.UTF-8 WINEDEBUG=-all WINEPREFIX={os.environ['WINEPREFIX']} "
                       f"{WINE}")
        pane = Pane(width, height, log, wrapper=environment, wait=False)
        self.addCleanup(pane.close)
        pane.wait_for(lambda s: "Adjon meg" in s, timeout=30)
        return pane

    def assert_given_back(self, pane: Pane, code: int):
        self.assert_sane_after(pane, code)
        self.assertEqual(pane.flags(), {"autowrap": True, "cursor": True})

    def test_whole_dialogue_and_summary(self):
        pane = self.open()
        self.answer(pane, "3912345678", "10", "0", "0", "10", "1", "1")
        self.assertEqual(pane.wait_for(lambda s: "138.35" in s), DIALOGUE_SCREEN)
        pane.press("Enter")
        self.assert_given_back(pane, 0)

    def test_editing_keys_and_keys_that_leave_no_trace(self):
        pane = self.open()
        pane.type("0612")
        pane.press("BSpace", "Up", "F1", "Left", "Home", "F5", "Delete", "PageUp")
        pane.wait_for(lambda s: s.split("\n")[0].endswith("!: 061"))
        pane.press("Escape")
        self.assert_erased_then_mobile(pane)

    def in_cmd(self, line: str, log=LOG, width=80, height=25, needs: str = "") -> Pane:
        """A pane whose console runs the command line in wine's cmd, the
        program standing for %P, once the file needs (if any) is there."""
        program = subprocess.run([WINE, "winepath", "-w", os.path.abspath(PROGRAM)],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 check=True).stdout.decode().strip()
        cmd_line = line.replace("%P", program)
        wait = f"while [ ! -e {needs} ]; do sleep 0.05; done; " if needs else ""
        pane = Pane(width, height, log, wait=False, command=(
            f"{wait}{ENVIRONMENT} WINEPREFIX={os.environ['WINEPREFIX']} {WINE} cmd /c '{cmd_line}'"))
        self.addCleanup(pane.close)
        return pane

    def test_answers_from_a_file_shown_on_a_console_of_code_page_852(self):
        dialogue = answers("3912345678", "10", "0", "0", "10", "1", "1", "")
        pane = self.in_cmd("chcp 852 >nul & %P < answers.txt", needs="answers.txt")
        (pane.workdir / "answers.txt").write_text(dialogue)
        expected = run_program(dialogue, log=LOG).text.replace("\r\n", "\n").rstrip("\n")
        screen = pane.wait_for(lambda s: "fizetendô" in s, timeout=30)
        self.assertEqual(screen.rstrip("\n"), expected)

    def test_keys_typed_on_a_console_while_output_goes_to_a_file(self):
        # The console edits and echoes the lines itself, as a terminal's
        # driver does on Linux: 4, Backspace, 39 is a mobile number.
        pane = self.in_cmd("%P > out.txt")
        time.sleep(3)
        pane.type("4")
        pane.press("BSpace")
        pane.type("39")
        pane.press("Enter")
        for answer in ("10", "0", "0", "10", "1", "1", ""):
            pane.type(answer)
            pane.press("Enter")
        pane.wait_for(lambda s: s.split("\n")[0] == "39", timeout=30)
        code, _ = pane.wait_for_exit(timeout=30)
        self.assertEqual(code, 0)
        shown = (pane.workdir / "out.txt").read_bytes().decode()
        self.assertIn("A telefonszám mobil\r\n", shown)

    def test_ctrl_c_ends_the_run_with_255(self):
        pane = self.open()
        self.answer(pane, "0612345678")
        pane.type("12")
        # The break once the typed hour is shown: a loaded machine may be
        # slower to show it than the break to arrive.
        pane.wait_for(lambda s: s.split("\n")[3:4] == ["óra: 12"], timeout=30)
        pane.press("C-c")
        self.assert_given_back(pane, 255)
        self.assertEqual(pane.text().split("\n")[3], "óra: 12^C")

    def alone(self, redirect: str = "", log=None, needs: str = "") -> Pane:
        """The program alone on its console, as after a double click, with
        the shell's redirection of its handles (if any), once the file needs
        (if any) is there."""
        wait = f"while [ ! -e {needs} ]; do sleep 0.05; done; " if needs else ""
        pane = Pane(80, 25, log, wait=False, command=(
            f"{wait}{ENVIRONMENT} WINEPREFIX={os.environ['WINEPREFIX']} {WINE} "
            f"{os.path.abspath(PROGRAM)} {redirect}"))
        self.addCleanup(pane.close)
        return pane

    def test_a_failure_whose_line_goes_to_a_file_does_not_wait(self):
        # Alone on its console, with standard output in a file: the failure
        # line is in the file, where no one sees it at once, so nothing
        # waits; and the file holds what the Linux program writes.
        typed = ["0612345678", "10", "0", "0", "10", "1", "1"]
        pane = self.alone("> out.txt")
        time.sleep(3)  # nothing is shown to wait for: the program reads the console
        for answer in typed:
            pane.type(answer)
            pane.press("Enter")
        code, _ = pane.wait_for_exit(timeout=30)
        self.assertEqual(code, 2)
        expected = run_program(answers(*typed)).raw
        self.assertEqual((pane.workdir / "out.txt").read_bytes(), expected)
        self.assertNotIn("Press Enter", pane.text())

    def test_ctrl_c_at_the_failure_wait_ends_with_the_failure(self):
        pane = self.alone()
        pane.wait_for(lambda s: "Adjon meg" in s, timeout=30)
        self.answer(pane, "0612345678", "10", "0", "0", "10", "1", "1")
        pane.wait_for(lambda s: "Press Enter to close this window." in s, timeout=30)
        pane.press("C-c")
        code, _ = pane.wait_for_exit(timeout=30)
        self.assertEqual(code, 2)

    def test_a_failure_waits_for_enter_only_on_a_console_of_its_own(self):
        # The program alone on its console, as after a double click (wine's
        # console in a terminal has no shell of Windows on it): the failure
        # line stays until Enter. Started from cmd, the console's other
        # process, it ends at once.
        pane = self.open(log=None)
        self.answer(pane, "0612345678", "10", "0", "0", "10", "1", "1")
        pane.wait_for(lambda s: "Press Enter to close this window." in s, timeout=30)
        self.assertIn("Runtime error 002 at 0002:0012.", pane.text())
        time.sleep(0.5)
        self.assertFalse(pane.status.exists(), "the run ended without waiting for Enter")
        pane.press("Enter")
        code, _ = pane.wait_for_exit(timeout=30)
        self.assertEqual(code, 2)
        from_cmd = self.in_cmd("%P", log=None)
        from_cmd.wait_for(lambda s: "Adjon meg" in s, timeout=30)
        self.answer(from_cmd, "0612345678", "10", "0", "0", "10", "1", "1")
        code, _ = from_cmd.wait_for_exit(timeout=30)
        self.assertEqual(code, 2)
        self.assertNotIn("Press Enter", from_cmd.text())


if __name__ == "__main__":
    unittest.main()
