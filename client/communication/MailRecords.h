#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The records the mail store, the composer and the mail threads pass
// between them. The threads see only these and the store's interface
// (MailStore.h), never the store itself.

// The attachment rows' type of the message as it was received, kept beside
// the mail (never listed as an attachment): it holds every byte read, and a
// charset chosen later decodes from it.
inline constexpr int kzMailSourceType = 3;

struct TMail_AttachmentInfo
{
    int AttachmentInfo_Type = 2; // 1: an image the body shows, 2: a file
    QString AttachmentInfo_Name;
    QString AttachmentPath;
    QByteArray Mail_AttachmentInfo_Content;
    qint64 AttachmentInfo_Size() const { return Mail_AttachmentInfo_Content.size(); }
    bool IsEmpty() const { return Mail_AttachmentInfo_Content.isEmpty(); }
};

// One mail as the composer, the threads and the store pass it on.
struct TMail_Info
{
    TMail_Info();
    QString Mail_Config_ID, Mail_Info_Type, Mail_Info_ID, Mail_Info_Subject;
    QDateTime Mail_Info_Date, Mail_Info_SaveDate;
    int Mail_Info_Priority = 3;
    QString Mail_Info_Form, Mail_Info_To, Mail_Info_Content, Mail_Info_Format, Mail_Info_Reply, Mail_Info_CC,
        Mail_Info_BCC;
    bool Mail_Info_Receipt = false;
    QString Mail_Info_ReceiptAddress, Mail_Info_ReceiptUser, Mail_Info_CharSet;
    QStringList Mail_Info_MailList;
    QList<TMail_AttachmentInfo> Mail_AttachmentInfoList;
    // A received mail: the message as read from the server (stored as an
    // attachment row of type kzMailSourceType).
    QByteArray Mail_Info_Source;
    // Characters of the content plus the attachments' bytes.
    qint64 Mail_Info_Size() const;
};

// What a receive or send thread needs of an account.
struct TMailConfig
{
    QString POPServer;
    int POPPort = 110;
    QString SMTPServer;
    int SMTPPort = 25;
    QString Account, Password;
    bool POPDelete = true; // true keeps the mails on the server
    bool SMTPValidate = true;
    bool UseSSL = false;
};

// The user's proxy row; stored, not used for connecting.
struct TProxyConfig
{
    QString Version, Host;
    int Port = 0;
    QString User, Password;
    bool IsUsed = false;
};

// The key a received mail is stored and indexed by: "<uid>@<account>", as
// unique ids are unique per mailbox only.
QString kzMailIndexText(const QString &uid, const QString &Mail_Config_ID);
