/*
 * Turns free address text into a mail search in steps: split into lines, keep those that are mail
 * addresses, then search by sender.
 */
#include "client/kit/KzMailAddresses.h"

#include <QRegularExpression>

#include "common/util/KzUtils.h"

QStringList kzAddressLines(const QString &text)
{
    // CRLF stands first so it counts as one break. "one\r\n\r\n two " splits into "one", "" and "
    // two ", giving "one" and "two".
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString &line : text.split(breaks))
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines << trimmed;
    return lines;
}

QList<IKzMessagingServices::MailSearchCondition> kzSenderConditions(const QString &addresses)
{
    QList<IKzMessagingServices::MailSearchCondition> conditions;
    for (const QString &address : kzAddressLines(addresses))
        if (IsEmailAddress(address))
            conditions.append({QStringLiteral("Mail_Info_Form"), address});
    return conditions;
}

void kzSearchMailFrom(const QString &addresses)
{
    const auto conditions = kzSenderConditions(addresses);
    if (!conditions.isEmpty())
        KzMessagingFace::get().SearchMail(conditions);
}
