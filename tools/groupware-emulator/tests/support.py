"""Fixtures for the emulator's tests: a store in a temporary folder, hand-written envelopes,
the CGI face as a child process and the servers as child processes on loopback."""
import contextlib
import http.client
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.dom.minidom
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
EMULATOR = os.path.join(os.path.dirname(HERE), "emulator.py")
sys.path.insert(0, os.path.dirname(HERE))
from gwemu import cli  # noqa: E402

ENVELOPE = """<soap:Envelope
  xmlns:soap="http://www.w3.org/2003/05/soap-envelope"
  xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
  xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <soap:Header>
    <Security
      soap:mustUnderstand="1"
      xmlns="http://schemas.xmlsoap.org/ws/2002/12/secext">
      <UsernameToken>
        <Username>{login}</Username>
        <Password>{password}</Password>
      </UsernameToken>
    </Security>
    <Timestamp
      soap:mustUnderstand="1"
      xmlns="http://schemas.xmlsoap.org/ws/2002/07/utility">
      <Created>2026-12-01T00:00:00Z</Created>
      <Expires>2026-12-02T00:00:00Z</Expires>
    </Timestamp>
    <Action
      soap:mustUnderstand="1"
      xmlns="http://schemas.xmlsoap.org/ws/2003/03/addressing">{action}</Action>
  </soap:Header>
  <soap:Body>
    <{action}
      xmlns="urn:test:{action}">
      <parameters
        xmlns=""{attributes}>{parameters}</parameters>
    </{action}>
  </soap:Body>
</soap:Envelope>
"""

USERS = [("7", "taro", "secret", "山田 太郎"), ("8", "hanako", "pass8", "鈴木 花子")]
PAGES = {"Base": "PApiBase", "Schedule": "PApiSchedule", "Message": "PApiMessage"}


def envelope(action, parameters="", attributes=None, login="taro", password="secret"):
    attrs = "".join('\n        %s="%s"' % kv for kv in (attributes or {}).items())
    return ENVELOPE.format(login=login, password=password, action=action,
                           attributes=attrs, parameters=parameters).encode("utf-8")


def page_of(action):
    return next(page for prefix, page in PAGES.items() if action.startswith(prefix))


def schedule_xml(event_type="normal", start="2026-12-10T10:00:00", end="2026-12-10T11:00:00",
                 members=("7",), ident="-1", version="-1", extra="", attributes=""):
    """A schedule_event as the client writes it."""
    member_xml = "".join('<member><user id="%s" order="%d"/></member>' % (m, i)
                         for i, m in enumerate(members))
    when = ('<when><datetime start="%s" end="%s"/></when>' % (start, end)) if start else ""
    return ('<schedule_event id="%s" event_type="%s" version="%s" public_type="public" detail="件名"'
            ' allday="false" start_only="false"%s><members>%s</members>%s%s</schedule_event>'
            % (ident, event_type, version, attributes, member_xml, extra, when))


def repeat_xml(kind="week", start_date="2026-12-01", end_date="2026-12-31", week="3",
               ident="-1", members=("7",), exclusions=()):
    ex = "".join('<exclusive_datetime start="%sT00:00:00" end="%sT00:00:00"/>' % (d, d)
                 for d in exclusions)
    repeat = ('<repeat_info><condition type="%s" start_date="%s" end_date="%s" start_time="10:00:00"'
              ' end_time="11:00:00" week="%s"/>%s</repeat_info>'
              % (kind, start_date, end_date, week,
                 "<exclusive_datetimes>%s</exclusive_datetimes>" % ex if ex else ""))
    return schedule_xml("repeat", start=None, ident=ident, members=members, extra=repeat)


def path(node, steps):
    """First child elements by literal qualified name, as the client reads answers."""
    for step in steps.split("/"):
        node = next((c for c in node.childNodes
                     if c.nodeType == c.ELEMENT_NODE and c.tagName == step), None)
        if node is None:
            return None
    return node


def elements(node, name=None):
    return [c for c in node.childNodes if c.nodeType == c.ELEMENT_NODE
            and (name is None or c.tagName == name)]


def text(node):
    return "".join(c.data for c in node.childNodes if c.nodeType == c.TEXT_NODE)


