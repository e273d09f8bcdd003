"""Runs one module of the end-to-end tests for ctest: 0 when it passed, 1
when a test failed, and 77 when every test of it was skipped (the Windows
console's tests without the Windows program, say), so that ctest shows it
as skipped rather than passed.
Usage: run_module.py MODULE"""

import sys
import unittest

SKIPPED = 77


def main() -> int:
    suite = unittest.defaultTestLoader.loadTestsFromName(sys.argv[1])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun > 0 and len(result.skipped) == result.testsRun:
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
