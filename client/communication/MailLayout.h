#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct TMail_Info;

// The domain part of the content ids that tie a mail's HTML to its inline
// images; the rewriting of the HTML and the image parts use the same one.
inline constexpr const char *kzMailContentIdDomain = "mail.kzcrm.local";

// How every outgoing mail is laid out: multipart/mixed, the HTML first (GBK
// bytes declared as gb2312, base64), then one part per attachment, inline
// images named by content id.
namespace KzMailLayout {

// The HTML with each local image source ("src=" and the first
// "background=") rewritten to "cid:<file name>@<domain>". A source with a
// scheme other than file: (http:, https:, cid:, data: …) is remote and left
// as it is; the walk goes on past it.
QString RewriteImageReferences(const QString &html);

// The addresses of an address text ("Name <a@b>, c@d; e@f"), bare. False
// when a piece of the text is no mail address (then `out` holds those that
// were).
bool Addresses(const QString &text, QStringList *out);

struct Built
{
    QByteArray bytes;
    // The body held characters GBK cannot carry, so it went as UTF-8.
    bool bodyAsUtf8 = false;
};

// The message of one recipient line: the line as its To header; the mail's
// CC as a header (with `withCopies` only); never a BCC header, the blind
// copies go only into the envelope. The date is `now`, the client's clock.
Built BuildMessage(const TMail_Info &mail, const QString &toLine, bool withCopies, const QDateTime &now);

// The bytes in GBK; false (and nothing) when a character has no GBK form.
bool ToGbk(const QString &text, QByteArray *out);

// The page with every charset its meta tags declare set to `charset`: the
// page says the charset it goes in.
QString DeclareCharset(const QString &html, const QString &charset);

} // namespace KzMailLayout
