#pragma once

#include <QDate>
#include <QStringList>

// The eight periods of the period pickers (last year ... today).
namespace KzClientPeriods {

// Their UI-text keys in picker order.
const QStringList &keys();
// The texts, in picker order.
QStringList names();
// The index the pickers start on (this month).
constexpr int DefaultIndex = 3;
// Sets start and end to the period's first and last day from the date d;
// false (nothing changed) for an unknown index.
bool range(int index, const QDate &d, QDate &start, QDate &end);

} // namespace KzClientPeriods
