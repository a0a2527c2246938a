#!/usr/bin/env python3
"""Groupware emulator. Run without arguments under CGI (REQUEST_METHOD set) it answers as ag.exe."""
import sys

from gwemu.entry import main

if __name__ == "__main__":
    sys.exit(main())
