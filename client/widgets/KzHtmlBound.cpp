/*
 * Rewrites an HTML page so that laying it out stays within given limits, or reduces it to plain
 * text when it does not. HtmlScanner cuts the page into tokens in one pass; HtmlBounder takes them
 * in order, writes a page whose elements are all closed and adds up an estimated layout cost on
 * the way. Elements beyond the depth limits lose their tags but keep their content. A page over
 * the character limit becomes text at once, one over the cost budget only after it has been
 * rewritten. The text is made from the original page by a second scan, with line breaks where
 * block tags stood.
 */
#include "client/widgets/KzHtmlBound.h"

#include <QList>
#include <QStringView>

#include <algorithm>

namespace {

// ASCII letters only. A '<' before anything else starts no tag, so "a < b" and "<3" remain text. A
// null QChar gives false, which callers count on at either end of a string.
bool htmlNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Attribute names are checked against this as well and then written without escaping, so no
// character that could end a name or a tag may be added here.
bool htmlNameChar(QChar c)
{
    return htmlNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u':' || c == u'_' || c == u'.';
}

bool htmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool htmlDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

struct HtmlAttribute
{
    QString name; // lower case
    // As it stands on the page, entities not decoded.
    QString value;
    // Tells a bare `nowrap` from `nowrap=""`; write() puts out the first without an equals sign.
    bool hasValue = false;
};

struct HtmlToken
{
    enum Type { Text, Open, Close, Raw, StrayLess };
    Type type = Text;
    // A view into the scanned page, valid only as long as that page is.
    QStringView text; // Text, Raw (the element's content)
    QString name;     // Open, Close, Raw: lower case
    QList<HtmlAttribute> attributes;
    // Set by "/>"; such an element gets no entry on the stack of HtmlBounder.
    bool selfClosing = false;
};

// Reads a page token by token in one pass. What is not a tag is text; a '<'
// that starts no tag is a stray character; comments, declarations and
// processing instructions are skipped; the content of <script> and <style>
// is one raw token. An unterminated tag or comment ends the page.
class HtmlScanner
{
public:
    // Keeps only a view: the page must outlive the scanner and the tokens read from it.
    explicit HtmlScanner(QStringView page) : s(page) {}

