"""The HTTP face and the proxy, as child processes on loopback."""
import base64
import http.client
import shutil
import ssl
import tempfile
import unittest

from tests.support import (Answer, Server, StoreCase, envelope, http_connection, make_certificates,
                           post, schedule_xml, split_cgi)

USERS_BY_ID = envelope("BaseGetUsersById", "<user_id>7</user_id>")


def basic(user_pass):
    return "Basic " + base64.b64encode(user_pass.encode()).decode()


class Plain(StoreCase):
    def setUp(self):
        super().setUp()
        self.server = Server(self, "serve", "--db", self.db, "--port", "0")
        self.conn = http_connection(self.server.port)
        self.addCleanup(self.conn.close)

    def test_keep_alive_serves_several_requests_on_one_connection(self):
        for _ in range(3):
            status, body = post(self.conn, "BaseGetUsersById", USERS_BY_ID,
                                headers={"User-Agent": "test/1.0"})
            self.assertEqual(status, 200)
            self.assertIsNone(Answer(body).fault_code)
        transports = [e["transport"] for e in self.log()]
        self.assertEqual({t["connection"] for t in transports}, {transports[0]["connection"]})
        self.assertEqual(transports[0]["page"], "PApiBase")
        self.assertEqual(transports[0]["headers"]["User-Agent"], "test/1.0")
        self.assertEqual(transports[0]["headers"]["action"], "BaseGetUsersById")

    def test_same_answers_as_the_cgi_face(self):
        add = envelope("ScheduleAddEvents", schedule_xml())
        status, body = post(self.conn, "ScheduleAddEvents", add)
        sid = Answer(body).events("ScheduleAddEvents")[0].getAttribute("id")
        by_id = envelope("ScheduleGetEventsById", "<event_id>%s</event_id>" % sid)
        over_http = post(self.conn, "ScheduleGetEventsById", by_id)
        over_cgi = split_cgi(self.cgi_raw(by_id)[0])[1]
        self.assertEqual(over_http, (200, over_cgi))
        self.assertEqual([(e["face"], e["outcome"]) for e in self.log()],
                         [("http", "ok"), ("http", "ok"), ("cgi", "ok")])

    def test_path_page_and_method(self):
        status, _ = post(self.conn, "BaseGetUsersById", USERS_BY_ID, base="/cgi-bin/cbag")
        self.assertEqual(status, 404)
        status, body = post(self.conn, "BaseGetUsersById", USERS_BY_ID, page="PApiSchedule")
        self.assertEqual((status, Answer(body).fault_code), (200, "10003"))
        self.conn.request("GET", "/scripts/cbag/ag.exe?page=PApiBase")
        answer = self.conn.getresponse()
        answer.read()
        self.assertEqual(answer.status, 405)
        self.assertEqual([e["outcome"] for e in self.log()], ["http:404", "fault:10003"])

    def test_injected_status_fault_and_closed_connection(self):
        self.admin("inject", "--action", "BaseGetUsersById", "--kind", "http_status", "--value", "500")
        status, body = post(self.conn, "BaseGetUsersById", USERS_BY_ID)
        self.assertEqual((status, Answer(body).fault_code), (500, "10099"))
        self.admin("inject", "--action", "BaseGetUsersById", "--kind", "close")
        with self.assertRaises((http.client.HTTPException, ConnectionError)):
            post(self.conn, "BaseGetUsersById", USERS_BY_ID)
        self.conn.close()
        status, body = post(self.conn, "BaseGetUsersById", USERS_BY_ID)
        self.assertEqual((status, Answer(body).fault_code), (200, None))


class BasicAuthAndBasePath(StoreCase):
    def test_401_without_the_right_credentials(self):
        server = Server(self, "serve", "--db", self.db, "--basic-auth", "web:door",
                        "--base-path", "/cgi-bin/cbag/")
        conn = http_connection(server.port)
        self.addCleanup(conn.close)
        for header in (None, basic("web:wrong"), "Bearer x"):
            with self.subTest(header):
                conn.request("POST", "/cgi-bin/cbag/ag.exe?page=PApiBase", USERS_BY_ID,
                             {"Authorization": header} if header else {})
                answer = conn.getresponse()
                answer.read()
                self.assertEqual(answer.status, 401)
                self.assertEqual(answer.getheader("WWW-Authenticate"), 'Basic realm="groupware"')
        status, body = post(conn, "BaseGetUsersById", USERS_BY_ID, base="/cgi-bin/cbag",
                            headers={"Authorization": basic("web:door")})
        self.assertEqual((status, Answer(body).fault_code), (200, None))
        entries = self.log()
        self.assertEqual([e["outcome"] for e in entries], ["http:401"] * 3 + ["ok"])
        self.assertEqual(entries[-1]["transport"]["auth_user"], "web")
        self.assertNotIn("Authorization", entries[-1]["transport"]["headers"])


