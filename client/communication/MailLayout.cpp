/*
 * Turns a mail record into the bytes of a MIME message with GMime and holds the text routines this
 * needs. BuildMessage initialises GMime, sets the headers, adds the HTML part and then the
 * attachments to one multipart, and serialises the tree at the end. On the way the HTML gets its
 * local image sources replaced by content ids, and the inline image parts get ids formed by the
 * same helper, which is what ties the two together. The HTML goes out as GBK where possible and
 * otherwise as UTF-8, with header and meta tags naming the same charset.
 */
#include "client/communication/MailLayout.h"

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <iconv.h>

#include <gmime/gmime.h>

#include "client/communication/MailMime.h"
#include "client/communication/MailRecords.h"
#include "client/kit/KzDocumentFiles.h"
#include "common/util/KzUtils.h"

namespace KzMailLayout {

namespace {

// Both the rewritten HTML and the inline image parts take their ids from here. If one side formed
// them differently, the images would no longer be found.
QString contentId(const QString &fileName)
{
    return fileName + QLatin1Char('@') + QLatin1String(kzMailContentIdDomain);
}

// "http:", "https:", "cid:", "data:" … but not a drive letter ("C:\…") and
// not file:, which names a local file.
bool isRemote(const QString &source)
{
    // The pattern asks for at least two characters before the colon, which is why "C:" is no
    // scheme.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch m = scheme.match(source);
    return m.hasMatch() && m.captured(1).compare(QStringLiteral("file"), Qt::CaseInsensitive) != 0;
}

// The file name a local source names: "file:///" dropped, "/" read as "\",
// "%20" as a blank, the part after the last "\" or ":".
QString localFileName(QString source)
{
    if (source.startsWith(QStringLiteral("file:///"), Qt::CaseInsensitive))
        source = source.mid(8);
    else if (source.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive))
        source = source.mid(7);
    else if (source.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        source = source.mid(5);
    source.replace(QLatin1Char('/'), QLatin1Char('\\'));
    source.replace(QStringLiteral("%20"), QStringLiteral(" "));
    // Without any separator both searches give -1, so the cut is at 0 and the whole source is the
    // name.
    const qsizetype cut = qMax(source.lastIndexOf(QLatin1Char('\\')), source.lastIndexOf(QLatin1Char(':')));
    return source.mid(cut + 1);
}

// The longest source the rewriting reads. If the closing quote is missing or farther away, the
// source is cut at this length.
constexpr int kSourceMax = 1001;

// The wrapper is marked as not encoded, so GMime applies the part's own transfer encoding when it
// writes. The part keeps its own reference to the wrapper, and the wrapper to the stream, so both
// local references are released here.
void setContent(GMimePart *part, const QByteArray &bytes)
{
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    GMimeDataWrapper *wrapper = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(part, wrapper);
    g_object_unref(wrapper);
    g_object_unref(stream);
}

void appendAddresses(InternetAddressList *list, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    QString commas = text;
    // GMime's parser separates addresses by commas, while the mail's fields may use semicolons.
    commas.replace(QLatin1Char(';'), QLatin1Char(','));
    InternetAddressList *parsed = internet_address_list_parse(nullptr, commas.toUtf8().constData());
    if (!parsed)
        return;
    internet_address_list_append(list, parsed);
    g_object_unref(parsed);
}

// Goes by the extension alone, so no file has to exist under this name. An unknown extension gives
// the general binary type.
QByteArray mediaTypeOf(const QString &name)
{
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return (type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("application/octet-stream")).toLatin1();
}

} // namespace

// Works on a copy in two passes, first each src, then one background. Positions are recomputed
// after each replacement because the id seldom has the length of the source.
QString RewriteImageReferences(const QString &html)
{
    QString text = html;
    // Every src="…": local sources become their content ids.
    const QString src = QStringLiteral("src=\"");
    qsizetype at = 0;
    for (;;) {
        const qsizetype found = text.indexOf(src, at, Qt::CaseSensitive);
        if (found < 0)
            break;
        const qsizetype begin = found + src.size();
        qsizetype end = text.indexOf(QLatin1Char('"'), begin);
        if (end < 0 || end - begin > kSourceMax)
            end = qMin<qsizetype>(text.size(), begin + kSourceMax);
        const QString source = text.mid(begin, end - begin);
        if (source.isEmpty() || isRemote(source)) {
            // Continuing at the end of the skipped source guarantees progress, also for an empty
            // one, since end already lies behind the opening quote.
            at = end;
            continue;
        }
        const QString id = QStringLiteral("cid:") + contentId(localFileName(source));
        text.replace(begin, source.size(), id);
        // Resumes behind the inserted id, so it is not examined again.
        at = begin + id.size();
    }
    // The first background= only, quoted or bare.
    const QString background = QStringLiteral("background=");
    const qsizetype found = text.indexOf(background, 0, Qt::CaseSensitive);
    if (found >= 0) {
        qsizetype begin = found + background.size();
        qsizetype end;
        // A quoted value ends at the next quote, a bare one at a blank or ">". The length check
        // protects the access when the text ends right after "background=".
        if (begin < text.size() && text.at(begin) == QLatin1Char('"')) {
            ++begin;
            end = text.indexOf(QLatin1Char('"'), begin);
        } else {
            static const QRegularExpression stop(QStringLiteral("[ >]"));
            end = text.indexOf(stop, begin);
        }
        if (end < 0 || end - begin > kSourceMax)
            end = qMin<qsizetype>(text.size(), begin + kSourceMax);
        const QString source = text.mid(begin, end - begin);
        if (!source.isEmpty() && !isRemote(source))
            text.replace(begin, source.size(), QStringLiteral("cid:") + contentId(localFileName(source)));
    }
    return text;
}

// Appends to out without clearing it. A text with no address at all, such as an empty one, returns
// true, so callers must also look at the list.
bool Addresses(const QString &text, QStringList *out)
{
    // Split at "," and ";" outside quotes and angle brackets.
    QStringList pieces;
    QString piece;
    bool quoted = false;
    int angle = 0;
    // A separator counts only outside quotes and brackets: "\"Li, Ann\" <a@b>; c@d" gives two
    // pieces, not three. A stray ">" cannot push the depth below zero, which would stop all
    // further splitting.
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('<'))
            ++angle;
        else if (!quoted && c == QLatin1Char('>'))
            angle = qMax(0, angle - 1);
        if (!quoted && angle == 0 && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            pieces << piece;
            piece.clear();
            continue;
        }
        piece += c;
    }
    // The last piece has no separator behind it, so it is added after the loop.
    pieces << piece;
    bool ok = true;
    for (QString p : pieces) {
        p = p.trimmed();
        // Blank pieces, as after a trailing ";", are skipped and do not count as errors.
        if (p.isEmpty())
            continue;
        const qsizetype open = p.indexOf(QLatin1Char('<'));
        if (open >= 0) {
            const qsizetype close = p.indexOf(QLatin1Char('>'), open);
            p = close > open ? p.mid(open + 1, close - open - 1) : QString();
        }
        p.remove(QLatin1Char('"'));
        p = p.trimmed();
        if (IsEmailAddress(p))
            out->append(p);
        else
            ok = false;
    }
    return ok;
}

