#include "ThunarActions.h"

#include <algorithm>

#include "platform/Text.h"

namespace varnok::integration {

namespace {

std::string EscapeXmlText(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            default: escaped += c; break;
        }
    }
    return escaped;
}

// Appends the UTF-8 form of a character reference's code point. XML has no character 0; the
// range is checked before the value is narrowed, and AppendUtf8 refuses the surrogates.
bool AppendCodePoint(unsigned long cp, std::string& out) {
    if (cp == 0 || cp > 0x10FFFF) return false;
    return AppendUtf8(static_cast<char32_t>(cp), out);
}

// A forward-only reader of the document that reports the line of its position on failure.
class Reader {
public:
    explicit Reader(std::string_view doc) : doc_(doc) {}

    bool AtEnd() const { return pos_ >= doc_.size(); }
    size_t Pos() const { return pos_; }
    bool LooksAt(std::string_view s) const { return doc_.substr(pos_, s.size()) == s; }
    char Peek() const { return pos_ < doc_.size() ? doc_[pos_] : '\0'; }
    void Skip(size_t n) { pos_ = std::min(doc_.size(), pos_ + n); }
    std::string_view Slice(size_t begin, size_t end) const {
        return doc_.substr(begin, end - begin);
    }

    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
            ++pos_;
        }
    }

    // Moves past the next `terminator`; fails when there is none.
    bool SkipPast(std::string_view terminator, std::string& error, const char* what) {
        const size_t at = doc_.find(terminator, pos_);
        if (at == std::string_view::npos) return Fail(error, std::string("unterminated ") + what);
        pos_ = at + terminator.size();
        return true;
    }

    std::string_view Name() {
        const size_t start = pos_;
        while (!AtEnd()) {
            const char c = Peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/' ||
                c == '=') {
                break;
            }
            ++pos_;
        }
        return doc_.substr(start, pos_ - start);
    }

    // After an element's name: skips the attributes up to '>' or "/>", quoted values included.
    bool SkipAttributes(bool& selfClosing, std::string& error) {
        while (!AtEnd()) {
            const char c = Peek();
            if (c == '"' || c == '\'') {
                const size_t close = doc_.find(c, pos_ + 1);
                if (close == std::string_view::npos)
                    return Fail(error, "unterminated attribute value");
                pos_ = close + 1;
            } else if (c == '/' && LooksAt("/>")) {
                pos_ += 2;
                selfClosing = true;
                return true;
            } else if (c == '>') {
                ++pos_;
                selfClosing = false;
                return true;
            } else if (c == '<') {
                return Fail(error, "'<' inside a tag");
            } else {
                ++pos_;
            }
        }
        return Fail(error, "unterminated tag");
    }

    // A document type declaration, internal subset included; the reader stands on "<!DOCTYPE".
    bool SkipDoctype(std::string& error) {
        int bracketDepth = 0;
        pos_ += 9;
        while (!AtEnd()) {
            if (LooksAt("<!--")) {
                if (!SkipPast("-->", error, "comment")) return false;
                continue;
            }
            const char c = Peek();
            if (c == '"' || c == '\'') {
                const size_t close = doc_.find(c, pos_ + 1);
                if (close == std::string_view::npos) return Fail(error, "unterminated literal");
                pos_ = close + 1;
                continue;
            }
            ++pos_;
            if (c == '[') ++bracketDepth;
            if (c == ']') --bracketDepth;
            if (c == '>' && bracketDepth == 0) return true;
        }
        return Fail(error, "unterminated document type declaration");
    }

    bool Fail(std::string& error, const std::string& message) const {
        const size_t line =
            1 + std::count(doc_.begin(), doc_.begin() + std::min(pos_, doc_.size()), '\n');
        error = "line " + std::to_string(line) + ": " + message;
        return false;
    }

private:
    std::string_view doc_;
    size_t pos_ = 0;
};

