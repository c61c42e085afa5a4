/*
 * Turns each module's panel rows into one part per page and keeps the parts in a process-wide list
 * that is read page by page. New rows are checked on their own first, then against the parts of
 * the other modules, and a fault is thrown before the stored list is touched. A generation number
 * goes up with each change, so a reader can tell that the page it copied earlier is stale.
 */
#include "client/kit/KzRightRows.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace {

// Indexed by the KzRightPage constants, so the order must follow them; the names also end the box
// keys in checkAgainst.
const char *const kPageNames[KzRightPage::Count] = {"ReadOnly", "New", "Edit", "Delete", "System"};

[[noreturn]] void rowFault(const QString &module, const QString &what)
{
    throw std::logic_error("rights rows of " + module.toStdString() + ": " + what.toStdString());
}

// The parts a module's rows make, one per page of each row.
QList<KzRightPart> partsOf(const QString &module, std::span<const KzRightPanelRow> rows)
{
    QList<KzRightPart> parts;
    for (const KzRightPanelRow &row : rows)
        for (int page = 0; page < KzRightPage::Count; ++page) {
            // Page numbers are bit positions: ReadDelete is 1 | 8 = 9, so such a row makes a part
            // for page 0 and one for page 3.
            if (!(row.pages & (1 << page)))
                continue;
            KzRightPart part;
            part.module = module;
            part.page = page;
            part.rank = row.rank;
            part.part = row.part;
            part.titleKey = QString::fromLatin1(row.titleKey);
            // Each part takes all cells of its row, even those with no box on this page; offers
            // goes along so that a reader can tell them apart, as boxStands does.
            for (const KzRightCell &cell : row.cells)
                part.cells.append({QString::fromLatin1(cell.name), cell.offers, cell.shown,
                                   cell.captionKey ? QString::fromLatin1(cell.captionKey)
                                                   : QStringLiteral("RightForm_") + QString::fromLatin1(cell.name),
                                   cell.serverRoadsOnly});
            parts.append(part);
        }
    return parts;
}

// With offers 5 (ReadOnly and Edit) a cell has boxes on pages 0 and 2; with offers 0 it has one
// wherever its panel stands.
bool boxStands(const KzRightPart::Cell &cell, int page)
{
    return cell.offers == 0 || (cell.offers & (1 << page));
}

// The module's own faults: a cell of no box, an operation of no panel, a
// class offering other operations in another cell.
void checkModule(const QString &module, std::span<const KzRightPanelRow> rows)
{
    QHash<QString, int> offered;  // class -> its offers, where given
    QHash<QString, int> standing; // class -> the pages it has a box on
    for (const KzRightPanelRow &row : rows)
        for (const KzRightCell &cell : row.cells) {
            // A null name becomes an empty one and is refused by the same test.
            const QString name = QString::fromLatin1(cell.name ? cell.name : "");
            const QString title = QString::fromLatin1(row.titleKey);
            if (name.isEmpty() || name.contains(QLatin1Char('_')))
                rowFault(module, QStringLiteral("class name \"%1\" in %2").arg(name, title));
            // In a row with pages 7, offers 9 leaves 1, a box on ReadOnly alone, while offers 8
            // leaves 0 and is a fault.
            const int pages = cell.offers == 0 ? row.pages : cell.offers & row.pages;
            if (pages == 0)
                rowFault(module, QStringLiteral("class %1 offers nothing of the pages of %2").arg(name, title));
            // Gathered over all rows, because a class may cover its offers with several panels
            // together.
            standing[name] |= pages;
            if (cell.offers == 0)
                continue;
            // Cells with offers 0 were skipped above, so they never conflict with a cell that
            // names its operations.
            const auto known = offered.constFind(name);
            if (known != offered.constEnd() && *known != cell.offers)
                rowFault(module, QStringLiteral("class %1 offers other operations in %2").arg(name, title));
            offered.insert(name, cell.offers);
        }
    // Has to wait until all rows are read, since a later row may bring the page an earlier cell
    // still lacks.
    for (auto it = offered.constBegin(); it != offered.constEnd(); ++it)
        for (int page = 0; page < KzRightPage::Count; ++page)
            if ((it.value() & (1 << page)) && !(standing.value(it.key()) & (1 << page)))
                rowFault(module,
                         QStringLiteral("class %1 offers %2 but stands in no panel of that page")
                             .arg(it.key(), QLatin1String(kPageNames[page])));
}