QString DeclareCharset(const QString &html, const QString &charset)
{
    // <meta charset="…"> and <meta http-equiv=Content-Type content="…; charset=…">.
    static const QRegularExpression declared(
        QStringLiteral("(<meta\\b[^>]*\\bcharset\\s*=\\s*[\"']?\\s*)([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    // The first group holds everything from the start of the tag up to the value and is put back,
    // so only the charset name changes. A page without a declaration stays as it is.
    out.replace(declared, QStringLiteral("\\1") + charset);
    return out;
}

bool ToGbk(const QString &text, QByteArray *out)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // GBK needs at most two bytes for a character that takes two or more in UTF-8, and one for
    // ASCII, so this buffer is large enough for a single call.
    QByteArray result(utf8.size() * 2 + 16, Qt::Uninitialized);
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char *o = result.data();
    size_t oLeft = size_t(result.size());
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    iconv_close(cd);
    // iconv stops at a character it cannot convert. Returning here leaves out untouched.
    if (r == size_t(-1) || inLeft != 0)
        return false;
    // Cuts off the unused rest: two Chinese characters are 6 bytes in UTF-8, the buffer is 28, 24
    // stay free, and 4 remain.
    result.resize(result.size() - qsizetype(oLeft));
    *out = result;
    return true;
}

namespace {

// The date, the addresses and the priority headers of one line's message.
void setHeaders(GMimeMessage *message, const TMail_Info &mail, const QString &toLine, bool withCopies,
                const QDateTime &now)
{
    GMimeObject *top = GMIME_OBJECT(message);
    g_mime_message_set_subject(message, mail.Mail_Info_Subject.toUtf8().constData(), "utf-8");
    // An invalid now falls back to the system clock. The date is written in local time with its
    // offset in seconds, 28800 for UTC+8.
    const QDateTime local = (now.isValid() ? now : QDateTime::currentDateTime()).toLocalTime();
    GTimeZone *zone = g_time_zone_new_offset(local.offsetFromUtc());
    GDateTime *date = g_date_time_new(zone, local.date().year(), local.date().month(), local.date().day(),
                                      local.time().hour(), local.time().minute(), local.time().second());
    g_mime_message_set_date(message, date);
    g_date_time_unref(date);
    g_time_zone_unref(zone);
    appendAddresses(g_mime_message_get_from(message), mail.Mail_Info_Form);
    appendAddresses(g_mime_message_get_to(message), toLine);
    appendAddresses(g_mime_message_get_reply_to(message), mail.Mail_Info_Reply);
    if (withCopies)
        appendAddresses(g_mime_message_get_cc(message), mail.Mail_Info_CC);
    // Priority 1 highest .. 5 lowest; anything else is normal.
    const int priority = mail.Mail_Info_Priority >= 1 && mail.Mail_Info_Priority <= 5 ? mail.Mail_Info_Priority : 3;
    g_mime_object_set_header(top, "X-Priority", QByteArray::number(priority).constData(), nullptr);
    // 1 and 2 give high, 3 normal, 4 and 5 low. A value such as 0 has already become 3.
    g_mime_object_set_header(top, "Importance", priority < 3 ? "high" : (priority > 3 ? "low" : "normal"), nullptr);
}

// Disposition-Notification-To, when the mail asks for a receipt at an
// address.
void setReceiptRequest(GMimeObject *top, const TMail_Info &mail)
{
    if (!mail.Mail_Info_Receipt || mail.Mail_Info_ReceiptAddress.trimmed().isEmpty())
        return;
    InternetAddressList *receipt = internet_address_list_new();
    QStringList bare;
    // The result is ignored on purpose of the check below: the first valid address is enough, and
    // without one no header is written.
    Addresses(mail.Mail_Info_ReceiptAddress.trimmed(), &bare);
    if (!bare.isEmpty()) {
        InternetAddress *address = internet_address_mailbox_new(mail.Mail_Info_ReceiptUser.toUtf8().constData(),
                                                                bare.constFirst().toUtf8().constData());
        internet_address_list_add(receipt, address);
        g_object_unref(address);
        // TRUE asks for the encoded form, so a user name outside ASCII can stand in a header. The
        // returned string belongs to the caller and is freed after use.
        GMimeFormatOptions *options = g_mime_format_options_get_default();
        char *value = internet_address_list_to_string(receipt, options, TRUE);
        g_mime_object_set_header(top, "Disposition-Notification-To", value, "utf-8");
        g_free(value);
    }
    g_object_unref(receipt);
}

// The HTML: GBK bytes declared as gb2312, unless a character has no GBK
// form; then the whole body goes as UTF-8 and says so (`asUtf8`). The
// no-break blank the editor puts into empty paragraphs has none: in HTML it
// is the entity, which says the same.
GMimePart *htmlPart(const TMail_Info &mail, bool *asUtf8)
{
    QString html = RewriteImageReferences(mail.Mail_Info_Content);
    // This must precede the conversion: a single U+00A0 would otherwise send the whole body as
    // UTF-8.
    html.replace(QChar(0x00A0), QStringLiteral("&nbsp;"));
    QByteArray body;
    const char *charset = "gb2312";
    if (!ToGbk(DeclareCharset(html, QString::fromLatin1(charset)), &body)) {
        charset = "utf-8";
        // Starts again from html, which has not been given the gb2312 declaration, and declares
        // the charset that is now used.
        body = DeclareCharset(html, QString::fromLatin1(charset)).toUtf8();
        *asUtf8 = true;
    }
    GMimePart *text = g_mime_part_new_with_type("text", "html");
    // The header parameter must name the same charset as the meta tags, since a reader may go by
    // either.
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(text), "charset", charset);
    g_mime_part_set_content_encoding(text, GMIME_CONTENT_ENCODING_BASE64);
    setContent(text, body);
    return text;
}

// One attachment under its safe name; an inline image with its content id.
GMimePart *attachmentPart(const TMail_AttachmentInfo &a)
{
    QByteArray content = a.Mail_AttachmentInfo_Content;
    // Content held in memory takes precedence; the path is read only when there is none.
    if (content.isEmpty() && !a.AttachmentPath.isEmpty()) {
        QFile file(a.AttachmentPath);
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
    }
    const QString name = KzDocumentFiles::safeBaseName(a.AttachmentInfo_Name);
    const QByteArray media = mediaTypeOf(name);
    // "image/png" has its slash at 5 and splits into "image" and "png", the two arguments GMime
    // expects.
    const qsizetype slash = media.indexOf('/');
    GMimePart *part = g_mime_part_new_with_type(media.left(slash).constData(), media.mid(slash + 1).constData());
    g_mime_object_set_disposition(GMIME_OBJECT(part), a.AttachmentInfo_Type == 1 ? "inline" : "attachment");
    g_mime_part_set_filename(part, name.toUtf8().constData());
    // The id uses the attachment's own name, not the safe one, because the HTML side derives its
    // id from the file name in the image source. The two names must agree for the image to show.
    if (a.AttachmentInfo_Type == 1)
        g_mime_object_set_content_id(GMIME_OBJECT(part), contentId(a.AttachmentInfo_Name).toUtf8().constData());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    setContent(part, content);
    return part;
}

// The message's bytes with CRLF line ends and RFC 2231 parameters.
QByteArray messageBytes(GMimeObject *top)
{
    GMimeFormatOptions *options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    g_mime_format_options_set_param_encoding_method(options, GMIME_PARAM_ENCODING_METHOD_RFC2231);
    GMimeStream *mem = g_mime_stream_mem_new();
    g_mime_object_write_to_stream(top, options, mem);
    // The array belongs to the stream, so the bytes are copied before the stream is released.
    GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    QByteArray bytes(reinterpret_cast<const char *>(array->data), qsizetype(array->len));
    g_object_unref(mem);
    g_mime_format_options_free(options);
    return bytes;
}

} // namespace