    // Every turn of the loop returns or moves `pos` forward, so it comes to an end. Each token
    // starts from a fresh HtmlToken, which lets a caller pass the same one again and again.
    bool next(HtmlToken &t)
    {
        for (;;) {
            if (pos >= s.size())
                return false;
            if (s.at(pos) != u'<') {
                const qsizetype end = s.indexOf(u'<', pos);
                const qsizetype stop = end < 0 ? s.size() : end;
                t = HtmlToken();
                t.type = HtmlToken::Text;
                t.text = s.sliced(pos, stop - pos);
                pos = stop;
                return true;
            }
            if (s.sliced(pos).startsWith(u"<!--")) {
                // The search starts behind the opening four characters, so their dashes cannot
                // also serve as the end of the comment.
                const qsizetype end = s.indexOf(u"-->", pos + 4);
                pos = end < 0 ? s.size() : end + 3;
                continue;
            }
            const QChar after = pos + 1 < s.size() ? s.at(pos + 1) : QChar();
            if (after == u'!' || after == u'?') {
                const qsizetype end = s.indexOf(u'>', pos + 2);
                pos = end < 0 ? s.size() : end + 1;
                continue;
            }
            const bool close = after == u'/';
            qsizetype j = pos + (close ? 2 : 1);
            // Only the '<' is used up, and what follows it is read again: "a < b" gives the text
            // "a ", a stray '<' and the text " b".
            if (j >= s.size() || !htmlNameStart(s.at(j))) {
                t = HtmlToken();
                t.type = HtmlToken::StrayLess;
                ++pos;
                return true;
            }
            const qsizetype nameStart = j;
            while (j < s.size() && htmlNameChar(s.at(j)))
                ++j;
            t = HtmlToken();
            t.name = s.sliced(nameStart, j - nameStart).toString().toLower();
            // On success `pos` is behind the tag's '>', where raw content would start; `j` is
            // passed by value and is out of date from here on.
            if (!readAttributes(j, t, close))
                return false;
            if (close) {
                t.type = HtmlToken::Close;
                return true;
            }
            t.type = HtmlToken::Open;
            if (!t.selfClosing && (t.name == QLatin1String("script") || t.name == QLatin1String("style"))) {
                // Raw content up to the element's end tag.
                const QString endTag = QLatin1String("</") + t.name;
                // Looked for without the '>', so that "</script >" ends the content too. With no
                // end tag the rest of the page is raw content.
                const qsizetype end = s.indexOf(endTag, pos, Qt::CaseInsensitive);
                const qsizetype stop = end < 0 ? s.size() : end;
                t.type = HtmlToken::Raw;
                t.text = s.sliced(pos, stop - pos);
                if (end < 0) {
                    pos = s.size();
                } else {
                    // The end tag is skipped together with the content, so no Close token follows
                    // a Raw one.
                    const qsizetype gt = s.indexOf(u'>', end);
                    pos = gt < 0 ? s.size() : gt + 1;
                }
            }
            return true;
        }
    }

private:
    // Reads the attributes from `j` up to the tag's '>' and moves past it;
    // false when the tag never ends.
    bool readAttributes(qsizetype j, HtmlToken &t, bool close)
    {
        for (;;) {
            while (j < s.size() && htmlSpace(s.at(j)))
                ++j;
            if (j >= s.size()) {
                pos = s.size();
                return false;
            }
            const QChar c = s.at(j);
            if (c == u'>') {
                pos = j + 1;
                return true;
            }
            // Only "/>" makes the tag self-closing; a '/' elsewhere between attributes is passed
            // over like a blank.
            if (c == u'/') {
                if (j + 1 < s.size() && s.at(j + 1) == u'>') {
                    t.selfClosing = true;
                    pos = j + 2;
                    return true;
                }
                ++j;
                continue;
            }
            const qsizetype nameStart = j;
            while (j < s.size() && !htmlSpace(s.at(j)) && s.at(j) != u'=' && s.at(j) != u'>' && s.at(j) != u'/')
                ++j;
            // Blanks, '>' and '/' have been dealt with above, so only '=' leads here. Without the
            // step forward the loop would stay on it for good.
            if (j == nameStart) {
                ++j; // a stray '=': skipped
                continue;
            }
            HtmlAttribute a;
            a.name = s.sliced(nameStart, j - nameStart).toString().toLower();
            while (j < s.size() && htmlSpace(s.at(j)))
                ++j;
            if (j < s.size() && s.at(j) == u'=') {
                ++j;
                while (j < s.size() && htmlSpace(s.at(j)))
                    ++j;
                if (j >= s.size()) {
                    pos = s.size();
                    return false;
                }
                a.hasValue = true;
                const QChar quote = s.at(j);
                if (quote == u'"' || quote == u'\'') {
                    // Only the same quote ends the value, so a '>' or the other kind of quote
                    // inside belongs to it. If it is missing, the tag has no end and the page
                    // stops here.
                    const qsizetype end = s.indexOf(quote, j + 1);
                    if (end < 0) {
                        pos = s.size();
                        return false;
                    }
                    a.value = s.sliced(j + 1, end - j - 1).toString();
                    j = end + 1;
                } else {
                    const qsizetype valueStart = j;
                    // A '/' belongs to an unquoted value, as in href=a/b. In <p class=a/> the
                    // value is therefore "a/" and the tag is not self-closing.
                    while (j < s.size() && !htmlSpace(s.at(j)) && s.at(j) != u'>')
                        ++j;
                    a.value = s.sliced(valueStart, j - valueStart).toString();
                }
            }
            // An end tag's attributes are read only to find its '>'. Names with other characters
            // are dropped, because write() does not escape names.
            if (!close && std::all_of(a.name.cbegin(), a.name.cend(), htmlNameChar))
                t.attributes.append(a);
        }
    }

