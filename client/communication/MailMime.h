#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One received mail taken apart: its headers decoded to Unicode, the text of
// its last text part as the body, every other part an attachment. Parts
// nested at any depth are read in order. Parsing keeps no state between
// mails, so threads parse side by side.
struct KzMailAttachment
{
    QString name;       // a safe base name; "unknown" when the part has none
    QByteArray content; // transfer encoding removed
    int type = 2;       // 1: an image the body shows by its Content-ID, 2: a file
    QString contentId;  // without the angle brackets
};

struct KzParsedMail
{
    QString subject, from, to, cc, bcc, replyTo;
    QDateTime date;
    int priority = 3; // 1 highest .. 5 lowest
    QString receiptAddress, receiptUser;
    QString body;
    QString charset; // the mail's, or its last text part's
    QList<KzMailAttachment> attachments;
    // The structure could not be read: the body is the raw text.
    bool malformed = false;
};

namespace KzMailMime {

// GMime set up once for the process, before any of its use (parsing here,
// laying out in MailLayout).
void initGMime();

// A header block that no empty line closes (the line after it holds text,
// blanks or binary bytes) ends where its header lines end, and the rest is
// the body. A text part that is not HTML becomes HTML that keeps its lines.
// With `readAs`, every text part is read by that charset instead of its own
// (the charset the user chose for a stored mail).
KzParsedMail parse(const QByteArray &raw, const QString &readAs = QString());
// The same from a file (the fetched mail in the receive thread's folder).
KzParsedMail parseFile(const QString &path);

// Plain text as HTML that shows and quotes with its lines: characters HTML
// gives a meaning to escaped, each line break a <br>, runs of blanks kept.
QString PlainTextToHtml(const QString &text);

// "Name <address>" → name and address; a bare address has no name.
void splitAddress(const QString &text, QString *name, QString *address);

} // namespace KzMailMime
