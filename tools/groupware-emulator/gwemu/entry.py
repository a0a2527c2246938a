"""The program file's entry: a CGI call loads only what answers a request.

The groupware runs its CGI program once per request, so every module loaded at start is paid for
on every request; the admin commands' modules are loaded only when a command is given.
"""
import os
import sys


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    if not argv and "REQUEST_METHOD" in os.environ:
        from . import cgi_face
        return cgi_face.run(sys.argv[0])
    from . import cli
    return cli.main(argv)
