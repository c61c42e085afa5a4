#pragma once

#include <QHash>
#include <QPair>
#include <QString>

#include <memory>

// The rows of table SQLText as an engine looks them up: QueryName ->
// (SQLText, AccessText).
using KzQueryTexts = QHash<QString, QPair<QString, QString>>;

// One read-only copy of the query texts for every engine of the process.
// A server pools many engines on the same database, each of which loads the
// whole table; kept apart, every engine held its own copy of the texts
// (megabytes each). An engine hands the rows it read to share() and keeps
// the snapshot it gets back: the one another engine already holds when the
// rows are the same, else a new one whose texts are the program's own
// catalogue strings wherever they are equal to them.
class KzSharedQueryTexts
{
public:
    static std::shared_ptr<const KzQueryTexts> share(KzQueryTexts &&texts);
    // How many different snapshots engines hold now (for tests and benchmarks).
    static int liveSnapshots();
};
