// The answer tree against POCO's DOM, set up as answers were read with it: for each document both
// accept it or both refuse it with the same exception, and every element reads the same.
#include <cctype>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NamedNodeMap.h>
#include <Poco/Exception.h>
#include <Poco/SAX/XMLReader.h>
#include <Poco/XML/XMLException.h>
#include <gtest/gtest.h>

#include "api/XmlPath.hpp"
#include "api/XmlTree.hpp"

using Orvy::API::XmlElement;
using Orvy::API::XmlTree;

namespace {

// Result of one parse. Two refusals agree only when the exception class and display text both
// match, so the tree must throw what the DOM throws, not just refuse.
struct Outcome {
    bool accepted = false;
    std::string exception;  // class and text when refused
};

// External general and parameter entities are switched off before parsing. On any Poco::Exception
// the outcome keeps its class and text, `accepted` stays false and a null document comes back.
// Other exception types are not caught.
Poco::AutoPtr<Poco::XML::Document> parseWithDom(const std::string& text, Outcome& outcome) {
    Poco::XML::DOMParser parser;
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
    try {
        Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(text);
        outcome.accepted = true;
        return document;
    } catch (const Poco::Exception& e) {
        outcome.exception = std::string(e.className()) + ": " + e.displayText();
        return nullptr;
    }
}

// Mirrors parseWithDom step for step, so the two outcomes can be compared field by field.
std::unique_ptr<XmlTree> parseWithTree(const std::string& text, Outcome& outcome) {
    try {
        auto tree = std::make_unique<XmlTree>(text);
        outcome.accepted = true;
        return tree;
    } catch (const Poco::Exception& e) {
        outcome.exception = std::string(e.className()) + ": " + e.displayText();
        return nullptr;
    }
}

// Walks every node depth first, parent before descendants and siblings in document order, but
// records only elements. Index i in this list is matched against the i-th element of the tree's
// own iteration, so the two orders must agree; if they do not, the name check in differenceFromDom
// reports it.
void collectElements(const Poco::XML::Node* parent, std::vector<const Poco::XML::Element*>& out) {
    for (const Poco::XML::Node* n = parent->firstChild(); n; n = n->nextSibling()) {
        if (n->nodeType() == Poco::XML::Node::ELEMENT_NODE) out.push_back(static_cast<const Poco::XML::Element*>(n));
        collectElements(n, out);
    }
}

// Every token written before a "=": all attribute names and namespace declarations of the text,
// with some text besides, which does no harm.
std::set<std::string> namesBeforeEquals(const std::string& text) {
    std::set<std::string> names;
    // For each '=', the name is read backwards. Example: in "<r p:id = '3'>", the spaces before
    // '=' are skipped, then "p:id" is taken up to the preceding space.
    for (std::string::size_type at = text.find('='); at != std::string::npos; at = text.find('=', at + 1)) {
        std::string::size_type end = at;
        while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
        std::string::size_type begin = end;
        // A name stops at white space or at one of < > " ' = /. So "<a='x'" yields "a", not "<a".
        while (begin > 0 && !std::isspace(static_cast<unsigned char>(text[begin - 1])) &&
               std::string("<>\"'=/").find(text[begin - 1]) == std::string::npos)
            --begin;
        // Nothing is added when '=' directly follows a delimiter, as in "'='".
        if (begin < end) names.insert(text.substr(begin, end - begin));
    }
    return names;
}

// Reports the first difference between the two readings of the text; empty when there is none.
std::string differenceFromDom(const std::string& text, bool* accepted = nullptr) {
    Outcome dom;
    Outcome ours;
    // Both parsers read the same text. A refusal gives a null document or tree, which is only
    // dereferenced after the acceptance check below.
    Poco::AutoPtr<Poco::XML::Document> document = parseWithDom(text, dom);
    std::unique_ptr<XmlTree> tree = parseWithTree(text, ours);
    // The caller learns the DOM's verdict even when the two agree, so it can compare against an
    // expected verdict or count acceptances.
    if (accepted) *accepted = dom.accepted;
    // A different verdict, or a different exception on refusal, is the first difference. Two
    // identical refusals count as no difference at all.
    if (dom.accepted != ours.accepted || dom.exception != ours.exception)
        return "DOM: " + (dom.accepted ? "accepted" : dom.exception) +
               " / tree: " + (ours.accepted ? "accepted" : ours.exception);
    if (!dom.accepted) return std::string();

    std::vector<const Poco::XML::Element*> domElements;
    collectElements(document, domElements);
    std::vector<const XmlElement*> treeElements;
    for (const XmlElement& e : *tree) treeElements.push_back(&e);
    // Equal counts are needed before pairing elements by index.
    if (domElements.size() != treeElements.size())
        return "element count " + std::to_string(domElements.size()) + " / " + std::to_string(treeElements.size());

    // The document nodes map to -1, so the children of the document can be looked up like any
    // other element's. at() throws if a child element was never collected.
    std::map<const Poco::XML::Node*, int> domIndex{{document.get(), -1}};
    std::map<const XmlElement*, int> treeIndex{{tree->documentNode(), -1}};
    for (std::size_t i = 0; i < domElements.size(); ++i) {
        domIndex[domElements[i]] = static_cast<int>(i);
        treeIndex[treeElements[i]] = static_cast<int>(i);
    }

    // Probes combine names scanned from the text with the DOM's attribute names, plus "". Every
    // element is asked for every probe, so attributes it lacks are checked too and must read the
    // same (empty) on both sides.
    std::set<std::string> probes = namesBeforeEquals(text);
    for (const Poco::XML::Element* e : domElements) {
        Poco::AutoPtr<Poco::XML::NamedNodeMap> attributes = e->attributes();
        for (unsigned long i = 0; i < attributes->length(); ++i) probes.insert(attributes->item(i)->nodeName());
    }
    probes.insert("");

    // i = -1 stands for the document node. Only its child elements are compared, because the name
    // and text checks need i >= 0 and the attribute loop is skipped by the continue below.
    for (int i = -1; i < static_cast<int>(domElements.size()); ++i) {
        const Poco::XML::Node* d = i < 0 ? static_cast<const Poco::XML::Node*>(document.get()) : domElements[i];
        const XmlElement* t = i < 0 ? tree->documentNode() : treeElements[i];
        const std::string where = "element " + std::to_string(i) + " <" + d->nodeName() + ">: ";
        if (i >= 0 && d->nodeName() != t->nodeName()) return where + "tree name " + t->nodeName();
        if (i >= 0 && d->innerText() != t->innerText()) return where + "inner text [" + t->innerText() + "]";
        // Children become index lists. Since every element has a unique index, equal lists mean
        // the tree's parent-child links and order match the DOM's exactly.
        std::vector<int> domChildren;
        for (const Poco::XML::Node* c = d->firstChild(); c; c = c->nextSibling())
            if (c->nodeType() == Poco::XML::Node::ELEMENT_NODE) domChildren.push_back(domIndex.at(c));
        std::vector<int> treeChildren;
        for (const XmlElement* c = t->firstChildElement(); c; c = c->nextSiblingElement())
            treeChildren.push_back(treeIndex.at(c));
        if (domChildren != treeChildren) return where + "child elements differ";
        if (i < 0) continue;
        // Compared as getAttribute returns it, so qualified names with prefixes are probed as
        // written in the text.
        for (const std::string& name : probes) {
            const std::string expected = static_cast<const Poco::XML::Element*>(d)->getAttribute(name);
            if (t->getAttribute(name) != expected)
                return where + "attribute " + name + " [" + t->getAttribute(name) + "] instead of [" + expected + "]";
        }
    }
    return std::string();
}

// `count` distinct element names below a root; each element also carries an attribute named as
// the element, and with `namespaced` the elements are in a default namespace, so that their
// names and their attributes' names are no longer the same.
std::string manyNames(int count, bool namespaced) {
    // For count 2 without namespace: "<r><n0 n0='n0'/><n1 n1='n1'/></r>". The hand-written cases
    // use it where the DOM switches from accepting to refusing: 508 and 509 without a namespace,
    // 254 and 255 with one.
    std::string text = namespaced ? "<r xmlns='urn:d'>" : "<r>";
    for (int i = 0; i < count; ++i) {
        const std::string name = "n" + std::to_string(i);
        text += "<" + name + " " + name + "='" + name + "'/>";
    }
    return text + "</r>";
}

// One local name in as many namespaces, on elements and on attributes. (Not empty elements: the
// DOM leaks the namespace bindings of an empty element whose names overflow its pool.)
std::string oneNameInManyNamespaces(int count) {
    // For count 1: "<r><p:x xmlns:p='urn:0' p:y='0'></p:x></r>". Each element rebinds the same
    // prefix to a new URI.
    std::string text = "<r>";
    for (int i = 0; i < count; ++i)
        text += "<p:x xmlns:p='urn:" + std::to_string(i) + "' p:y='" + std::to_string(i) + "'></p:x>";
    return text + "</r>";
}

// `count` copies of `piece` back to back; nothing for zero or a negative count.
std::string repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// For ("<?t", " x?>", 2): "<?t0 x?><?t1 x?>". The number makes each piece distinct.
std::string numbered(const char* before, const char* after, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += before + std::to_string(i) + after;
    return text;
}

// Small documents made of the pieces that the hand-written cases try one by one, now and then
// broken on purpose.
class DocumentMaker {
public:
    // All choices come from one seeded generator. The same seed, with the same standard library,
    // makes the same sequence of documents, so a reported failure can be reproduced.
    explicit DocumentMaker(unsigned seed) : random(seed) {}

