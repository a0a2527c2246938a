"""Command line: the CGI face, the servers and the admin commands."""
import argparse
import datetime as dt
import json
import os
import signal
import sys
import zipapp

from . import admin, cgi_face, timeforms
from .schedule_xml import SchemaError
from .service import CGI_ONLY_KINDS, INJECTION_KINDS
from .store import DB_ENV, Store, StoreError, db_path_from

HERE = os.path.dirname(os.path.abspath(__file__))


def _out(data):
    sys.stdout.write(json.dumps(data, ensure_ascii=False, indent=2) + "\n")


def _json_arg(args):
    text = args.json if args.json is not None else sys.stdin.read()
    try:
        return json.loads(text)
    except ValueError as error:
        raise StoreError("not JSON: %s" % error)


def _pair(text):
    if text and ":" not in text:
        raise argparse.ArgumentTypeError("expected user:password")
    return text


def _serve_until_stopped(server):
    def stop(_signum, _frame):
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, stop)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


def cmd_init(args):
    Store(db_path_from(args.db), create=True).close()


def cmd_add_user(args):
    Store(db_path_from(args.db)).add_user(args.id, args.login, args.password, args.name)


def cmd_set_password(args):
    Store(db_path_from(args.db)).set_password(args.login, args.password)


def cmd_set(args):
    Store(db_path_from(args.db)).set_setting(args.key, args.value)


def cmd_add_schedule(args):
    _out(admin.add_schedule(Store(db_path_from(args.db)), _json_arg(args)))


def cmd_modify_schedule(args):
    _out(admin.modify_schedule(Store(db_path_from(args.db)), args.id, _json_arg(args)))


def cmd_delete_schedule(args):
    admin.delete_schedule(Store(db_path_from(args.db)), args.id)


def cmd_add_follow(args):
    _out(admin.add_follow(Store(db_path_from(args.db)), args.id, args.user, args.text))


def cmd_dump(args):
    _out(Store(db_path_from(args.db)).dump())


def cmd_log(args):
    store = Store(db_path_from(args.db))
    if args.clear:
        store.clear_log()
    else:
        _out(store.request_log(args.since, args.action))


def cmd_inject(args):
    if args.kind == "kill_caller":
        if args.face not in (None, "cgi"):
            raise StoreError("kill_caller needs the CGI face: only there is the caller the parent")
        value = args.value or "1"
        if not value.isdigit() or int(value) < 1:
            raise StoreError("kill_caller needs --value N with N >= 1")
        args.value, args.times, args.always = value, 1, False
    face = args.face or ("cgi" if args.kind in CGI_ONLY_KINDS else "any")
    remaining = None if args.always else args.times
    ident = Store(db_path_from(args.db)).add_injection(
        args.action, args.kind, args.value, remaining, args.after_action, face, args.match)
    print(ident)


def cmd_clear_injections(args):
    Store(db_path_from(args.db)).clear_injections()


def cmd_seed_demo(args):
    store = Store(db_path_from(args.db), create=True)
    today = dt.date.fromisoformat(args.today) if args.today else timeforms.tokyo_today()
    _out(admin.seed_demo(store, today, args.id, args.login, args.password, args.name))


def cmd_serve(args):
    from .http_face import Server
    db = db_path_from(args.db)
    Store(db).close()   # refuse to start without a store
    tls = None
    if args.tls_cert or args.tls_key:
        if not (args.tls_cert and args.tls_key):
            raise StoreError("--tls-cert and --tls-key go together")
        tls = (args.tls_cert, args.tls_key)
    server = Server(args.port, db, args.base_path, args.basic_auth, tls, args.verbose)
    return _serve_until_stopped(server)


def cmd_proxy(args):
    from .proxy_face import ProxyServer
    db = args.db or os.environ.get(DB_ENV)
    return _serve_until_stopped(ProxyServer(args.port, args.proxy_auth, db, args.verbose))


def cmd_cgi(_args):
    return cgi_face.run(sys.argv[0])


def cmd_make_cgi(args):
    """One self-contained executable file, to be copied to a home folder as ag.exe."""
    zipapp.create_archive(
        os.path.dirname(HERE), args.output, interpreter="/usr/bin/env python3",
        main="gwemu.entry:main",
        filter=lambda p: p.parts[0] == "gwemu" and p.suffix == ".py")
    os.chmod(args.output, 0o755)