    QStringView s;
    // The next character to read; it only moves forward.
    qsizetype pos = 0;
};

bool oneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// These have no content and no end tag, so open() writes them at any depth and puts nothing on the
// stack for them.
bool voidElement(const QString &name)
{
    return oneOf(name,
                 {"area", "base", "basefont", "br", "col", "embed", "frame", "hr", "img", "input", "isindex", "keygen",
                  "link", "meta", "param", "source", "track", "wbr"});
}

// End tags of these close nothing beyond the nearest open table.
bool tablePart(const QString &name)
{
    return oneOf(name, {"tr", "td", "th", "thead", "tbody", "tfoot", "caption", "colgroup", "col"});
}

// Digit runs of a value above `max` become `max`; digits that belong to a
// word, a colour (#123456) or a fraction stay as they are.
QString clampNumbers(const QString &value, int max)
{
    // With a maximum of 1000, "width:99999px" becomes "width:1000px" while "width:20px" stays.
    QString out;
    out.reserve(value.size());
    const QString maxText = QString::number(max);
    qsizetype i = 0;
    while (i < value.size()) {
        const QChar c = value.at(i);
        if (!htmlDigit(c)) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < value.size() && htmlDigit(value.at(j)))
            ++j;
        // The character before the run decides. In "#12ab34" the 12 follows '#' and the 34 follows
        // a letter, so both are left alone.
        const QChar before = i > 0 ? value.at(i - 1) : QChar();
        const bool partOfWord = before == u'#' || before == u'.' || before == u'_' || htmlNameStart(before);
        const QStringView run = QStringView(value).sliced(i, j - i);
        // Lengths are compared first: only a run with no more digits than the maximum is
        // converted, so the conversion cannot overflow.
        bool small = run.size() <= maxText.size();
        if (small)
            small = run.toString().toLongLong() <= max;
        if (partOfWord || small)
            out += run;
        else
            out += maxText;
        i = j;
    }
    return out;
}

// "style" is in the list because its declarations carry sizes too. Values of other attributes,
// such as an address, pass unchanged.
bool layoutNumberAttribute(const QString &name)
{
    return oneOf(name,
                 {"width", "height", "cellpadding", "cellspacing", "border", "colspan", "rowspan", "size", "hspace",
                  "vspace", "span", "style"});
}

// Double quotes have to go because write() sets every value in them, even one that came in single
// quotes. '&' is left alone: the value still holds the page's own entities, and "&amp;" would turn
// into "&amp;amp;".
QString escapedAttribute(const QString &value)
{
    QString out = value;
    out.replace(u'"', QLatin1String("&quot;"));
    out.replace(u'<', QLatin1String("&lt;"));
    out.replace(u'>', QLatin1String("&gt;"));
    return out;
}

// A place where Qt may break a line: blanks, and the scripts written
// without blanks (CJK and the like), which break between any two characters.
bool breakOpportunity(QChar c)
{
    return c.isSpace() || c.unicode() == 0x200B || c.unicode() >= 0x2E80;
}

// Gives a run of more than `longest` characters without a break a
// zero-width space: Qt's line breaking costs far more than linear time on a
// long unbroken word. The run is counted across tags.
class WordBreaker
{
public:
    explicit WordBreaker(int longest) : m_longest(longest) {}
    // With a limit of 3, "abcdefg" is written as "abc", "def" and "g" with zero-width spaces
    // between them. The count restarts at 1 because `c` itself opens the new run.
    void append(QString &out, QChar c)
    {
        if (breakOpportunity(c)) {
            m_run = 0;
        } else if (++m_run > m_longest) {
            out += QChar(0x200B);
            m_run = 1;
        }
        out += c;
    }
    void reset() { m_run = 0; }

private:
    int m_longest;
    int m_run = 0;
};

class HtmlBounder
{
public:
    // Keeps a reference to the bounds, which therefore have to outlive it.
    explicit HtmlBounder(const KzHtmlBounds &bounds) : b(bounds), words(bounds.longestWord) {}

    QString out;
    // Set when an element lost its tags, including a table part outside any table; dropped scripts
    // do not set it.
    bool flattened = false;
    // What the page costs Qt to lay out, in the units of KzHtmlBounds.
    qint64 cost = 0;

    void text(QStringView text)
    {
        for (const QChar c : text)
            if (!c.isNull()) {
                words.append(out, c);
                // The price doubles with each kept table around the text: 1 outside, 2 in a table,
                // 4 in a table within a table.
                cost += qint64(1) << tableDepth;
            }
    }