class Answer:
    """A SOAP answer read the way the client reads it."""

    def __init__(self, body):
        self.raw = body
        self.doc = xml.dom.minidom.parseString(body)
        self.soap_body = path(self.doc, "soap:Envelope/soap:Body")

    @property
    def fault_code(self):
        code = path(self.soap_body, "soap:Fault/soap:Detail/code")
        return text(code) if code is not None else None

    @property
    def diagnosis(self):
        return text(path(self.soap_body, "soap:Fault/soap:Detail/diagnosis"))

    def returns(self, action):
        prefix = {"Base": "base", "Schedule": "schedule", "Message": "message"}[
            next(p for p in PAGES if action.startswith(p))]
        found = path(self.soap_body, "%s:%sResponse/returns" % (prefix, action))
        if found is None:
            raise AssertionError("no returns in answer:\n" + self.raw.decode("utf-8"))
        return found

    def events(self, action):
        return elements(self.returns(action), "schedule_event")


def split_cgi(output):
    head, sep, body = output.partition(b"\r\n\r\n")
    if not sep:
        raise AssertionError("no empty line in CGI output: %r" % output[:200])
    lines = head.split(b"\r\n")
    return dict(line.decode().split(": ", 1) for line in lines), body


class StoreCase(unittest.TestCase):
    """A fresh store with two users for every test."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="gwemu-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.db = os.path.join(self.dir, "store.db")
        self.admin("init")
        for gw_id, login, password, name in USERS:
            self.admin("add-user", "--id", gw_id, "--login", login, "--password", password,
                       "--name", name)

    def admin(self, *args, stdin=None, check=True):
        """An admin command, run in this process to keep fixtures quick."""
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err), \
                mock.patch("sys.stdin", io.StringIO(stdin or "")):
            code = cli.main([args[0], "--db", self.db, *args[1:]])
        if check and code != 0:
            raise AssertionError("admin %s failed: %s" % (args, err.getvalue()))
        return subprocess.CompletedProcess(args, code, out.getvalue(), err.getvalue())

    def admin_json(self, *args, stdin=None):
        return json.loads(self.admin(*args, stdin=stdin).stdout)

    def dump(self):
        return self.admin_json("dump")

    def stored(self, sid):
        return next(s for s in self.dump()["schedules"] if s["id"] == str(sid))

    def log(self, **filters):
        args = []
        for key, value in filters.items():
            args += ["--" + key, str(value)]
        return self.admin_json("log", *args)

    def add(self, **model):
        event = {"event_type": "normal", "detail": "予定", "members": [
            {"type": "user", "id": "7", "order": "0"}],
            "datetimes": [{"start": "2026-12-10T10:00:00", "end": "2026-12-10T11:00:00"}]}
        event.update(model)
        return self.admin_json("add-schedule", "--json", json.dumps(event))

    def cgi_raw(self, body, program=EMULATOR, env=None, method="POST"):
        environ = dict(os.environ, REQUEST_METHOD=method, CONTENT_LENGTH=str(len(body)),
                       GROUPWARE_EMULATOR_DB=self.db)
        environ.update(env or {})
        done = subprocess.run([program], input=body, env=environ, capture_output=True, timeout=60)
        return done.stdout, done.stderr

    def call(self, action, parameters="", attributes=None, **credentials):
        """One request through the CGI face; the parsed answer."""
        out, err = self.cgi_raw(envelope(action, parameters, attributes, **credentials))
        headers, body = split_cgi(out)
        self.assertEqual(headers["Status"], "200 OK", err)
        return Answer(body)


class Server:
    """`emulator.py serve` (or `proxy`) as a child process; always stopped by the test's cleanup."""

    def __init__(self, case, *args):
        self.process = subprocess.Popen([sys.executable, EMULATOR, *args],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        case.addCleanup(self.stop)
        line = self.process.stdout.readline()
        if not line.strip().isdigit():
            raise AssertionError("server did not start: %r %s" % (line, self.process.stderr.read()))
        self.port = int(line)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()


def post(connection, action, body, base="/scripts/cbag", page=None, headers=None):
    all_headers = {"Content-Type": "application/soap+xml", "action": action}
    all_headers.update(headers or {})
    connection.request("POST", "%s/ag.exe?page=%s" % (base, page or page_of(action)), body,
                       all_headers)
    answer = connection.getresponse()
    return answer.status, answer.read()


def make_certificates(folder):
    """A throw-away CA and a server certificate for 127.0.0.1/localhost signed by it."""
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True, timeout=60)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
            "-days", "2", "-subj", "/CN=emulator test CA")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=localhost")
    with open(os.path.join(folder, "san.ext"), "w") as ext:
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "san.ext")
    return tuple(os.path.join(folder, n) for n in ("ca.pem", "server.pem", "server.key"))


def http_connection(port):
    return http.client.HTTPConnection("127.0.0.1", port, timeout=30)