// Replaces the five predefined entities and character references; fails on any other entity.
bool DecodeText(std::string_view raw, std::string& out) {
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos) return false;
        const std::string_view entity = raw.substr(i + 1, semi - i - 1);
        if (entity == "amp")
            out += '&';
        else if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x';
            const std::string digits(entity.substr(hex ? 2 : 1));
            if (digits.empty()) return false;
            size_t used = 0;
            unsigned long cp = 0;
            try {
                cp = std::stoul(digits, &used, hex ? 16 : 10);
            } catch (...) {
                return false;
            }
            if (used != digits.size() || !AppendCodePoint(cp, out)) return false;
        } else {
            return false;
        }
        i = semi;
    }
    return true;
}

// Skips what may stand outside the root element: white space, comments, processing
// instructions and (before the root) the document type declaration.
bool SkipMisc(Reader& r, bool doctypeAllowed, std::string& error) {
    while (true) {
        r.SkipSpace();
        if (r.LooksAt("<?")) {
            if (!r.SkipPast("?>", error, "processing instruction")) return false;
        } else if (r.LooksAt("<!--")) {
            if (!r.SkipPast("-->", error, "comment")) return false;
        } else if (doctypeAllowed && r.LooksAt("<!DOCTYPE")) {
            if (!r.SkipDoctype(error)) return false;
        } else {
            return true;
        }
    }
}

// One piece of the content inside the root element.
struct Content {
    enum class Kind { Text, StartTag, EndTag };
    Kind kind = Kind::Text;
    size_t begin = 0;           // where it starts: a tag's '<'
    std::string_view name;      // a tag's element name
    bool emptyElement = false;  // a start tag written <name/>
    std::string_view text;      // character data as written
    bool cdata = false;         // the text is a CDATA section's, whose '&' starts no entity
};

// Reads the next piece of content inside the root, passing over comments and processing
// instructions. The document must not end before the root does.
bool ReadContent(Reader& r, Content& item, std::string& error) {
    while (true) {
        if (r.AtEnd()) return r.Fail(error, "the document ends inside <actions>");
        if (r.LooksAt("<!--")) {
            if (!r.SkipPast("-->", error, "comment")) return false;
        } else if (r.LooksAt("<?")) {
            if (!r.SkipPast("?>", error, "processing instruction")) return false;
        } else {
            break;
        }
    }
    item = Content();
    item.begin = r.Pos();
    if (r.LooksAt("<![CDATA[")) {
        if (!r.SkipPast("]]>", error, "CDATA section")) return false;
        item.text = r.Slice(item.begin + 9, r.Pos() - 3);
        item.cdata = true;
    } else if (r.LooksAt("</")) {
        item.kind = Content::Kind::EndTag;
        r.Skip(2);
        item.name = r.Name();
        r.SkipSpace();
        if (r.Peek() != '>') return r.Fail(error, "malformed end tag");
        r.Skip(1);
    } else if (r.Peek() == '<') {
        item.kind = Content::Kind::StartTag;
        r.Skip(1);
        item.name = r.Name();
        if (item.name.empty()) return r.Fail(error, "malformed tag");
        if (!r.SkipAttributes(item.emptyElement, error)) return false;
    } else {
        while (!r.AtEnd() && r.Peek() != '<') r.Skip(1);
        item.text = r.Slice(item.begin, r.Pos());
    }
    return true;
}

// Checks that an end tag closes `open`, the innermost element still open.
bool CheckEndTag(const Reader& r, const Content& endTag, std::string_view open,
                 std::string& error) {
    if (endTag.name == open) return true;
    return r.Fail(error, "</" + std::string(endTag.name) + "> closes <" + std::string(open) + ">");
}

// Appends text as written, for DecodeText; a CDATA section's ampersands are escaped so that
// decoding leaves them as they are.
void AppendRawText(const Content& item, std::string& raw) {
    if (!item.cdata) {
        raw += item.text;
        return;
    }
    for (const char c : item.text) {
        if (c == '&')
            raw += "&amp;";
        else
            raw += c;
    }
}