    // Decides whether an element's tags are written. The content is kept either way, since the
    // tokens that follow are handled on their own.
    void open(const HtmlToken &t)
    {
        // Has to come before the depth is tested: closing the previous item gives its level back.
        // Otherwise a long list without end tags would look ever deeper.
        impliedCloses(t.name);
        if (voidElement(t.name)) {
            write(t);
            return;
        }
        bool keep = keptDepth < b.maxDepth;
        if (tablePart(t.name))
            keep = keep && nearestTableKept();
        if (keep && t.name == QLatin1String("table")) {
            // The first table adds 64 << 1 = 128 and one inside it 64 << 2 = 256, besides what
            // write() counts for the tag.
            keep = tableDepth + 1 <= b.maxTableDepth;
            if (keep)
                cost += qint64(64) << (tableDepth + 1);
        }
        if (!keep) {
            flattened = true;
            // The words of flattened rows and cells stay apart.
            if (t.name == QLatin1String("tr")) {
                out += QLatin1String("<br>");
                cost += qint64(16) << tableDepth;
            } else if (t.name == QLatin1String("td") || t.name == QLatin1String("th")) {
                text(u" ");
            }
        }
        // "<div/>" becomes an empty element with an end tag. It stays off the stack, as no end tag
        // is expected that would take it off again.
        if (t.selfClosing) {
            if (keep) {
                write(t);
                out += QLatin1String("</") + t.name + u'>';
            }
            return;
        }
        // Flattened elements go on the stack too, so that their end tags find them. Otherwise such
        // an end tag would close an outer element of the same name.
        stack.append({t.name, keep});
        if (keep) {
            // Written before the counters grow, so a table's own tag is priced at the depth around
            // it.
            write(t);
            ++keptDepth;
            if (t.name == QLatin1String("table"))
                ++tableDepth;
        }
    }

    // Everything opened inside the element is closed with it: "<b><i></b></i>" is written as
    // "<b><i></i></b>", and the late "</i>" finds nothing open and is dropped.
    void close(const QString &name)
    {
        // A "</td>" in an inner table with no open cell must not close the cell of the outer table
        // that holds it.
        const bool tableBound = tablePart(name);
        for (qsizetype k = stack.size() - 1; k >= 0; --k) {
            if (stack.at(k).name == name) {
                closeTo(k);
                return;
            }
            if (tableBound && stack.at(k).name == QLatin1String("table"))
                return;
        }
    }

    void raw(const HtmlToken &t)
    {
        // Scripts never run here; a style sheet stays, without '<' (which
        // could end it early) and with its numbers cut.
        if (t.name != QLatin1String("style") || keptDepth >= b.maxDepth)
            return;
        QString css = t.text.toString();
        css.remove(u'<');
        out += QLatin1String("<style>") + clampNumbers(css, b.maxNumber) + QLatin1String("</style>");
        // One unit a character whatever the table depth.
        cost += css.size();
    }

    // To be called after the last token: it writes the end tags of all kept elements still open.
    void finish() { closeTo(0); }

private:
    struct Open
    {
        QString name;
        // False when the start tag was left out; closeTop() then leaves out the end tag as well.
        bool kept;
    };

    void write(const HtmlToken &t)
    {
        // A table cell costs Qt about three times another element.
        const bool cell = t.name == QLatin1String("td") || t.name == QLatin1String("th");
        // A cell inside one table costs 48 << 1 = 96, another element there 16 << 1 = 32.
        cost += qint64(cell ? 48 : 16) << tableDepth;
        out += u'<';
        out += t.name;
        for (const HtmlAttribute &a : t.attributes) {
            out += u' ';
            out += a.name;
            if (!a.hasValue)
                continue;
            const QString value = layoutNumberAttribute(a.name) ? clampNumbers(a.value, b.maxNumber) : a.value;
            out += QLatin1String("=\"") + escapedAttribute(value) + u'"';
        }
        out += u'>';
    }

    // Undoes what open() counted for a kept element, so the two must change together. The stack
    // must not be empty; closeTo() sees to that.
    void closeTop()
    {
        const Open o = stack.takeLast();
        if (!o.kept)
            return;
        out += QLatin1String("</") + o.name + u'>';
        --keptDepth;
        if (o.name == QLatin1String("table"))
            --tableDepth;
    }

    // Closes the element at `index` and everything opened inside it.
    void closeTo(qsizetype index)
    {
        while (stack.size() > index)
            closeTop();
    }

    // The nearest table decides even when an outer one is kept, or the rows of a flattened inner
    // table would turn up as rows of the outer one. A part outside any table is not kept.
    bool nearestTableKept() const
    {
        for (qsizetype k = stack.size() - 1; k >= 0; --k)
            if (stack.at(k).name == QLatin1String("table"))
                return stack.at(k).kept;
        return false;
    }

