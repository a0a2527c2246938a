"""The layer check itself: one table of includes it must let through or refuse."""
import pathlib
import sys
import tempfile
import types
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-includes.py"
# The script's file name has a dash, so it is loaded by path into a module of its own.
check_includes = types.ModuleType("check_includes")
check_includes.__file__ = str(SCRIPT)
sys.modules["check_includes"] = check_includes
exec(compile(SCRIPT.read_text(), str(SCRIPT), "exec"), check_includes.__dict__)

# (file, included name, allowed)
CASES = [
    ("src/sync/A.cpp", "api/B.hpp", True),
    ("src/api/A.cpp", "platform/Mutex.hpp", True),  # below a layer below
    ("src/batch/CybozuApplication.cpp", "sync/B.hpp", True),
    ("src/batch/main.cpp", "batch/OrvyAppBatch.hpp", True),
    ("src/batch/main.cpp", "OrvyAppBatch.hpp", True),  # beside the file
    ("src/batch/main.cpp", "platform/Mutex.hpp", True),  # the top reaches the bottom
    ("src/db/sqlitepp/A.cpp", "B.hpp", True),  # beside the file
    ("setup/main.cpp", "app/Logger.hpp", True),
    ("src/ical/A.cpp", "db/B.hpp", False),  # sibling layers
    ("src/db/A.cpp", "ical/B.hpp", False),
    ("src/db/A.cpp", "api/B.hpp", False),  # upwards
    ("src/platform/A.cpp", "app/Logger.hpp", False),
    ("src/app/Logger.cpp", "batch/CybozuApplication.hpp", False),  # the batch driver sits on top
    ("src/sync/A.cpp", "batch/OrvyAppBatch.hpp", False),
    ("src/app/main.cpp", "sync/B.hpp", False),  # no file of app goes above it, whatever its name
    ("src/app/CybozuApplication.cpp", "db/B.hpp", False),
    ("setup/main.cpp", "db/Path.hpp", False),
    ("src/api/A.cpp", "setup/B.hpp", False),
    ("src/app/A.cpp", "vendor/x.h", False),  # no known layer
]


class CheckIncludes(unittest.TestCase):
    def test_table(self):
        for file, included, allowed in CASES:
            with self.subTest(file=file, included=included), tempfile.TemporaryDirectory() as root:
                path = pathlib.Path(root) / file
                path.parent.mkdir(parents=True)
                path.write_text(f'#include <string>\n\n#include "{included}"\n')
                found = check_includes.offences(root)
                self.assertEqual([] if allowed else [f"{file}:3"], [line.split(": ")[0] for line in found])

    def test_include_in_a_comment_is_not_read(self):
        with tempfile.TemporaryDirectory() as root:
            path = pathlib.Path(root) / "src/ical/A.cpp"
            path.parent.mkdir(parents=True)
            path.write_text('// #include "db/B.hpp"\n')
            self.assertEqual([], check_includes.offences(root))


if __name__ == "__main__":
    unittest.main()
