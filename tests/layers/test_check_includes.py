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


# (what the case shows, {file: [included names]}, the folders in which a loop must be found)
LOOP_CASES = [
    ("a header and another module's source", {"src/sync/A.hpp": ["sync/B.hpp"], "src/sync/B.cpp": ["sync/A.hpp"]},
     ["src/sync"]),
    ("three modules round", {"src/api/A.cpp": ["api/B.hpp"], "src/api/B.hpp": ["C.hpp"], "src/api/C.cpp": ["A.hpp"]},
     ["src/api"]),
    ("a folder below a layer", {"src/db/sqlitepp/A.cpp": ["B.hpp"], "src/db/sqlitepp/B.cpp": ["A.hpp"]},
     ["src/db/sqlitepp"]),
    ("beside the setup program", {"setup/A.cpp": ["B.hpp"], "setup/B.hpp": ["A.hpp"]}, ["setup"]),
    ("a chain that leads on", {"src/sync/A.cpp": ["sync/B.hpp"], "src/sync/B.cpp": ["sync/C.hpp"],
                               "src/sync/A.hpp": ["sync/C.hpp"]}, []),
    ("a module and its own header", {"src/sync/A.cpp": ["sync/A.hpp"], "src/sync/A.hpp": ["sync/B.hpp"]}, []),
    ("the same names in two folders", {"src/api/A.cpp": ["api/B.hpp"], "src/sync/B.cpp": ["sync/A.hpp"]}, []),
    ("the iCalendar model's classes", {"src/ical/A.hpp": ["ical/B.hpp"], "src/ical/B.cpp": ["ical/A.hpp"]}, []),
    ("the database's services", {"src/db/A.cpp": ["db/B.hpp"], "src/db/B.cpp": ["db/A.hpp"]}, []),
]


class IncludeLoops(unittest.TestCase):
    def test_table(self):
        for shows, files, folders in LOOP_CASES:
            with self.subTest(shows), tempfile.TemporaryDirectory() as root:
                for file, included in files.items():
                    path = pathlib.Path(root) / file
                    path.parent.mkdir(parents=True, exist_ok=True)
                    path.write_text("".join(f'#include "{name}"\n' for name in included))
                found = check_includes.offences(root)
                self.assertEqual(folders, [line.split(" include loop in ")[1].split(" ")[0] for line in found], found)

    def test_a_loop_names_every_include_that_makes_it(self):
        with tempfile.TemporaryDirectory() as root:
            for file, text in {"src/sync/A.hpp": '#include "sync/B.hpp"\n',
                               "src/sync/B.cpp": '#include <string>\n#include "sync/A.hpp"\n',
                               "src/sync/C.cpp": '#include "sync/A.hpp"\n'}.items():
                path = pathlib.Path(root) / file
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
            self.assertEqual(["src/sync/A.hpp:1: include loop in src/sync among A, B "
                              "(src/sync/A.hpp:1; src/sync/B.cpp:2)"], check_includes.offences(root))


if __name__ == "__main__":
    unittest.main()
