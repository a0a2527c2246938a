"""A plain forward proxy for proxy tests: absolute-form HTTP requests and CONNECT, to loopback only."""
import http.client
import http.server
import ipaddress
import itertools
import select
import socket
import sys
from urllib.parse import urlsplit

from .http_face import HIDDEN_HEADERS, basic_user
from .store import Store, StoreError

HOP_HEADERS = {"connection", "keep-alive", "proxy-connection", "proxy-authorization",
               "proxy-authenticate", "te", "trailer", "transfer-encoding", "upgrade"}


def is_loopback(host):
    if host == "localhost":
        return True
    try:
        return ipaddress.ip_address(host.strip("[]")).is_loopback
    except ValueError:
        return False


class ProxyHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 120

    def setup(self):
        super().setup()
        self.connection_id = next(self.server.connection_ids)

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("proxy %s\n" % (fmt % args))

    def _log(self, outcome, user):
        if not self.server.db_path:
            return
        try:
            store = Store(self.server.db_path)
        except StoreError:
            return
        try:
            store.log_request({
                "face": "proxy", "action": self.command, "login": user or "", "outcome": outcome,
                "transport": {"target": self.path, "connection": self.connection_id,
                              "headers": {k: v for k, v in self.headers.items()
                                          if k.lower() not in HIDDEN_HEADERS}}})
        finally:
            store.close()

    def _reply(self, status, text, extra=()):
        data = (text + "\r\n").encode()
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def _admitted(self):
        """(True, user) when the request may pass; otherwise it has been answered."""
        if not self.server.proxy_auth:
            return True, None
        user = basic_user(self.headers.get("Proxy-Authorization"), self.server.proxy_auth)
        if user is None:
            length = self.headers.get("Content-Length", "0")
            if length.isdigit():
                self.rfile.read(int(length))
            self._log("http:407", None)
            self._reply(407, "proxy authentication required",
                        [("Proxy-Authenticate", 'Basic realm="proxy"')])
            return False, None
        return True, user

    def do_CONNECT(self):
        admitted, user = self._admitted()
        if not admitted:
            return
        host, _, port = self.path.rpartition(":")
        if not is_loopback(host) or not port.isdigit():
            self._log("http:403", user)
            return self._reply(403, "loopback targets only")
        try:
            upstream = socket.create_connection((host.strip("[]"), int(port)), timeout=10)
        except OSError as error:
            self._log("http:502", user)
            return self._reply(502, "cannot reach %s: %s" % (self.path, error))
        self._log("tunnel", user)
        self.send_response(200, "Connection established")
        self.end_headers()
        self.close_connection = True
        sockets = [self.connection, upstream]
        try:
            while True:
                readable, _, _ = select.select(sockets, [], [], self.timeout)
                if not readable:
                    break
                for sock in readable:
                    data = sock.recv(65536)
                    if not data:
                        return
                    (upstream if sock is self.connection else self.connection).sendall(data)
        except OSError:
            pass
        finally:
            upstream.close()

    def _forward(self):
        admitted, user = self._admitted()
        if not admitted:
            return
        length = self.headers.get("Content-Length")
        body = self.rfile.read(int(length)) if length and length.isdigit() else None
        url = urlsplit(self.path)
        if url.scheme != "http" or not url.hostname or not is_loopback(url.hostname):
            self._log("http:403", user)
            return self._reply(403, "absolute http:// URIs to loopback only")
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP_HEADERS}
        try:
            upstream = http.client.HTTPConnection(url.hostname, url.port or 80, timeout=60)
            upstream.request(self.command, (url.path or "/") + ("?" + url.query if url.query else ""),
                             body, headers)
            answer = upstream.getresponse()
            data = answer.read()
        except (OSError, http.client.HTTPException) as error:
            self._log("http:502", user)
            return self._reply(502, "upstream failed: %s" % error)
        self._log("forwarded:%d" % answer.status, user)
        self.send_response(answer.status, answer.reason)
        for name, value in answer.getheaders():
            if name.lower() not in HOP_HEADERS and name.lower() != "content-length":
                self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
        upstream.close()

    do_GET = do_POST = do_PUT = do_DELETE = _forward


class ProxyServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, port, proxy_auth=None, db_path=None, verbose=False):
        super().__init__(("127.0.0.1", port), ProxyHandler)
        self.proxy_auth = proxy_auth
        self.db_path = db_path
        self.verbose = verbose
        self.connection_ids = itertools.count(1)

    def handle_error(self, request, client_address):
        if self.verbose:
            super().handle_error(request, client_address)