Built BuildMessage(const TMail_Info &mail, const QString &toLine, bool withCopies, const QDateTime &now)
{
    // Must run before the first GMime object is created.
    KzMailMime::initGMime();
    Built built;
    GMimeMessage *message = g_mime_message_new(TRUE);
    GMimeObject *top = GMIME_OBJECT(message);
    setHeaders(message, mail, toLine, withCopies, now);
    setReceiptRequest(top, mail);
    // Each call generates a new id, so the messages of different recipient lines do not share one.
    // The string is the caller's to free.
    char *messageId = g_mime_utils_generate_message_id(kzMailContentIdDomain);
    g_mime_message_set_message_id(message, messageId);
    g_free(messageId);

    GMimeMultipart *mixed = g_mime_multipart_new_with_subtype("mixed");
    g_mime_multipart_set_prologue(mixed, "moravelcrm");
    // The HTML is added first so that it precedes the attachments, which follow in list order. The
    // multipart holds its own reference to each part, so the local one is released after adding.
    GMimePart *text = htmlPart(mail, &built.bodyAsUtf8);
    g_mime_multipart_add(mixed, GMIME_OBJECT(text));
    g_object_unref(text);
    for (const TMail_AttachmentInfo &a : mail.Mail_AttachmentInfoList) {
        GMimePart *part = attachmentPart(a);
        g_mime_multipart_add(mixed, GMIME_OBJECT(part));
        g_object_unref(part);
    }
    g_mime_message_set_mime_part(message, GMIME_OBJECT(mixed));
    g_object_unref(mixed);
    // Serialised only now that all parts are attached, and before the last reference to the
    // message is given up.
    built.bytes = messageBytes(top);
    g_object_unref(message);
    return built;
}

} // namespace KzMailLayout
