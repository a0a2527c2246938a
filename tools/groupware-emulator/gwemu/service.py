"""One request through the emulator, whichever face it came in by."""
import time
import traceback

from . import actions, soap
from .schedule_xml import local
from .store import Store, StoreError

INJECTION_KINDS = ("http_status", "soap_fault", "malformed", "delay", "close",
                   "cgi_no_blank_line", "cgi_stderr_only", "kill_caller")
# Kinds only the CGI face can carry out.
CGI_ONLY_KINDS = ("cgi_no_blank_line", "cgi_stderr_only", "kill_caller")
MALFORMED_BODY = b'<?xml version="1.0" encoding="utf-8"?>\n<soap:Envelope><soap:Body><returns'


class Outcome:
    """What a face sends back. `shape` tells the face how to break the answer, if at all."""

    def __init__(self, body, status=200, shape=None):
        self.body = body
        self.status = status
        self.shape = shape       # None, "close", "cgi_no_blank_line", "cgi_stderr_only" or "kill_caller"


def to_json(element):
    """A parameters element as plain data for the request log."""
    data = dict(element.attrib)
    text = (element.text or "").strip()
    if not len(element) and not data:
        return text
    if text:
        data["#text"] = text
    for sub in element:
        data.setdefault(local(sub.tag), []).append(to_json(sub))
    return data


def _injected(injection):
    kind, value = injection["kind"], injection["value"]
    if kind == "http_status":
        return Outcome(soap.fault(soap.INJECTED, "injected status"), int(value or 500))
    if kind == "soap_fault":
        return Outcome(soap.fault(value or soap.INJECTED, "injected fault"))
    if kind == "malformed":
        return Outcome(MALFORMED_BODY)
    if kind in ("close", "cgi_no_blank_line", "cgi_stderr_only", "kill_caller"):
        return Outcome(soap.fault(soap.INJECTED, "injected " + kind), shape=kind)
    return None


def handle(store_path, body, face, transport, page=None):
    """Answers one request body and logs it; never raises."""
    try:
        store = Store(store_path)
    except StoreError as error:
        return Outcome(str(error).encode("utf-8"), 500)
    try:
        return _handle(store, body, face, transport, page)
    except Exception:
        # A fault of the emulator itself (or a broken store) must show, not look like silence.
        return Outcome(traceback.format_exc().encode("utf-8"), 500)
    finally:
        store.close()


def log_refused(store_path, face, transport, outcome, body=b""):
    """Logs a request that the transport turned away before it reached an action."""
    try:
        store = Store(store_path)
    except StoreError:
        return
    try:
        store.log_request({"face": face, "action": soap.action_of(body), "transport": transport,
                           "outcome": outcome,
                           "body": soap.mask_password(body.decode("utf-8", "replace"))})
    finally:
        store.close()


def _handle(store, body, face, transport, page):
    entry = {"face": face, "action": soap.action_of(body), "transport": dict(transport),
             "body": soap.mask_password(body.decode("utf-8", "replace"))}
    if page is not None:
        entry["transport"]["page"] = page
    injection = store.take_injection(entry["action"], face, entry["body"])
    if injection and injection["kind"] == "delay":
        time.sleep(float(injection["value"] or 1))
        injection = None
    failure = _injected(injection) if injection else None
    if failure and not injection["after_action"]:
        entry["outcome"] = "injected:" + injection["kind"]
        store.log_request(entry)
        return failure

    outcome = _answer(store, body, page, entry)
    if failure:
        entry["outcome"] += ",injected:" + injection["kind"]
        outcome = failure
    store.log_request(entry)
    return outcome


def _answer(store, body, page, entry):
    try:
        request = soap.parse_request(body)
        entry["action"] = request.action
        entry["login"] = request.login
        entry["params"] = to_json(request.parameters)
        service = soap.service_of(request.action)
        if service is None:
            raise soap.Fault(soap.UNKNOWN_ACTION, request.action)
        if page is not None and page != soap.SERVICES[service][1]:
            raise soap.Fault(soap.WRONG_PAGE, "page %r does not serve %s" % (page, request.action))
        user = store.user_by_login(request.login)
        if user is None or user["password"] != request.password:
            raise soap.Fault(soap.AUTH_FAILED, "login %r refused" % request.login)
        returns = actions.perform(store, user, request.action, request.parameters)
        entry["outcome"] = "ok"
        return Outcome(soap.answer(request.action, returns))
    except soap.Fault as fault:
        entry["outcome"] = "fault:" + fault.code
        entry["cause"] = fault.cause
        return Outcome(soap.fault(fault.code, fault.cause))