    // A document is built in a fixed order of optional parts: byte order mark, declaration, prolog
    // misc, the root element and trailing misc. The 2% stray text before the root and the 2% text,
    // second root or entity after it make the document ill-formed on purpose.
    std::string make() {
        std::string out;
        if (chance(3)) out += "\xEF\xBB\xBF";
        if (chance(40))
            out += pick({"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<?xml version='1.0'?>\n",
                         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<?xml version=\"1.0\"?>"});
        if (chance(20)) out += misc();
        if (chance(2)) out += "text before ";
        std::vector<std::string> bound;
        element(out, 0, bound);
        if (chance(20)) out += misc();
        if (chance(2)) out += pick({"text after", "<second/>", "&amp;"});
        return out;
    }

private:
    // True in `percent` out of 100 draws. chance(3) holds about 3 times in 100.
    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; }
    // Inclusive at both ends: upTo(3) gives 0 to 3, so loops driven by it may run zero times.
    int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(random); }
    // Uniform over the listed items. The list must not be empty, since size() - 1 is the upper
    // bound.
    std::string pick(std::initializer_list<const char*> items) {
        return *(items.begin() + std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random));
    }

    std::string misc() { return pick({"<!-- prolog -->", "<?keep this?>", "\n", "  \r\n", "<!---->"}); }

    // In 3% of draws the prefix is "nowhere" or "xml". "nowhere" is never declared here, while
    // "xml" is bound without a declaration. Otherwise there is no prefix half the time, or
    // whenever nothing is bound.
    std::string prefixFor(const std::vector<std::string>& bound) {
        if (chance(3)) return pick({"nowhere", "xml"});
        if (bound.empty() || chance(50)) return std::string();
        return bound[std::uniform_int_distribution<std::size_t>(0, bound.size() - 1)(random)];
    }

    std::string qualified(const std::string& prefix, const std::string& local) {
        return prefix.empty() ? local : prefix + ":" + local;
    }

    // Up to three pieces, each invalid 2% of the time (an undefined entity, a bare '<' or '&').
    // The 10% extra quote is always the other kind than `quote`, so it never ends the value early.
    std::string value(char quote) {
        std::string out;
        for (int n = upTo(3); n > 0; --n) {
            if (chance(2)) {
                out += pick({"&nope;", "<", "&"});
            } else {
                out += pick({"plain", "", " spaced  out ", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#x3042;",
                             "&#12354;", "\t", "\n", "\r\n", "&#9;", "&#10;", "&#13;", "\xE4\xBA\x88\xE5\xAE\x9A",
                             "2014-03-01T09:00:00Z"});
            }
            if (chance(10)) out += quote == '"' ? '\'' : '"';
        }
        return out;
    }

    // A declared prefix is pushed onto `bound` even when its URI is empty, which the DOM refuses,
    // as in the "prefix undeclared" case. Duplicates arise by chance among random names, and
    // deliberately in 3% of elements by repeating the first name.
    void attributes(std::string& out, std::vector<std::string>& bound) {
        std::vector<std::string> written;
        if (chance(25)) {
            const std::string prefix = pick({"soap", "p", "s", "\xE6\x97\xA5"});
            out +=
                " xmlns:" + prefix + "='" +
                (chance(3) ? "" : pick({"urn:a", "urn:b", "http://www.w3.org/2003/05/soap-envelope", "urn:&amp;x"})) +
                "'";
            bound.push_back(prefix);
        }
        if (chance(10)) out += std::string(" xmlns='") + pick({"urn:d", "", "urn:a"}) + "'";
        for (int n = upTo(3); n > 0; --n) {
            const std::string name =
                qualified(prefixFor(bound), pick({"id", "name", "version", "mustUnderstand", "\xE5\xB1\x9E", "lang"}));
            const char quote = chance(50) ? '"' : '\'';
            out += " " + name + (chance(20) ? " = " : "=") + quote + value(quote) + quote;
            written.push_back(name);
        }
        // Repeats the first attribute, which makes the element ill-formed unless the DOM refuses
        // the document for another reason first.
        if (!written.empty() && chance(3)) out += " " + written.front() + "='again'";
    }

    // upTo(9) spreads over ten cases: 0 and 1 nest an element (fewer than four levels deep), 2
    // adds text, 3 CDATA, 4 a comment, 5 a processing instruction and 6 white space. 7 to 9 add an
    // invalid piece only 8% of the time.
    void content(std::string& out, int depth, std::vector<std::string>& bound) {
        for (int n = upTo(5); n > 0; --n) {
            switch (upTo(9)) {
                case 0:
                case 1:
                    if (depth < 4) {
                        // The child gets a copy of the bound prefixes, so its declarations stay
                        // out of scope for its siblings, as XML namespace scope requires.
                        std::vector<std::string> inner = bound;
                        element(out, depth + 1, inner);
                        break;
                    }
                    // At the depth limit the nesting cases produce text instead.
                    [[fallthrough]];
                case 2:
                    out += pick({"hello", " ", "\n  ", "\r\n", "\t", "&amp;", "&#65;", "&#x1F600;", "&lt;tag&gt;",
                                 "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "]]", ">", "a\rb"});
                    break;
                case 3:
                    out += pick({"<![CDATA[", "<![CDATA[<b>&amp;</b>", "<![CDATA[]]", "<![CDATA[ \n "}) + "]]>";
                    break;
                case 4: out += pick({"<!-- c -->", "<!---->", "<!-- <b>x</b> & -->"}); break;
                case 5: out += pick({"<?pi data?>", "<?t?>", "<?xml-stylesheet href='x'?>"}); break;
                case 6: out += pick({"   ", "\n"}); break;
                default:
                    if (chance(8))
                        out += pick({"]]>", "&", "\xFF", "\x01", "&undefined;", "<!-- a -- b -->", "<?xml x?>"});
                    break;
            }
        }
    }

    // attributes() runs before the name is chosen, so the element's own prefix can come from the
    // declarations it carries itself.
    void element(std::string& out, int depth, std::vector<std::string>& bound) {
        std::string attributeText;
        attributes(attributeText, bound);
        const std::string name =
            qualified(prefixFor(bound),
                      pick({"Envelope", "Body", "item", "schedule_event", "a", "\xE5\x90\x8D", "x-y", "_z", "w.v"}));
        out += "<" + name + attributeText;
        if (chance(25)) {
            out += chance(50) ? "/>" : " />";
            return;
        }
        out += ">";
        content(out, depth, bound);
        // 2% of elements close with a mismatched "other" tag; " >" is legal white space in an end
        // tag.
        out += "</" + (chance(2) ? std::string("other") : name) + (chance(10) ? " >" : ">");
    }

    // Shared by every helper, so the order of calls determines the documents.
    std::mt19937 random;
};

}  // namespace