// The rest of an element whose start tag was just read, up to and including its end tag. The
// text in it, at every depth, is appended to `raw` when one is given.
bool ReadElementBody(Reader& r, std::string_view name, std::string* raw, std::string& error) {
    // The open elements, innermost last; a loop rather than recursion, for any depth.
    std::vector<std::string_view> open = {name};
    while (!open.empty()) {
        Content item;
        if (!ReadContent(r, item, error)) return false;
        switch (item.kind) {
            case Content::Kind::Text:
                if (raw != nullptr) AppendRawText(item, *raw);
                break;
            case Content::Kind::StartTag:
                if (!item.emptyElement) open.push_back(item.name);
                break;
            case Content::Kind::EndTag:
                if (!CheckEndTag(r, item, open.back(), error)) return false;
                open.pop_back();
                break;
        }
    }
    return true;
}

// An action's <unique-id>, whose start tag was just read: its text, entities replaced, is
// added to the action's id.
bool ReadUniqueId(Reader& r, ThunarLayout::Action& action, std::string& error) {
    std::string raw;
    if (!ReadElementBody(r, "unique-id", &raw, error)) return false;
    if (!DecodeText(raw, action.uniqueId)) return r.Fail(error, "unknown entity");
    return true;
}

// The children of an <action> up to its end tag. Only <unique-id> is read; the other fields
// are passed over.
bool ReadActionFields(Reader& r, ThunarLayout::Action& action, std::string& error) {
    while (true) {
        Content item;
        if (!ReadContent(r, item, error)) return false;
        if (item.kind == Content::Kind::EndTag) return CheckEndTag(r, item, "action", error);
        if (item.kind != Content::Kind::StartTag || item.emptyElement) continue;
        const bool read = item.name == "unique-id" ? ReadUniqueId(r, action, error)
                                                   : ReadElementBody(r, item.name, nullptr, error);
        if (!read) return false;
    }
}

// An <action> child of the root, whose start tag was just read: its span and its unique id.
bool ReadAction(Reader& r, const Content& startTag, ThunarLayout& layout, std::string& error) {
    ThunarLayout::Action action;
    action.begin = startTag.begin;
    if (!startTag.emptyElement && !ReadActionFields(r, action, error)) return false;
    action.end = r.Pos();
    layout.actions.push_back(std::move(action));
    return true;
}

// The root's children up to and including </actions>. Elements other than <action> are
// passed over.
bool ReadActions(Reader& r, ThunarLayout& layout, std::string& error) {
    while (true) {
        Content item;
        if (!ReadContent(r, item, error)) return false;
        if (item.kind == Content::Kind::EndTag) {
            if (!CheckEndTag(r, item, "actions", error)) return false;
            layout.rootCloseBegin = item.begin;
            return true;
        }
        if (item.kind != Content::Kind::StartTag) continue;
        if (item.name == "action") {
            if (!ReadAction(r, item, layout, error)) return false;
        } else if (!item.emptyElement && !ReadElementBody(r, item.name, nullptr, error)) {
            return false;
        }
    }
}

// The root element, <actions/> or <actions> with its children.
bool ReadRoot(Reader& r, ThunarLayout& layout, std::string& error) {
    if (r.Peek() != '<') return r.Fail(error, "no root element");
    const size_t rootBegin = r.Pos();
    r.Skip(1);
    if (r.Name() != "actions") return r.Fail(error, "the root element is not <actions>");
    bool selfClosing = false;
    if (!r.SkipAttributes(selfClosing, error)) return false;
    if (!selfClosing) return ReadActions(r, layout, error);
    layout.rootIsEmptyElement = true;
    layout.emptyRootBegin = rootBegin;
    layout.emptyRootEnd = r.Pos();
    return true;
}

