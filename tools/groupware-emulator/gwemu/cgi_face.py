"""The CGI face: run as the groupware's ag.exe with the request on standard input."""
import http
import os
import signal
import sys

from . import service
from .store import DB_ENV


def store_path(program):
    """The store named by the environment, else the file "<program>.db" beside the program."""
    named = os.environ.get(DB_ENV)
    if named:
        return named
    return os.path.abspath(program) + ".db"


def _head(status):
    reason = http.HTTPStatus(status).phrase if status in http.HTTPStatus._value2member_map_ else "Error"
    return ("Status: %d %s\r\nContent-Type: text/xml; charset=utf-8\r\n" % (status, reason)).encode()


def run(program, stdin=None, stdout=None, stderr=None):
    stdin = stdin or sys.stdin.buffer
    stdout = stdout or sys.stdout.buffer
    stderr = stderr or sys.stderr.buffer
    method = os.environ.get("REQUEST_METHOD", "")
    length_text = os.environ.get("CONTENT_LENGTH", "")
    body = stdin.read(int(length_text)) if length_text.isdigit() else stdin.read()
    transport = {"REQUEST_METHOD": method, "CONTENT_LENGTH": length_text,
                 "HTTP_COOKIE": os.environ.get("HTTP_COOKIE"), "body_length": len(body)}
    if method != "POST":
        stdout.write(_head(405) + b"\r\nPOST only\r\n")
        return 0
    outcome = service.handle(store_path(program), body, "cgi", transport)
    if outcome.shape == "kill_caller":
        # The client dies as a crash would end it: no answer, no chance to clean up.
        os.kill(os.getppid(), signal.SIGKILL)
        return 0
    if outcome.shape == "close":
        return 0
    if outcome.shape == "cgi_no_blank_line":
        stdout.write(_head(outcome.status) + outcome.body)
        return 0
    reply = _head(outcome.status) + b"\r\n" + outcome.body
    if outcome.shape == "cgi_stderr_only":
        stderr.write(reply)
        return 0
    stdout.write(reply)
    return 0
