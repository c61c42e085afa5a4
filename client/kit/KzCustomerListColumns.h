#pragma once

#include <QList>
#include <QString>

#include "client/kit/KzColumnRows.h"

// The caption key of a customer field ("CustomerForm_" and the field; the
// place fields have short keys).
QString kzCustomerFieldCaptionKey(const QString &field);

// The customer list's columns, wherever customers are listed (the customer
// window, a channel's customers): the key (hidden), number, name, owner's
// department and name (read-only), the place and contact dates, the points,
// the detail lookups, bank and tax data, the 24 demands, the custom texts,
// selects, dates and numbers, the memos and the class.
QList<KzColumnRow> kzCustomerListColumns();
