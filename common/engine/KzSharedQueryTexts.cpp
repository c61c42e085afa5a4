/*
 * Keeps one snapshot of equal query texts for all engines of the process. share() compares the
 * rows handed in with the snapshots still alive and returns a match or registers a new one. The
 * list holds weak pointers only, so a snapshot dies with its last engine.
 */
#include "common/engine/KzSharedQueryTexts.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <utility>

#include "common/sql/KzCatalogue.h"

namespace {

struct Snapshots
{
    QMutex mutex;
    QList<std::weak_ptr<const KzQueryTexts>> held;
};

Snapshots &snapshots()
{
    static Snapshots instance;
    return instance;
}

// The stored texts are normally the program's own: take the catalogue's
// strings, so that the snapshot adds no second copy of them.
void adoptCatalogueStrings(KzQueryTexts &texts)
{
    const KzCatalogue &catalogue = KzCatalogue::builtIn();
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        const KzCatalogueEntry *entry = catalogue.find(it.key());
        if (!entry)
            continue;
        // Equal by value, yet the assignment matters: QString shares its data implicitly, so the
        // loaded copy is released.
        if (it->first == entry->sqlText)
            it->first = entry->sqlText;
        const QString &access = entry->text(KzDialect::SQLite);
        if (it->second == access)
            it->second = access;
    }
}

} // namespace

std::shared_ptr<const KzQueryTexts> KzSharedQueryTexts::share(KzQueryTexts &&texts)
{
    Snapshots &all = snapshots();
    // Held from search to append, so two engines loading equal rows at once cannot both register
    // them.
    QMutexLocker lock(&all.mutex);
    // Runs backwards so that removing an expired entry does not shift those still to be visited.
    for (qsizetype i = all.held.size() - 1; i >= 0; --i) {
        std::shared_ptr<const KzQueryTexts> live = all.held[i].lock();
        if (!live)
            all.held.removeAt(i);
        else if (*live == texts)
            return live;
    }
    adoptCatalogueStrings(texts);
    auto fresh = std::make_shared<const KzQueryTexts>(std::move(texts));
    all.held.append(fresh);
    return fresh;
}

int KzSharedQueryTexts::liveSnapshots()
{
    Snapshots &all = snapshots();
    QMutexLocker lock(&all.mutex);
    int live = 0;
    for (const auto &weak : std::as_const(all.held))
        live += weak.expired() ? 0 : 1;
    return live;
}
