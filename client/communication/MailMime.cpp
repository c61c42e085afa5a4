#include "client/communication/MailMime.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>

#include <gmime/gmime.h>

#include "client/communication/MailCharset.h"
#include "client/kit/KzDocumentFiles.h"

namespace KzMailMime {

namespace {

// The header block is looked for in the first bytes of a mail read from a
// file.
constexpr qsizetype kHeadBytes = 256 * 1024;

// Where the mail's header block ends and its body begins.
struct HeaderBlock
{
    qsizetype end = 0;    // the header lines are raw[0, end)
    qsizetype bodyAt = 0; // the body is raw[bodyAt, size)
    // Ended by an empty line as it should be; otherwise the body must be
    // cut off by an empty line before the structure is read, or it would
    // be taken for more header lines and lost.
    bool closed = true;
};

// "Name:" with a name of printable ASCII.
bool isHeaderLine(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const auto c = uchar(line.at(i));
        if (c <= 32 || c >= 127)
            return false;
    }
    return true;
}

bool isBlankHolding(QByteArrayView line)
{
    if (line.isEmpty())
        return false;
    for (const char c : line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

// The header block runs to the first empty line, written "\r\n\r\n" or
// "\n\n". A line in it that is no header line (text, binary bytes) or that
// holds only blanks is a stray line among the headers when only header lines
// follow it up to the empty line (the block then ends there, as the parser
// reads it); otherwise the header block ends at that line and the body begins
// with it (behind it when it holds only blanks: it stands for the missing
// empty line). Without an empty line the whole text is header. Reads no
// further than it must.
HeaderBlock headerBlock(QByteArrayView raw)
{
    const char *data = raw.data();
    const qsizetype size = raw.size();
    qsizetype odd = -1, oddBodyAt = -1; // the first line that is no header line
    bool crlfBefore = false;
    for (qsizetype at = 0; at < size;) {
        const void *hit = memchr(data + at, '\n', size_t(size - at));
        const qsizetype lineEnd = hit ? static_cast<const char *>(hit) - data : size;
        const qsizetype next = hit ? lineEnd + 1 : size;
        QByteArrayView line(data + at, lineEnd - at);
        if (hit && (line.isEmpty() || (crlfBefore && line == "\r")))
            return {at, next, true};
        crlfBefore = line.endsWith('\r');
        if (crlfBefore)
            line.chop(1);
        const bool folded =
            at > 0 && !line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t') && !isBlankHolding(line);
        if (!folded && !isHeaderLine(line)) {
            if (odd >= 0)
                return {odd, oddBodyAt, false};
            odd = at;
            oddBodyAt = isBlankHolding(line) ? next : at;
        }
        at = next;
    }
    return odd >= 0 ? HeaderBlock{odd, oddBodyAt, false} : HeaderBlock{size, size, true};
}

// The text the structure is read from: the mail itself, or, when its header
// block is not closed by an empty line, the mail with one put where the body
// begins.
QByteArray closedMail(const QByteArray &raw, const HeaderBlock &block)
{
    const QByteArray newline = block.end >= 2 && raw.mid(block.end - 2, 2) == "\r\n" ? "\r\n" : "\n";
    return raw.first(block.end) + newline + raw.sliced(block.bodyAt);
}

// The raw body behind the header block.
QByteArray bodyOf(const QByteArray &raw)
{
    return raw.sliced(headerBlock(raw).bodyAt);
}

// The mail's own header lines, unfolded, by lowercased name (the first of a
// name wins).
struct RawHeaders
{
    QHash<QByteArray, QByteArray> values;
    QByteArray value(const char *name) const
    {
        return values.value(QByteArray::fromRawData(name, qsizetype(strlen(name))));
    }
};

RawHeaders splitHeaders(QByteArrayView raw)
{
    RawHeaders out;
    const QByteArrayView head = raw.first(headerBlock(raw).end);
    QByteArray name, value;
    auto flush = [&] {
        if (!name.isEmpty() && !out.values.contains(name))
            out.values.insert(name, value.trimmed());
        name.clear();
        value.clear();
    };
    for (qsizetype at = 0; at <= head.size();) {
        qsizetype next = head.indexOf('\n', at);
        if (next < 0)
            next = head.size();
        QByteArrayView line = head.sliced(at, next - at);
        at = next + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
            value += ' ';
            value += line.trimmed();
            continue;
        }
        flush();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        name = line.first(colon).trimmed().toByteArray().toLower();
        value = line.sliced(colon + 1).toByteArray();
    }
    flush();
    return out;
}

QByteArray streamBytes(GMimeStream *mem)
{
    GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    return QByteArray(reinterpret_cast<const char *>(array->data), qsizetype(array->len));
}

// The part's content with its transfer encoding removed, decoded straight
// from the parser's stream into one buffer of about its final size: a large
// attachment is held once while it is decoded, not in a growing buffer and
// a copy of it.
QByteArray decodedContent(GMimePart *part)
{
    GMimeDataWrapper *wrapper = g_mime_part_get_content(part);
    GMimeStream *stream = wrapper ? g_mime_data_wrapper_get_stream(wrapper) : nullptr;
    if (!stream)
        return QByteArray();
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(wrapper);
    const bool coded = encoding == GMIME_CONTENT_ENCODING_BASE64 || encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
        || encoding == GMIME_CONTENT_ENCODING_UUENCODE;
    GMimeEncoding state;
    g_mime_encoding_init_decode(&state, encoding);
    g_mime_stream_reset(stream);
    const gint64 length = g_mime_stream_length(stream);
    QByteArray out;
    if (length > 0)
        out.reserve(qsizetype(coded ? g_mime_encoding_outlen(&state, size_t(length)) : size_t(length)) + 64);
    qsizetype used = 0;
    char chunk[64 * 1024];
    auto room = [&](size_t needed) {
        if (out.size() < used + qsizetype(needed))
            out.resize(used + qsizetype(needed));
        return out.data() + used;
    };
    for (;;) {
        if (!coded) {
            // Read straight into the result, not through the chunk.
            const size_t want = out.capacity() > used ? size_t(out.capacity() - used) : sizeof chunk;
            const ssize_t n = g_mime_stream_read(stream, room(want), want);
            if (n <= 0)
                break;
            used += n;
            continue;
        }
        const ssize_t n = g_mime_stream_read(stream, chunk, sizeof chunk);
        if (n <= 0)
            break;
        char *at = room(g_mime_encoding_outlen(&state, size_t(n)));
        used += qsizetype(g_mime_encoding_step(&state, chunk, size_t(n), at));
    }
    if (coded) {
        char *at = room(g_mime_encoding_outlen(&state, 0) + 16);
        used += qsizetype(g_mime_encoding_flush(&state, nullptr, 0, at));
    }
    out.resize(used);
    if (out.capacity() - used > 64 * 1024)
        out.squeeze();
    return out;
}

bool same(const char *a, const char *b)
{
    return a && b && g_ascii_strcasecmp(a, b) == 0;
}

struct Walk
{
    KzParsedMail &mail;
    // When set, every text part is read by it instead of its own charset.
    QString readAs;
    bool sawText = false;
    bool bodyIsHtml = false;
};

void addAttachment(Walk &walk, GMimeObject *object, const char *fileName, QByteArray content)
{
    KzMailAttachment a;
    a.name =
        fileName && *fileName ? KzDocumentFiles::safeBaseName(QString::fromUtf8(fileName)) : QStringLiteral("unknown");
    a.content = std::move(content);
    if (const char *id = g_mime_object_get_content_id(object); id && *id) {
        a.type = 1;
        a.contentId = QString::fromUtf8(id);
    }
    walk.mail.attachments.append(a);
}

void walkObject(Walk &walk, GMimeObject *object)
{
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            walkObject(walk, g_mime_multipart_get_part(multipart, i));
        return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        QByteArray bytes;
        if (inner) {
            GMimeStream *mem = g_mime_stream_mem_new();
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, mem);
            bytes = streamBytes(mem);
            g_object_unref(mem);
        }
        const char *name = g_mime_object_get_content_disposition_parameter(object, "filename");
        if (!name)
            name = g_mime_object_get_content_type_parameter(object, "name");
        addAttachment(walk, object, name, bytes);
        return;
    }
    if (!GMIME_IS_PART(object))
        return;
    GMimePart *part = GMIME_PART(object);
    GMimeContentType *type = g_mime_object_get_content_type(object);
    const char *media = type ? g_mime_content_type_get_media_type(type) : nullptr;
    const char *fileName = g_mime_part_get_filename(part);
    const char *disposition = g_mime_object_get_disposition(object);
    const bool text = (!media || same(media, "text")) && !(fileName && *fileName) && !same(disposition, "attachment");
    if (text) {
        // Each text part replaces the one before: the last (HTML in an
        // alternative) is the body.
        const char *charset = g_mime_object_get_content_type_parameter(object, "charset");
        walk.mail.charset = charset ? QString::fromLatin1(charset).toLower() : QString();
        walk.mail.body = KzMailCharset::CharsetBytesToText(walk.readAs.isEmpty() ? walk.mail.charset : walk.readAs,
                                                           decodedContent(part));
        walk.bodyIsHtml = media && same(g_mime_content_type_get_media_subtype(type), "html");
        walk.sawText = true;
        return;
    }
    addAttachment(walk, object, fileName, decodedContent(part));
}