    // The end tags a page may leave out: a new item closes the open one.
    void impliedCloses(const QString &name)
    {
        // The first list names what is closed, the second where the search stops. In
        // "<ul><li>a<ul><li>" the second item meets the inner list first, so the outer item stays
        // open.
        if (name == QLatin1String("li"))
            closeOpen({"li"}, {"ul", "ol", "table", "td", "th"});
        else if (name == QLatin1String("dt") || name == QLatin1String("dd"))
            closeOpen({"dt", "dd"}, {"dl", "table", "td", "th"});
        else if (name == QLatin1String("tr"))
            closeOpen({"tr"}, {"table"});
        else if (name == QLatin1String("td") || name == QLatin1String("th"))
            closeOpen({"td", "th"}, {"tr", "table"});
        else if (name == QLatin1String("thead") || name == QLatin1String("tbody") || name == QLatin1String("tfoot"))
            closeOpen({"thead", "tbody", "tfoot"}, {"table"});
        else if (name == QLatin1String("option"))
            closeOpen({"option"}, {"select"});
        else if (name == QLatin1String("p"))
            closeOpen({"p"}, {"td", "th", "li", "div", "blockquote", "table", "dd", "dt"});
    }

    // Only the elements written count: the page written is read the same way
    // when it is bounded again.
    void closeOpen(std::initializer_list<const char *> targets, std::initializer_list<const char *> boundaries)
    {
        for (qsizetype k = stack.size() - 1; k >= 0; --k) {
            if (!stack.at(k).kept)
                continue;
            if (oneOf(stack.at(k).name, targets)) {
                closeTo(k);
                return;
            }
            if (oneOf(stack.at(k).name, boundaries))
                return;
        }
    }

    const KzHtmlBounds &b;
    WordBreaker words;
    // Open elements, outermost first, kept and flattened alike.
    QList<Open> stack;
    // Kept entries of the stack only; flattened ones use up no depth.
    int keptDepth = 0;
    // Kept tables on the stack. The costs are shifted by this number, so maxTableDepth also limits
    // how far they are shifted.
    int tableDepth = 0;
};

// Decodes once from left to right and does not read its own output again: "&amp;lt;" gives "&lt;"
// and not "<".
QString decodeEntities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype semi = text.indexOf(u';', i + 1);
        // At most 11 characters may stand between '&' and ';'. Otherwise the '&' is plain text, as
        // in "a & b".
        if (semi < 0 || semi - i > 12) {
            out += c;
            ++i;
            continue;
        }
        const QStringView name = text.sliced(i + 1, semi - i - 1);
        QString decoded;
        if (name.startsWith(u'#')) {
            bool ok = false;
            // "&#x41;" and "&#65;" both give "A".
            const uint code = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X')
                ? name.sliced(2).toUInt(&ok, 16)
                : name.sliced(1).toUInt(&ok, 10);
            // Surrogates and numbers beyond Unicode are no characters. Of the control characters
            // below 0x20 only tab and line feed are let through, in the branch after this one.
            if (ok && code >= 0x20 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
                decoded = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            else if (ok && (code == 9 || code == 10))
                decoded = QChar(char16_t(code));
        } else {
            static const struct
            {
                const char *name;
                char16_t character;
            } named[] = {{"amp", u'&'},         {"lt", u'<'},          {"gt", u'>'},         {"quot", u'"'},
                         {"apos", u'\''},       {"nbsp", u' '},        {"copy", u'\u00A9'},  {"reg", u'\u00AE'},
                         {"middot", u'\u00B7'}, {"hellip", u'\u2026'}, {"mdash", u'\u2014'}, {"ndash", u'\u2013'}};
            for (const auto &n : named)
                if (name == QLatin1String(n.name))
                    decoded = QChar(n.character);
        }
        // An unknown or refused entity: only the '&' is copied and reading goes on behind it, so
        // "&foo;" comes out unchanged.
        if (decoded.isEmpty()) {
            out += c;
            ++i;
            continue;
        }
        out += decoded;
        i = semi + 1;
    }
    return out;
}