class Tls(StoreCase):
    @classmethod
    def setUpClass(cls):
        cls.certs_dir = tempfile.mkdtemp(prefix="gwemu-certs-")
        cls.ca, cls.cert, cls.key = make_certificates(cls.certs_dir)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.certs_dir, True)

    def setUp(self):
        super().setUp()
        self.server = Server(self, "serve", "--db", self.db, "--tls-cert", self.cert,
                             "--tls-key", self.key)

    def test_client_that_trusts_the_ca_gets_answers(self):
        for host in ("127.0.0.1", "localhost"):
            with self.subTest(host):
                context = ssl.create_default_context(cafile=self.ca)
                conn = http.client.HTTPSConnection(host, self.server.port, context=context, timeout=30)
                self.addCleanup(conn.close)
                status, body = post(conn, "BaseGetUsersById", USERS_BY_ID)
                self.assertEqual((status, Answer(body).fault_code), (200, None))
        self.assertTrue(self.log()[0]["transport"]["tls"])

    def test_client_that_does_not_trust_it_fails_and_the_server_lives_on(self):
        conn = http.client.HTTPSConnection("127.0.0.1", self.server.port, timeout=30,
                                           context=ssl.create_default_context())
        self.addCleanup(conn.close)
        with self.assertRaises(ssl.SSLCertVerificationError):
            post(conn, "BaseGetUsersById", USERS_BY_ID)
        self.test_client_that_trusts_the_ca_gets_answers()

    def test_plain_http_to_the_tls_port_gets_no_answer(self):
        conn = http_connection(self.server.port)
        self.addCleanup(conn.close)
        with self.assertRaises((http.client.HTTPException, ConnectionError)):
            post(conn, "BaseGetUsersById", USERS_BY_ID)


class Proxy(StoreCase):
    def setUp(self):
        super().setUp()
        self.target = Server(self, "serve", "--db", self.db)
        self.proxy = Server(self, "proxy", "--db", self.db, "--proxy-auth", "px:key")
        self.conn = http_connection(self.proxy.port)
        self.addCleanup(self.conn.close)

    def via_proxy(self, target, auth):
        headers = {"Proxy-Authorization": basic(auth)} if auth else {}
        self.conn.request("POST", target, USERS_BY_ID, headers)
        answer = self.conn.getresponse()
        return answer.status, answer.read()

    def test_forwards_absolute_uris_with_the_right_credentials(self):
        url = "http://127.0.0.1:%d/scripts/cbag/ag.exe?page=PApiBase" % self.target.port
        self.assertEqual(self.via_proxy(url, None)[0], 407)
        self.assertEqual(self.via_proxy(url, "px:wrong")[0], 407)
        status, body = self.via_proxy(url, "px:key")
        self.assertEqual((status, Answer(body).fault_code), (200, None))
        self.assertEqual(self.via_proxy("http://192.0.2.1/ag.exe", "px:key")[0], 403)
        entries = self.log()
        proxied = [(e["outcome"], e["login"]) for e in entries if e["face"] == "proxy"]
        self.assertEqual(proxied, [("http:407", ""), ("http:407", ""), ("forwarded:200", "px"),
                                   ("http:403", "px")])
        origin = [e for e in entries if e["face"] == "http"][0]
        self.assertNotIn("Proxy-Authorization", origin["transport"]["headers"])

    def test_connect_tunnels_to_a_tls_server(self):
        certs = tempfile.mkdtemp(prefix="gwemu-certs-")
        self.addCleanup(shutil.rmtree, certs, True)
        ca, cert, key = make_certificates(certs)
        tls = Server(self, "serve", "--db", self.db, "--tls-cert", cert, "--tls-key", key)
        conn = http.client.HTTPSConnection("127.0.0.1", self.proxy.port, timeout=30,
                                           context=ssl.create_default_context(cafile=ca))
        self.addCleanup(conn.close)
        conn.set_tunnel("127.0.0.1", tls.port, {"Proxy-Authorization": basic("px:key")})
        status, body = post(conn, "BaseGetUsersById", USERS_BY_ID)
        self.assertEqual((status, Answer(body).fault_code), (200, None))
        self.assertIn("tunnel", [e["outcome"] for e in self.log() if e["face"] == "proxy"])


if __name__ == "__main__":
    unittest.main()