int priorityOf(const QByteArray &xPriority)
{
    const QByteArray v = xPriority.trimmed();
    if (!v.isEmpty() && v.at(0) >= '1' && v.at(0) <= '5')
        return v.at(0) - '0';
    return 3;
}

QDateTime dateOf(const QByteArray &value)
{
    QString text = QString::fromLatin1(value).trimmed();
    static const QRegularExpression comment(QStringLiteral("\\s*\\([^)]*\\)\\s*$"));
    text.remove(comment);
    QDateTime date = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!date.isValid()) {
        // The weekday is optional, and some senders write it wrongly.
        static const QRegularExpression weekday(QStringLiteral("^[A-Za-z]{3},\\s*"));
        date = QDateTime::fromString(QString(text).remove(weekday), Qt::RFC2822Date);
    }
    return date.isValid() ? date.toLocalTime() : QDateTime();
}

KzParsedMail parseWith(QByteArrayView headerBytes, GMimeStream *stream, const std::function<QByteArray()> &raw,
                       const QString &readAs)
{
    initGMime();
    KzParsedMail mail;
    const RawHeaders headers = splitHeaders(headerBytes);
    const QByteArray contentType = headers.value("content-type");
    const QString mailCharset = KzMailCharset::CharsetOfContentType(contentType);
    auto header = [&](const char *name) { return KzMailCharset::DecodeHeader(headers.value(name), mailCharset); };
    mail.subject = header("subject");
    mail.from = header("from");
    mail.to = header("to");
    mail.cc = header("cc");
    mail.bcc = header("bcc");
    mail.replyTo = header("reply-to");
    mail.date = dateOf(headers.value("date"));
    mail.priority = priorityOf(headers.value("x-priority"));
    splitAddress(header("disposition-notification-to"), &mail.receiptUser, &mail.receiptAddress);
    mail.charset = mailCharset;

    GMimeParserOptions *options = g_mime_parser_options_new();
    const char *fallback[] = {"UTF-8", "GB18030", nullptr};
    g_mime_parser_options_set_fallback_charsets(options, fallback);
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, options);
    Walk walk{mail, readAs};
    GMimeObject *top = message ? g_mime_message_get_mime_part(message) : nullptr;
    if (top)
        walkObject(walk, top);
    // A structure that gave neither text nor parts (a boundary that never
    // comes, a parser that gave up), or one text part that came out empty
    // (an encoding that decodes to nothing): the raw text is the body, so
    // nothing of the mail is lost.
    const bool onePart = top && GMIME_IS_PART(top);
    if ((!walk.sawText && mail.attachments.isEmpty()) || (onePart && walk.sawText && mail.body.trimmed().isEmpty())) {
        const QByteArray body = raw();
        if (!body.trimmed().isEmpty() || !top) {
            mail.body = KzMailCharset::CharsetBytesToText(readAs.isEmpty() ? mailCharset : readAs, body);
            mail.malformed = true;
            walk.bodyIsHtml = false;
        }
    }
    // The body is shown and quoted as HTML: a text that is not HTML keeps
    // its lines.
    if (!walk.bodyIsHtml && !mail.body.isEmpty())
        mail.body = PlainTextToHtml(mail.body);
    // Images the body shows by Content-ID are shown by their stored name.
    for (const KzMailAttachment &a : std::as_const(mail.attachments)) {
        if (a.type != 1 || a.contentId.isEmpty())
            continue;
        const QRegularExpression cid(QStringLiteral("cid:") + QRegularExpression::escape(a.contentId),
                                     QRegularExpression::CaseInsensitiveOption);
        mail.body.replace(cid, a.name);
    }
    if (message)
        g_object_unref(message);
    g_object_unref(parser);
    g_mime_parser_options_free(options);
    return mail;
}

} // namespace

void initGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

KzParsedMail parse(const QByteArray &raw, const QString &readAs)
{
    // A header block that no empty line closes would swallow the body: the
    // structure is read from a copy with the empty line put in.
    const HeaderBlock block = headerBlock(raw);
    if (!block.closed)
        return parse(closedMail(raw, block), readAs);
    // GMime reads the caller's bytes where they are: its buffer constructor
    // would first copy the whole mail. The array is only read, and the
    // stream and every part GMime cut from it are released before returning.
    GByteArray *array =
        g_byte_array_new_take(reinterpret_cast<guint8 *>(const_cast<char *>(raw.constData())), gsize(raw.size()));
    GMimeStream *stream = g_mime_stream_mem_new_with_byte_array(array);
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream), FALSE);
    KzParsedMail mail = parseWith(
        QByteArrayView(raw).first(qMin(raw.size(), kHeadBytes)), stream, [&] { return raw.sliced(block.bodyAt); },
        readAs);
    g_object_unref(stream);
    g_byte_array_free(array, FALSE);
    return mail;
}

KzParsedMail parseFile(const QString &path)
{
    initGMime();
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(kHeadBytes);
    // A header block that is not closed within the first bytes: read whole.
    const HeaderBlock block = headerBlock(head);
    GError *error = nullptr;
    GMimeStream *stream = block.closed && block.end < head.size()
        ? g_mime_stream_fs_open(QFile::encodeName(path).constData(), O_RDONLY, 0, &error)
        : nullptr;
    if (!stream) {
        if (error)
            g_error_free(error);
        return parse(head + file.readAll());
    }
    KzParsedMail mail = parseWith(
        head, stream,
        [&] {
            file.seek(0);
            return bodyOf(file.readAll());
        },
        QString());
    g_object_unref(stream);
    return mail;
}

QString PlainTextToHtml(const QString &text)
{
    // Every line ends in a break; runs of blanks keep their width.
    QString out = QStringLiteral("<html><body>");
    out.reserve(text.size() + text.size() / 8 + 32);
    bool blankBefore = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QStringLiteral("<br>\n");
            blankBefore = false;
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            const int width = c == QLatin1Char('\t') ? 4 : 1;
            for (int w = 0; w < width; ++w) {
                out += blankBefore ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
                blankBefore = true;
            }
            continue;
        }
        blankBefore = false;
        switch (c.unicode()) {
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '&': out += QStringLiteral("&amp;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    out += QStringLiteral("</body></html>");
    return out;
}

void splitAddress(const QString &text, QString *name, QString *address)
{
    const QString t = text.trimmed();
    const qsizetype open = t.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = t.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open) {
        *address = t.mid(open + 1, close - open - 1).trimmed();
        QString n = t.left(open).trimmed();
        if (n.size() >= 2 && n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))
            n = n.mid(1, n.size() - 2);
        *name = n;
    } else {
        *address = t;
        name->clear();
    }
}

} // namespace KzMailMime
