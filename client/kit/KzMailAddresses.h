#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "client/faces/KzMessagingServices.h"

// The mail addresses a party's commands hand to the communication module:
// the lines of an address text (one or several joined by CR, LF or CRLF),
// trimmed, empty ones dropped; and the mail search for the senders among
// them (lines that are no mail address add nothing).
QStringList kzAddressLines(const QString &text);
QList<IKzMessagingServices::MailSearchCondition> kzSenderConditions(const QString &addresses);
// Runs the sender search when there is any condition.
void kzSearchMailFrom(const QString &addresses);