TEST(XmlTree, ReadsHandWrittenDocumentsAsTheDomDoes) {
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        {"soap envelope",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:schedule=\"urn:s\">"
         "<soap:Header><vendor>Cybozu</vendor></soap:Header><soap:Body><schedule:ScheduleGetEventsResponse>"
         "<returns><schedule_event id=\"1\" plan=\"\xE4\xBC\x9A\xE8\xAD\xB0\"><when><datetime start=\"2014\"/>"
         "</when></schedule_event></returns></schedule:ScheduleGetEventsResponse></soap:Body></soap:Envelope>",
         true},
        {"default namespace", "<r xmlns='urn:d'><a/><b xmlns=''><c/></b></r>", true},
        {"prefixed attributes", "<r xmlns:p='urn:p' p:id='1' id='2'><p:a p:id='3'/></r>", true},
        {"namespace declarations are not attributes", "<r xmlns='urn:d' xmlns:p='urn:p' a='1'/>", true},
        {"xml prefix is always bound", "<r xml:lang='ja' xml:space='preserve'/>", true},
        {"same prefix, other namespace inside", "<p:r xmlns:p='urn:1'><p:r xmlns:p='urn:2' p:a='x'/></p:r>", true},
        {"entities and character references",
         "<r a='&lt;&gt;&amp;&quot;&apos;&#65;&#x3042;'>&lt;&#x1F600;&#10;&amp;</r>", true},
        {"cdata", "<r>a<![CDATA[<b>&amp;</b>]]>c<![CDATA[]]></r>", true},
        {"comments and processing instructions inside text", "<r>a<!-- b -->c<?pi d?>e<x>f<!--g--></x>h</r>", true},
        {"whitespace only", "<r>\n  <a> </a>\t<b>\r\n</b>\r</r>", true},
        {"line ends", "<r a='1\r\n2\r3\n4'>x\r\ny\rz</r>", true},
        {"attribute whitespace", "<r a=' \t1\n 2 ' b='&#9;&#10;&#13;'/>", true},
        {"utf-8 japanese",
         "<\xE4\xBA\x88\xE5\xAE\x9A \xE5\x90\x8D='\xE4\xBC\x9A\xE8\xAD\xB0'>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
         "</\xE4\xBA\x88\xE5\xAE\x9A>",
         true},
        {"byte order mark", "\xEF\xBB\xBF<r>x</r>", true},
        {"latin-1 declared", "<?xml version='1.0' encoding='ISO-8859-1'?><r a='\xE9'>\xE9</r>", true},
        {"empty elements", "<r><a/><b></b><c /></r>", true},
        {"quotes in attributes", "<r a=\"it's &quot;x&quot;\" b='say \"y\" &apos;z&apos;'/>", true},
        {"misc around the root", "<!-- a --><?p q?>\n<r/>\n<!-- b --><?p r?>  ", true},
        {"names with dots and dashes", "<a.b-c _d='1' e.f-g='2'><_x/></a.b-c>", true},
        {"namespace made of character references", "<r xmlns:p='a&#32;&#x3042;'><p:c p:d='1'/></r>", true},
        {"namespace holding a tab", "<r xmlns:p='a&#9;b'><p:c p:d='1'/></r>", false},
        {"deep", repeated("<a>t", 200) + repeated("</a>", 200), true},
        {"names up to the DOM's name pool", manyNames(508, false), true},
        {"names past the DOM's name pool", manyNames(509, false), false},
        {"namespaced names up to the name pool", manyNames(254, true), true},
        {"namespaced names past the name pool", manyNames(255, true), false},
        {"one name in namespaces up to the name pool", oneNameInManyNamespaces(254), true},
        {"one name in namespaces past the name pool", oneNameInManyNamespaces(255), false},
        {"processing instructions are no names", "<r>" + numbered("<?t", " x?>", 600) + "</r>", true},
        {"prefixes are no names", "<r>" + numbered("<a xmlns:p", "='urn:x'/>", 600) + "</r>", true},
        {"empty", "", false},
        {"only a declaration", "<?xml version='1.0'?>", false},
        {"unbound element prefix", "<soap:Envelope><soap:Body/></soap:Envelope>", false},
        {"unbound attribute prefix", "<r p:a='1'/>", false},
        {"prefix undeclared", "<r xmlns:p=''/>", false},
        {"two colons", "<a:b:c xmlns:a='urn:a'/>", false},
        {"mismatched tags", "<a><b></a></b>", false},
        {"unclosed", "<a><b></b>", false},
        {"duplicate attribute", "<r a='1' a='2'/>", false},
        {"duplicate attribute by namespace", "<r xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>", false},
        {"text after the root", "<r/>text", false},
        {"two roots", "<a/><b/>", false},
        {"undefined entity", "<r>&nbsp;</r>", false},
        {"bare ampersand", "<r>a & b</r>", false},
        {"less-than in an attribute", "<r a='<'/>", false},
        {"cdata end in text", "<r>]]></r>", false},
        {"double hyphen in a comment", "<r><!-- a -- b --></r>", false},
        {"reserved processing instruction", "<r><?xml x?></r>", false},
        {"invalid utf-8", "<r>\xFF</r>", false},
        {"control character", "<r>\x01</r>", false},
        {"character reference to nothing", "<r>&#0;</r>", false},
        {"nul byte", std::string("<r>\0</r>", 8), false},
        {"unknown encoding", "<?xml version='1.0' encoding='Shift_JIS'?><r/>", false},
    };
    // Every case must show no difference, and the DOM's verdict must be the one written in the
    // case.
    for (const auto& c : cases) {
        bool accepted = false;
        EXPECT_EQ("", differenceFromDom(c.text, &accepted)) << c.name;
        EXPECT_EQ(c.accepted, accepted) << c.name;
    }
}

