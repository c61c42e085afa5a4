#pragma once

#include <QList>
#include <QString>

#include "client/kit/KzColumnRows.h"

// The columns of the documents a party's detail tabs list (quotations, sale
// orders and returns, contracts, expenses, consignments, purchase orders and
// returns), the same in every window that lists them. Counts and sums sit
// in the footers; what the document's own dialog decides is read-only.

// A column of a document field: the editor follows the field's kind (money,
// tick, memo, date), numbers and names get room to show whole.
KzColumnRow kzDealColumn(const QString &field, const QString &captionKey);
// The column of a row's currency (gone when currencies are off).
KzColumnRow kzCurrencyColumn();
// The warehouse's name, read-only.
KzColumnRow kzStorageColumn();
KzColumnRow kzCountedColumn(KzColumnRow column);
KzColumnRow kzSummedColumn(KzColumnRow column);
KzColumnRow kzReadOnlyColumn(KzColumnRow column);

QList<KzColumnRow> kzQuoteTabColumns();
QList<KzColumnRow> kzSaleTabColumns();
QList<KzColumnRow> kzSalebackTabColumns();
// Number, name, party, contact, the three dates, money, type, owner,
// execution, description, memo, review flag, reviewer and date, three custom
// texts, three selects, two dates, and the currency last.
QList<KzColumnRow> kzContractTabColumns();
// Date, user, money, currency, type, memo, review flag, date and reviewer,
// six custom texts, four selects, four numbers, the estimate and its user.
QList<KzColumnRow> kzExpenseTabColumns();
QList<KzColumnRow> kzConsignmentTabColumns();