bool IsLineSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string RenderThunarAction(const ThunarAction& action) {
    std::string xml = "<action>\n";
    xml += "\t<icon>" + EscapeXmlText(action.icon) + "</icon>\n";
    xml += "\t<name>" + EscapeXmlText(action.name) + "</name>\n";
    xml += "\t<unique-id>" + EscapeXmlText(action.uniqueId) + "</unique-id>\n";
    xml += "\t<command>" + EscapeXmlText(action.command) + "</command>\n";
    xml += "\t<description>" + EscapeXmlText(action.description) + "</description>\n";
    xml += "\t<patterns>" + EscapeXmlText(action.patterns) + "</patterns>\n";
    xml +=
        "\t<audio-files/>\n\t<image-files/>\n\t<other-files/>\n\t<text-files/>\n\t<video-files/>\n";
    xml += "</action>\n";
    return xml;
}

std::string EmptyThunarDocument() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";
}

bool ParseThunarLayout(std::string_view document, ThunarLayout& layout, std::string& error) {
    layout = ThunarLayout();
    Reader r(document);
    if (r.LooksAt("\xEF\xBB\xBF")) r.Skip(3);  // a byte-order mark
    if (!SkipMisc(r, true, error)) return false;
    if (!ReadRoot(r, layout, error)) return false;
    if (!SkipMisc(r, false, error)) return false;
    if (!r.AtEnd()) return r.Fail(error, "content after the root element");
    return true;
}

bool EditThunarDocument(std::string_view document, const std::vector<std::string>& removeIds,
                        std::string_view additions, std::string& edited, std::string& error) {
    ThunarLayout layout;
    if (!ParseThunarLayout(document, layout, error)) return false;

    // Spans to cut, in document order: each removed action, with its whole line when it stands
    // alone on it.
    std::vector<std::pair<size_t, size_t>> cuts;
    for (const ThunarLayout::Action& action : layout.actions) {
        if (std::find(removeIds.begin(), removeIds.end(), action.uniqueId) == removeIds.end())
            continue;
        size_t begin = action.begin;
        size_t end = action.end;
        size_t lineStart = begin;
        while (lineStart > 0 && IsLineSpace(document[lineStart - 1])) --lineStart;
        size_t lineEnd = end;
        while (lineEnd < document.size() && IsLineSpace(document[lineEnd])) ++lineEnd;
        const bool startsLine = lineStart == 0 || document[lineStart - 1] == '\n';
        if (startsLine && lineEnd < document.size() && document[lineEnd] == '\n') {
            begin = lineStart;
            end = lineEnd + 1;
        } else if (startsLine && lineEnd + 1 < document.size() &&
                   document.substr(lineEnd, 2) == "\r\n") {
            begin = lineStart;
            end = lineEnd + 2;
        }
        cuts.emplace_back(begin, end);
    }

    // Where the additions go: the start of the line of </actions> when nothing else stands
    // before it there, otherwise right before it.
    size_t insertAt = layout.rootCloseBegin;
    if (!layout.rootIsEmptyElement) {
        size_t lineStart = insertAt;
        while (lineStart > 0 && IsLineSpace(document[lineStart - 1])) --lineStart;
        if (lineStart == 0 || document[lineStart - 1] == '\n') insertAt = lineStart;
    }

    edited.clear();
    size_t copied = 0;
    for (const auto& [begin, end] : cuts) {
        edited.append(document.substr(copied, begin - copied));
        copied = end;
    }
    if (layout.rootIsEmptyElement) {
        // <actions/> becomes an element with content; nothing of the user's is inside it.
        edited.append(document.substr(copied, layout.emptyRootBegin - copied));
        if (additions.empty()) {
            edited.append(document.substr(layout.emptyRootBegin,
                                          layout.emptyRootEnd - layout.emptyRootBegin));
        } else {
            edited.append("<actions>\n");
            edited.append(additions);
            edited.append("</actions>");
        }
        edited.append(document.substr(layout.emptyRootEnd));
        return true;
    }
    edited.append(document.substr(copied, insertAt - copied));
    edited.append(additions);
    edited.append(document.substr(insertAt));
    return true;
}

}  // namespace varnok::integration