// Where the tree parts from the DOM on purpose: an answer never needs a document type, and its
// entities would expand into what is read and logged. The parser reports it whatever the
// encoding, so a document in UTF-16 cannot slip past as it could past a scan of the bytes.
TEST(XmlTree, RefusesEveryDocumentType) {
    // A byte order mark, then each byte followed or preceded by a zero byte. This is correct only
    // for ASCII input: 'r' becomes "r\0" little endian.
    auto utf16 = [](const std::string& ascii, bool littleEndian) {
        std::string text = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
        for (const char c : ascii) text += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
        return text;
    };
    // Entity f expands to three copies of e, so any expansion would show up as "lollollol".
    const std::string entities = "<!DOCTYPE r [<!ENTITY e 'lol'><!ENTITY f '&e;&e;&e;'>]><r>&f;</r>";
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"internal entity with markup", "<!DOCTYPE r [<!ENTITY e '<b a=\"1\">t</b>'>]><r>x&e;y</r>"},
        {"attribute default from the document type", "<!DOCTYPE r [<!ATTLIST r a CDATA 'def'>]><r/>"},
        {"empty internal subset", "<?xml version='1.0'?><!DOCTYPE r []><r/>"},
        {"external identifier only", "<!DOCTYPE r SYSTEM 'r.dtd'><r/>"},
        {"utf-16 little endian", utf16(entities, true)},
        {"utf-16 big endian", utf16(entities, false)},
        {"utf-16 declared", utf16("<?xml version='1.0' encoding='UTF-16'?>" + entities, true)},
        {"utf-8 with a byte order mark", "\xEF\xBB\xBF" + entities},
    };
    // Only an XMLException carrying exactly this message passes. Acceptance is reported
    // explicitly, and any other exception escapes the try and fails the test.
    for (const auto& c : cases) {
        try {
            XmlTree tree(c.text);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const Poco::XML::XMLException& e) {
            EXPECT_EQ("a document type declaration is not accepted in an answer", e.message()) << c.name;
        }
    }
    // The same documents without their document type are read in every encoding.
    const std::string plain = "<r>x</r>";
    // Without the document type, the same encodings are read. So the refusals above come from the
    // declaration, not from UTF-16 or the byte order mark.
    for (const std::string& text : {utf16(plain, true), utf16(plain, false), "\xEF\xBB\xBF" + plain}) {
        const XmlTree tree(text);
        EXPECT_EQ("x", tree.documentElement()->innerText());
    }
}