// Asked for start and end tags alike, so a block is set off from the text before it and after it.
bool lineBreakingTag(const QString &name)
{
    return oneOf(name, {"br",    "p",          "div", "tr", "li", "h1", "h2", "h3", "h4", "h5",    "h6",
                        "table", "blockquote", "pre", "hr", "dt", "dd", "ul", "ol", "dl", "title", "caption"});
}

} // namespace

QString kzHtmlText(const QString &html, const KzHtmlBounds &bounds)
{
    QString out;
    out.reserve(std::min(html.size() / 2, bounds.maxTextCharacters));
    WordBreaker words(bounds.longestWord);
    // A run of blanks is only noted here and written as one space before the next visible
    // character, so no line begins with a space.
    bool pendingSpace = false;
    // A block starts a line; <br> always ends one.
    const auto lineBreak = [&](bool always) {
        while (out.endsWith(u' '))
            out.chop(1);
        // "</p><p>" therefore gives one line break, because the second finds the line already
        // ended, while "<br><br>" leaves an empty line.
        if (always || (!out.isEmpty() && !out.endsWith(u'\n')))
            out += u'\n';
        pendingSpace = false;
        words.reset();
    };
    HtmlScanner scanner(html);
    HtmlToken t;
    while (scanner.next(t)) {
        switch (t.type) {
        case HtmlToken::Text: {
            const QString text = decodeEntities(t.text);
            for (const QChar c : text) {
                if (c.isSpace()) {
                    pendingSpace = true;
                    continue;
                }
                // Tabs and line ends have been taken as blanks above; the remaining control
                // characters are dropped.
                if (c.isNull() || (c.category() == QChar::Other_Control))
                    continue;
                if (pendingSpace && !out.isEmpty() && !out.endsWith(u'\n'))
                    words.append(out, u' ');
                pendingSpace = false;
                words.append(out, c);
            }
            break;
        }
        case HtmlToken::StrayLess:
            if (pendingSpace && !out.isEmpty() && !out.endsWith(u'\n'))
                words.append(out, u' ');
            pendingSpace = false;
            words.append(out, u'<');
            break;
        case HtmlToken::Open:
        case HtmlToken::Close:
            // Rows of a table end up on lines of their own, and the cells of a row are parted by a
            // space.
            if (t.name == QLatin1String("br"))
                lineBreak(true);
            else if (lineBreakingTag(t.name))
                lineBreak(false);
            else if (t.name == QLatin1String("td") || t.name == QLatin1String("th"))
                pendingSpace = true;
            break;
        case HtmlToken::Raw: break;
        }
        // Tested only between tokens, so one long text can overshoot the limit; the truncation
        // below cuts it back.
        if (out.size() >= bounds.maxTextCharacters)
            break;
    }
    out.truncate(bounds.maxTextCharacters);
    // Comes after the truncation, since the cut itself can leave a blank or a line break at the
    // end.
    while (out.endsWith(u'\n') || out.endsWith(u' '))
        out.chop(1);
    return out;
}

KzBoundedHtml kzBoundHtml(const QString &html, const KzHtmlBounds &bounds)
{
    KzBoundedHtml result;
    // Such a page is not rewritten at all; the text scan stops by itself once it has enough
    // characters.
    if (html.size() > bounds.maxCharacters) {
        result.asText = true;
        result.text = kzHtmlText(html, bounds);
        return result;
    }
    HtmlBounder bounder(bounds);
    // Room for added end tags and word breaks; only a guess, the string grows when it needs more.
    bounder.out.reserve(html.size() + html.size() / 8);
    HtmlScanner scanner(html);
    HtmlToken t;
    while (scanner.next(t)) {
        switch (t.type) {
        case HtmlToken::Text: bounder.text(t.text); break;
        // Passed on already escaped, because text() writes what it gets as it is, with entities
        // undecoded.
        case HtmlToken::StrayLess: bounder.text(u"&lt;"); break;
        case HtmlToken::Open: bounder.open(t); break;
        case HtmlToken::Close: bounder.close(t.name); break;
        case HtmlToken::Raw: bounder.raw(t); break;
        }
    }
    bounder.finish();
    // The full cost is known only now. The text comes from the original page, so nothing flattened
    // or cut in the rewritten one affects it, and `html` is left unset.
    if (bounder.cost > bounds.layoutBudget) {
        result.asText = true;
        result.text = kzHtmlText(html, bounds);
        return result;
    }
    result.html = bounder.out;
    result.flattened = bounder.flattened;
    return result;
}
