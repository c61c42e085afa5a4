/*
 * Gives each new mail record a fresh id, totals a mail's size, and builds the text key a received
 * mail is filed under.
 */
#include "client/communication/MailRecords.h"

#include "common/util/KzUtils.h"

TMail_Info::TMail_Info() : Mail_Info_ID(NewGUIDText())
{
}

qint64 TMail_Info::Mail_Info_Size() const
{
    qint64 size = Mail_Info_Content.size();
    for (const TMail_AttachmentInfo &a : Mail_AttachmentInfoList)
        size += a.AttachmentInfo_Size();
    return size;
}

QString kzMailIndexText(const QString &uid, const QString &Mail_Config_ID)
{
    return uid + QLatin1Char('@') + Mail_Config_ID;
}