TEST(XmlTree, ReadsGeneratedDocumentsAsTheDomDoes) {
    // The fixed seed keeps the 4000 documents the same from run to run.
    DocumentMaker maker(20140301);
    int accepted = 0;
    const int total = 4000;
    int failures = 0;
    // Stops after five differences so that one broken rule does not flood the output.
    for (int i = 0; i < total && failures < 5; ++i) {
        const std::string text = maker.make();
        bool ok = false;
        const std::string difference = differenceFromDom(text, &ok);
        if (!difference.empty()) {
            ADD_FAILURE() << difference << "\nin: " << text;
            ++failures;
        }
        accepted += ok;
    }
    // Both kinds must be well represented for the comparison to mean something.
    EXPECT_GT(accepted, total / 3);
    EXPECT_LT(accepted, total * 9 / 10);
}

TEST(XmlTree, PathsFollowFirstChildrenByQualifiedName) {
    // A path step picks the first child with exactly that qualified name. "s:E/s:B/z" is not found
    // because z lies only under the second s:B. "s:E/B" finds the unprefixed B with empty text.
    // "E" fails because the root's name is "s:E". An empty step, as in "x/" or "//", finds
    // nothing.
    const XmlTree tree("<s:E xmlns:s='urn:s'><s:B><x>1</x><y/><x>2</x><s:y/></s:B><s:B><z/></s:B><B/></s:E>");
    struct Case {
        const char* path;
        const char* innerText;  // null: not found
    } cases[] = {
        {"s:E", "12"}, {"s:E/s:B", "12"}, {"s:E/s:B/x", "1"},      {"s:E/s:B/z", nullptr},
        {"s:E/B", ""}, {"E", nullptr},    {"s:E/s:B/x/", nullptr}, {"s:E//x", nullptr},
    };
    for (const auto& c : cases) {
        const XmlElement* found = Orvy::API::findElement(tree.documentNode(), c.path);
        if (!c.innerText) {
            EXPECT_EQ(nullptr, found) << c.path;
        } else {
            ASSERT_NE(nullptr, found) << c.path;
            EXPECT_EQ(c.innerText, found->innerText()) << c.path;
        }
    }
    // A null start yields null rather than a search.
    EXPECT_EQ(nullptr, Orvy::API::findElement(nullptr, "s:E"));

    const XmlElement* body = Orvy::API::findElement(tree.documentNode(), "s:E/s:B");
    // Each element is printed as name(text) followed by a space, which makes order and membership
    // visible in one string.
    auto names = [](const std::vector<const XmlElement*>& elements) {
        std::string text;
        for (const XmlElement* e : elements) text += e->nodeName() + "(" + e->innerText() + ") ";
        return text;
    };
    EXPECT_EQ("x(1) y() x(2) s:y() ", names(Orvy::API::childElements(body)));
    // A name filter keeps only children with exactly that qualified name, in document order. "x"
    // and "s:y" select different sets than "y" would.
    EXPECT_EQ("x(1) x(2) ", names(Orvy::API::childElements(body, "x")));
    EXPECT_EQ("s:y() ", names(Orvy::API::childElements(body, "s:y")));
    // A null parent gives an empty list.
    EXPECT_EQ("", names(Orvy::API::childElements(nullptr)));
}
