"""The HTTP face: POST <base path>/ag.exe?page=<Page> on loopback, optionally TLS and basic auth."""
import base64
import http.server
import itertools
import socket
import ssl
import sys
from urllib.parse import parse_qs, urlsplit

from . import service

HIDDEN_HEADERS = ("authorization", "proxy-authorization")


def basic_user(header, expected):
    """The user name of a Basic credential that equals `expected` ("user:pass"), else None."""
    if not header or not header.startswith("Basic "):
        return None
    try:
        given = base64.b64decode(header[6:].strip(), validate=True).decode("utf-8")
    except ValueError:
        return None
    return given.split(":", 1)[0] if given == expected else None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "GroupwareEmulator/1.0"
    timeout = 120

    def setup(self):
        super().setup()
        self.connection_id = next(self.server.connection_ids)

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("%s - %s\n" % (self.address_string(), fmt % args))

    def _transport(self):
        return {"method": self.command, "path": self.path, "connection": self.connection_id,
                "tls": self.server.tls,
                "headers": {k: v for k, v in self.headers.items() if k.lower() not in HIDDEN_HEADERS}}

    def _plain(self, status, text, extra=()):
        data = (text + "\r\n").encode("utf-8")
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def _refuse(self, status, text, transport, body=b"", extra=()):
        service.log_refused(self.server.db_path, "http", transport, "http:%d" % status, body)
        self._plain(status, text, extra)

    def do_POST(self):
        transport = self._transport()
        length = self.headers.get("Content-Length")
        if length is None or not length.isdigit():
            self.close_connection = True
            return self._refuse(411, "Content-Length required", transport)
        body = self.rfile.read(int(length))
        url = urlsplit(self.path)
        if url.path != self.server.base_path + "/ag.exe":
            return self._refuse(404, "not found: " + url.path, transport, body)
        if self.server.basic_auth:
            user = basic_user(self.headers.get("Authorization"), self.server.basic_auth)
            if user is None:
                return self._refuse(401, "authentication required", transport, body,
                                    [("WWW-Authenticate", 'Basic realm="groupware"')])
            transport["auth_user"] = user
        page = parse_qs(url.query).get("page", [""])[0]
        outcome = service.handle(self.server.db_path, body, "http", transport, page)
        if outcome.shape:
            # The connection ends without an answer.
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        self.send_response(outcome.status)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(outcome.body)))
        self.end_headers()
        self.wfile.write(outcome.body)

    def do_GET(self):
        self._plain(405, "POST only", [("Allow", "POST")])

    do_PUT = do_DELETE = do_HEAD = do_GET


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, port, db_path, base_path, basic_auth=None, tls=None, verbose=False):
        super().__init__(("127.0.0.1", port), Handler)
        self.db_path = db_path
        self.base_path = base_path.rstrip("/")
        self.basic_auth = basic_auth
        self.verbose = verbose
        self.connection_ids = itertools.count(1)
        self.tls = tls is not None
        if tls:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*tls)
            # The handshake runs in the connection's thread, not in the accept loop.
            self.socket = context.wrap_socket(self.socket, server_side=True,
                                              do_handshake_on_connect=False)

    def handle_error(self, request, client_address):
        if self.verbose:
            super().handle_error(request, client_address)
