#include "client/core/KzClientPeriods.h"

#include "client/core/KzUiText.h"

namespace KzClientPeriods {

const QStringList &keys()
{
    static const QStringList k = {
        QStringLiteral("SalesManagerForm_Lastyear"),  QStringLiteral("SalesManagerForm_Thisyear"),
        QStringLiteral("SalesManagerForm_Lastmonth"), QStringLiteral("SalesManagerForm_Thismonth"),
        QStringLiteral("SalesManagerForm_Lastweek"),  QStringLiteral("SalesManagerForm_Thisweek"),
        QStringLiteral("SalesManagerForm_Yesterday"), QStringLiteral("SalesManagerForm_Today"),
    };
    return k;
}

QStringList names()
{
    QStringList out;
    for (const QString &key : keys())
        out << kzUiText(key);
    return out;
}

namespace {

void wholeYear(const QDate &d, QDate &start, QDate &end)
{
    start = QDate(d.year(), 1, 1);
    end = QDate(d.year(), 12, 31);
}

void wholeMonth(const QDate &d, QDate &start, QDate &end)
{
    start = QDate(d.year(), d.month(), 1);
    end = start.addMonths(1).addDays(-1);
}

void wholeWeek(const QDate &d, QDate &start, QDate &end)
{
    start = d.addDays(1 - d.dayOfWeek()); // Monday
    end = start.addDays(6);
}

} // namespace

bool range(int index, const QDate &d, QDate &start, QDate &end)
{
    switch (index) {
    case 0: wholeYear(d.addMonths(-12), start, end); return true;
    case 1: wholeYear(d, start, end); return true;
    case 2: wholeMonth(d.addMonths(-1), start, end); return true;
    case 3: wholeMonth(d, start, end); return true;
    case 4: wholeWeek(d.addDays(-7), start, end); return true;
    case 5: wholeWeek(d, start, end); return true;
    case 6: start = end = d.addDays(-1); return true;
    case 7: start = end = d; return true;
    default: return false;
    }
}

} // namespace KzClientPeriods
