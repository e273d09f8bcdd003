"""The Windows program's console under wine in a real terminal: the whole
dialogue, the editing keys, keys that leave no trace, Ctrl-C, and a sane
terminal afterwards. Runs only when the Windows program is under test."""

import os
import unittest

from harness import WINE
from terminal import Pane
from test_terminal import DIALOGUE_SCREEN, LOG, TerminalCase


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

    def test_ctrl_c_ends_the_run_with_255(self):
        pane = self.open()
        self.answer(pane, "0612345678")
        pane.type("12")
        pane.press("C-c")
        self.assert_given_back(pane, 255)
        self.assertEqual(pane.text().split("\n")[3], "óra: 12^C")


if __name__ == "__main__":
    unittest.main()
