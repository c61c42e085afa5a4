/*
 * Turns the registered rows into one flat list of check boxes for the rights matrix and indexes it
 * by page, panel and name. The constructor does this in a single pass; the lookups afterwards only
 * read. get() shares one vocabulary and builds another when the generation of the rows changes.
 * The operation table ties each page to its rights bit.
 */
#include "client/admin/RightClasses.h"

#include <memory>

namespace {

// Indexed by the operation or page number cast to int, so a row moved here must move in
// KzRightOperation and KzRightPage too.
const KzRightOperationInfo kOperations[] = {
    {"ReadOnly", KzRightBits::ReadOnly, rtEdit, roReadOnly},
    {"New", KzRightBits::New, rtEdit, roInsert},
    {"Edit", KzRightBits::Edit, rtEdit, roEdit},
    {"Delete", KzRightBits::Delete, rtEdit, roDelete},
    {"System", KzRightBits::System, rtSystem, roReadOnly},
};

} // namespace

const KzRightOperationInfo &kzRightOperationInfo(KzRightOperation operation)
{
    return kOperations[int(operation)];
}

bool kzRightOperationOfSuffix(const QString &suffix, KzRightOperation &operation)
{
    for (int i = 0; i < KzRightPage::Count; ++i)
        if (suffix == QLatin1String(kOperations[i].suffix)) {
            operation = KzRightOperation(i);
            return true;
        }
    return false;
}

const KzRightVocabulary &KzRightVocabulary::get()
{
    // Made again once the registered rows changed (tests register modules
    // in turn); the program registers every module once, before any window.
    static std::unique_ptr<KzRightVocabulary> vocabulary;
    static int generation = -1;
    if (!vocabulary || generation != kzRightRows().generation()) {
        // Replacing the object frees the one before; references and box pointers taken from it end
        // here.
        vocabulary = std::make_unique<KzRightVocabulary>(kzRightRows());
        generation = kzRightRows().generation();
    }
    return *vocabulary;
}

KzRightVocabulary::KzRightVocabulary(const KzRightRows &rows)
{
    for (int page = 0; page < KzRightPage::Count; ++page) {
        // Parts of one panel follow each other: same rank, same title.
        int tag = 0;
        for (const KzRightPart &part : rows.page(page)) {
            QList<KzRightPanel> &panels = m_panels[page];
            // Only the last panel is compared: parts of one title with another panel between them
            // make two panels.
            if (panels.isEmpty() || panels.last().titleKey != part.titleKey || panels.last().rank != part.rank) {
                KzRightPanel panel;
                panel.page = page;
                panel.index = int(panels.size());
                panel.rank = part.rank;
                panel.titleKey = part.titleKey;
                panels.append(panel);
                tag = 0;
            }
            KzRightPanel &panel = panels.last();
            for (const KzRightPart::Cell &cell : part.cells) {
                // A mask of 0 offers the class on every page, else bit n stands for page n: 5
                // means ReadOnly and Edit.
                if (cell.offers != 0 && !(cell.offers & (1 << page)))
                    continue;
                KzRightBox box;
                box.className = cell.name;
                box.operation = KzRightOperation(page);
                box.name = cell.name + QLatin1Char('_') + QLatin1String(kOperations[page].suffix);
                box.page = page;
                box.panel = panel.index;
                // A hidden box takes no cell: shown, hidden, shown gives the tags 0, -1, 1.
                box.tag = cell.shown ? tag++ : -1;
                box.captionKey = cell.captionKey;
                box.serverRoadsOnly = cell.serverRoadsOnly;
                // The size before the append is the new box's index, so both entries come before
                // m_boxes grows.
                panel.boxes.append(int(m_boxes.size()));
                m_boxIndex.insert(box.name, int(m_boxes.size()));
                m_boxes.append(box);
                if (!m_classes.contains(cell.name))
                    m_classes.append(cell.name);
            }
        }
    }
}

const KzRightBox *KzRightVocabulary::box(const QString &name) const
{
    const auto it = m_boxIndex.constFind(name);
    return it == m_boxIndex.constEnd() ? nullptr : &m_boxes.at(*it);
}

QList<int> KzRightVocabulary::boxesOfClass(const QString &className) const
{
    QList<int> found;
    for (int i = 0; i < m_boxes.size(); ++i)
        if (m_boxes.at(i).className == className)
            found.append(i);
    return found;
}

QString KzRightVocabulary::outerPageKey(int outerPage)
{
    return outerPage == 0 ? QStringLiteral("RightFormDataEdit") : QStringLiteral("RightFormSystem");
}

QString KzRightVocabulary::dataPageKey(int dataPage)
{
    // Takes 0 to 3 only; the System page has its title from outerPageKey().
    static const char *const keys[] = {"RightFormReadOnly", "RightFormNew", "RightFormEdit", "RightFormDelete"};
    return QString::fromLatin1(keys[dataPage]);
}
