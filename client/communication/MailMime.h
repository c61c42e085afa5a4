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

KzParsedMail parse(const QByteArray &raw);
// The same from a file (the fetched mail in the receive thread's folder).
KzParsedMail parseFile(const QString &path);

// "Name <address>" → name and address; a bare address has no name.
void splitAddress(const QString &text, QString *name, QString *address);

} // namespace KzMailMime
