"""Test names a person can read: the CTest names and the parameters GoogleTest lists.

A parameter type without a printer shows up as "N-byte object <..>" in every list and failure,
and such a value once made CTest names of several hundred characters.

Usage: check_test_names.py CTEST BUILD_DIR TEST_BINARY...
"""
import re
import subprocess
import sys

MAX_NAME = 160
MAX_PARAMETER = 80


def problem(text, limit):
    if "byte object" in text:
        return "raw bytes"
    if len(text) > limit:
        return "longer than %d characters" % limit
    return None


def main(ctest, build_dir, binaries):
    found = []
    listing = subprocess.run([ctest, "-N"], cwd=build_dir, capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        entry = re.match(r"\s*Test\s+#\d+: (.*)$", line)
        if not entry:
            continue
        name = entry.group(1)
        why = "a printed parameter" if "#" in name else problem(name, MAX_NAME)
        if why:
            found.append("CTest name %r: %s" % (name[:120], why))
    for binary in binaries:
        tests = subprocess.run([binary, "--gtest_list_tests"], capture_output=True, text=True, check=True).stdout
        for line in tests.splitlines():
            if "#" not in line:
                continue
            name, comment = line.split("#", 1)
            value = comment.split("=", 1)[-1].strip()
            why = problem(value, MAX_PARAMETER)
            if why:
                found.append("%s %s: parameter %r: %s" % (binary.rsplit("/", 1)[-1], name.strip(), value[:60], why))
    for line in found:
        print(line)
    print("%d unreadable test names" % len(found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