// The faults against every part registered: a box twice, panels that
// disagree on their rank or title, a part twice.
void checkAgainst(const QString &module, const QList<KzRightPart> &parts, const QList<KzRightPart> &registered)
{
    QHash<QString, QString> boxes; // "<class>_<page>" -> the panel it stands in
    // The pointers lead into the two lists passed in, which must stay unchanged while the loops
    // run.
    QList<const KzRightPart *> all;
    for (const KzRightPart &part : registered)
        all.append(&part);
    for (const KzRightPart &part : parts)
        all.append(&part);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const KzRightPart &part = *all.at(i);
        // Looks only at earlier parts, so each pair is compared once.
        for (qsizetype j = 0; j < i; ++j) {
            const KzRightPart &other = *all.at(j);
            if (other.page != part.page)
                continue;
            const QString where = QStringLiteral("%1 on %2").arg(part.titleKey, QLatin1String(kPageNames[part.page]));
            // On one page, rank and title belong together one to one. Another module may join a
            // panel by repeating both, but then needs a part number of its own.
            if (other.rank == part.rank && other.titleKey != part.titleKey)
                rowFault(module,
                         QStringLiteral("%1 and %2 share rank %3 on %4")
                             .arg(other.titleKey, part.titleKey)
                             .arg(part.rank)
                             .arg(QLatin1String(kPageNames[part.page])));
            if (other.titleKey == part.titleKey && other.rank != part.rank)
                rowFault(module, QStringLiteral("%1 stands on two ranks").arg(where));
            if (other.titleKey == part.titleKey && other.part == part.part)
                rowFault(module, QStringLiteral("%1 has part %2 twice").arg(where).arg(part.part));
        }
        for (const KzRightPart::Cell &cell : part.cells) {
            if (!boxStands(cell, part.page))
                continue;
            // A key looks like "rcCustomersBase_Edit"; it holds a single underscore because
            // checkModule refuses names containing one.
            const QString box = cell.name + QLatin1Char('_') + QLatin1String(kPageNames[part.page]);
            if (boxes.contains(box))
                rowFault(module,
                         QStringLiteral("class %1 stands twice on %2 (%3 and %4)")
                             .arg(cell.name, QLatin1String(kPageNames[part.page]), boxes.value(box), part.titleKey));
            boxes.insert(box, part.titleKey);
        }
    }
}

} // namespace

void KzRightRows::add(const QString &module, std::span<const KzRightPanelRow> rows)
{
    QList<KzRightPart> others = m_parts;
    // The module's earlier parts leave the copy first, otherwise registering the same rows again
    // would clash with themselves.
    others.removeIf([&](const KzRightPart &part) { return part.module == module; });
    checkModule(module, rows);
    const QList<KzRightPart> parts = partsOf(module, rows);
    checkAgainst(module, parts, others);
    // Reached only when no check threw; until here m_parts holds what it held before the call.
    m_parts = others + parts;
    ++m_generation;
}

void KzRightRows::removeModule(const QString &module)
{
    // Removing a module that has no parts leaves the generation as it was.
    if (m_parts.removeIf([&](const KzRightPart &part) { return part.module == module; }) > 0)
        ++m_generation;
}

QList<KzRightPart> KzRightRows::page(int page) const
{
    QList<KzRightPart> parts;
    for (const KzRightPart &part : m_parts)
        if (part.page == page)
            parts.append(part);
    // No two parts of a page share both rank and part, as checkAgainst refuses that, so the result
    // does not depend on the order of registration.
    std::stable_sort(parts.begin(), parts.end(), [](const KzRightPart &a, const KzRightPart &b) {
        return a.rank != b.rank ? a.rank < b.rank : a.part < b.part;
    });
    return parts;
}

KzRightRows &kzRightRows()
{
    static KzRightRows rows;
    return rows;
}
