"""SOAP 1.2 envelopes: reading requests, writing answers and faults.

Requests are read by local element names, so the namespaces the client declares
do not matter; answers carry the literal prefixes the client looks for.
"""
import re
import xml.etree.ElementTree as ET

from .schedule_xml import child, local

SOAP_NS = "http://www.w3.org/2003/05/soap-envelope"
SERVICES = {  # prefix: (namespace of the answers, CGI page)
    "base": ("http://groupware-emulator.invalid/base/2008", "PApiBase"),
    "schedule": ("http://groupware-emulator.invalid/schedule/2008", "PApiSchedule"),
    "message": ("http://groupware-emulator.invalid/message/2008", "PApiMessage"),
}

# Codes of the emulator's faults. 19108 is the one the client acts on.
AUTH_FAILED = "19108"
MALFORMED = "10001"
UNKNOWN_ACTION = "10002"
WRONG_PAGE = "10003"
BAD_PARAMETER = "10004"
NOT_ALLOWED = "10005"
NOT_FOUND = "10006"
INJECTED = "10099"
DIAGNOSIS = {
    AUTH_FAILED: "ログイン名またはパスワードが正しくありません。",
    MALFORMED: "リクエストを解析できません。",
    UNKNOWN_ACTION: "対応していないアクションです。",
    WRONG_PAGE: "アクションとページが一致しません。",
    BAD_PARAMETER: "パラメータが正しくありません。",
    NOT_ALLOWED: "この操作は許可されていません。",
    NOT_FOUND: "指定された予定が見つかりません。",
    INJECTED: "テストのための障害です。",
}


class Fault(Exception):
    def __init__(self, code, cause=""):
        super().__init__("%s: %s" % (code, cause))
        self.code = code
        self.cause = cause


class Request:
    """What a request envelope says: action, credentials and the parameters element."""

    def __init__(self, action, login, password, parameters):
        self.action = action
        self.login = login
        self.password = password
        self.parameters = parameters


def service_of(action):
    for prefix in SERVICES:
        if action.startswith(prefix.capitalize()):
            return prefix
    return None


def parse_request(body):
    if b"<!DOCTYPE" in body or b"<!ENTITY" in body:
        raise Fault(MALFORMED, "a SOAP envelope carries no document type declaration")
    try:
        root = ET.fromstring(body)
    except ET.ParseError as error:
        raise Fault(MALFORMED, "not XML: %s" % error)
    if local(root.tag) != "Envelope":
        raise Fault(MALFORMED, "no Envelope")
    header, soap_body = child(root, "Header"), child(root, "Body")
    if soap_body is None or len(soap_body) == 0:
        raise Fault(MALFORMED, "no Body element")
    call = soap_body[0]
    action = local(call.tag)
    login = password = ""
    if header is not None:
        security = child(header, "Security")
        token = child(security, "UsernameToken") if security is not None else None
        if token is not None:
            login, password = _text(child(token, "Username")), _text(child(token, "Password"))
        named = child(header, "Action")
        if named is not None and (named.text or "").strip() != action:
            raise Fault(MALFORMED, "Action header %r differs from body element %r"
                        % ((named.text or "").strip(), action))
    parameters = child(call, "parameters")
    if parameters is None:
        raise Fault(MALFORMED, "no parameters element")
    return Request(action, login, password, parameters)


def _text(element):
    return (element.text or "") if element is not None else ""


def action_of(body):
    """Best-effort action name of a body that may not parse, for logging and injection."""
    m = re.search(rb"<(?:\w+:)?Body\b[^>]*>\s*<(?:\w+:)?(\w+)", body)
    return m.group(1).decode("ascii", "replace") if m else ""


def mask_password(text):
    return re.sub(r"(<(?:\w+:)?Password\b[^>]*>).*?(</(?:\w+:)?Password>)",
                  r"\1********\2", text, flags=re.S)


def _envelope(payload):
    attrs = {"xmlns:soap": SOAP_NS}
    for prefix, (namespace, _page) in SERVICES.items():
        attrs["xmlns:" + prefix] = namespace
    root = ET.Element("soap:Envelope", attrs)
    ET.SubElement(root, "soap:Header")
    ET.SubElement(root, "soap:Body").append(payload)
    ET.indent(root)
    return b'<?xml version="1.0" encoding="utf-8"?>\n' + ET.tostring(root, encoding="utf-8") + b"\n"


def answer(action, returns):
    """An answer envelope: <prefix:ActionResponse><returns>... with the given children."""
    payload = ET.Element("%s:%sResponse" % (service_of(action), action))
    holder = ET.SubElement(payload, "returns")
    holder.extend(returns)
    return _envelope(payload)


def fault(code, cause=""):
    payload = ET.Element("soap:Fault")
    ET.SubElement(ET.SubElement(payload, "soap:Code"), "soap:Value").text = (
        "soap:Receiver" if code == INJECTED else "soap:Sender")
    reason = ET.SubElement(payload, "soap:Reason")
    ET.SubElement(reason, "soap:Text", {"xml:lang": "ja"}).text = DIAGNOSIS.get(code, "エラーです。")
    detail = ET.SubElement(payload, "soap:Detail")
    ET.SubElement(detail, "code").text = code
    ET.SubElement(detail, "diagnosis").text = DIAGNOSIS.get(code, "エラーです。")
    ET.SubElement(detail, "cause").text = cause
    return _envelope(payload)