def parser():
    top = argparse.ArgumentParser(
        prog="emulator.py",
        description="Groupware emulator: SOAP over HTTP/HTTPS, the CGI program ag.exe, admin commands.")
    sub = top.add_subparsers(dest="command", required=True)

    def command(name, func, help_text, db=True):
        p = sub.add_parser(name, help=help_text, description=help_text)
        if db:
            p.add_argument("--db", help="store file (default: $%s)" % DB_ENV)
        p.set_defaults(func=func)
        return p

    command("init", cmd_init, "create an empty store")
    p = command("add-user", cmd_add_user, "add a groupware user")
    p.add_argument("--id", required=True, help="groupware user id (decimal text)")
    p.add_argument("--login", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--name", required=True, help="display name")
    p = command("set-password", cmd_set_password, "change a user's password")
    p.add_argument("--login", required=True)
    p.add_argument("--password", required=True)
    p = command("set", cmd_set, "change a setting: missing_ids omit|fault, "
                "event_reserve_unit N, datetime_style local|utc|offset")
    p.add_argument("key")
    p.add_argument("value")
    p = command("add-schedule", cmd_add_schedule,
                "add a schedule as another member would (JSON model, see README); prints it")
    p.add_argument("--json", help="the schedule as JSON (default: standard input)")
    p = command("modify-schedule", cmd_modify_schedule,
                "replace top-level fields of a schedule (JSON object); prints it")
    p.add_argument("--id", required=True)
    p.add_argument("--json", help="the fields as JSON (default: standard input)")
    p = command("delete-schedule", cmd_delete_schedule, "delete a schedule")
    p.add_argument("--id", required=True)
    p = command("add-follow", cmd_add_follow, "add a comment to a schedule")
    p.add_argument("--id", required=True)
    p.add_argument("--user", required=True, help="groupware id of the writer")
    p.add_argument("--text", required=True)
    command("dump", cmd_dump, "print the whole state as JSON")
    p = command("log", cmd_log, "print the request log as JSON")
    p.add_argument("--since", type=int, default=0, help="only entries with a higher id")
    p.add_argument("--action", help="only this action")
    p.add_argument("--clear", action="store_true", help="empty the log instead")
    p = command("inject", cmd_inject, "arm a failure for an action; prints its id")
    p.add_argument("--action", required=True, help="action name, or * for every action")
    p.add_argument("--kind", required=True, choices=INJECTION_KINDS)
    p.add_argument("--value", default="",
                   help="HTTP status (http_status), fault code (soap_fault), seconds (delay),"
                        " which matching request kills (kill_caller)")
    p.add_argument("--times", type=int, default=1, help="how many requests it hits (default 1)")
    p.add_argument("--always", action="store_true", help="hit every matching request")
    p.add_argument("--after-action", action="store_true",
                   help="perform the action first, then fail (the answer is lost)")
    p.add_argument("--face", choices=("any", "cgi", "http"),
                   help="only requests of this face (default: cgi for cgi_* kinds, else any)")
    p.add_argument("--match", default="", help="only requests whose body contains this text")
    command("clear-injections", cmd_clear_injections, "disarm every failure")
    p = command("seed-demo", cmd_seed_demo,
                "create (if needed) a store with a demo user and schedules of every kind")
    p.add_argument("--today", help="YYYY-MM-DD (default: today in Tokyo)")
    p.add_argument("--id", default="1")
    p.add_argument("--login", default="demo")
    p.add_argument("--password", default="demo")
    p.add_argument("--name", default="デモ 太郎")
    p = command("serve", cmd_serve, "serve SOAP over HTTP(S) on 127.0.0.1; prints the port first")
    p.add_argument("--port", type=int, default=0, help="0 chooses a free port (default)")
    p.add_argument("--base-path", default="/scripts/cbag", help="default /scripts/cbag")
    p.add_argument("--tls-cert", help="PEM certificate (chain) for HTTPS")
    p.add_argument("--tls-key", help="PEM private key for HTTPS")
    p.add_argument("--basic-auth", type=_pair, help="require HTTP basic authentication user:pass")
    p.add_argument("--verbose", action="store_true", help="access log on standard error")
    p = command("proxy", cmd_proxy, "plain forward proxy to loopback targets; prints the port first")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--proxy-auth", type=_pair, help="require Proxy-Authorization user:pass")
    p.add_argument("--verbose", action="store_true")
    command("cgi", cmd_cgi, "answer one CGI request (what ag.exe does)", db=False)
    p = command("make-cgi", cmd_make_cgi,
                "write a self-contained executable to copy into a home folder as ag.exe", db=False)
    p.add_argument("output")
    return top


def main(argv=None):
    args = parser().parse_args(sys.argv[1:] if argv is None else argv)
    try:
        return args.func(args) or 0
    except (StoreError, SchemaError, ValueError, OSError) as error:
        sys.stderr.write("error: %s\n" % error)
        return 2
