#include "client/admin/UiTextAreas.h"

#include <QHash>
#include <QRegularExpression>

#include "client/core/KzUiText.h"
#include "common/schema/KzSchemaText.h"
#include "common/types/KzError.h"

namespace {

// Where a row of a table stands, for the reader's errors.
struct Place
{
    QString source;
    int line = 0;
};

struct Item
{
    QString text;
    Place place;
};

// An area as read, before the lists of its areas are joined into its own.
struct ReadArea
{
    KzUiTextArea area;
    Place place;
    int file = 0; // the order of its file among those read
    QList<Item> items;
    QStringList children;
};

[[noreturn]] void refuse(const Place &place, const QString &reason)
{
    throw KzError(KzSchemaText::location(place.source, place.line, reason));
}

bool isAreaName(const QString &word)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return shape.match(word).hasMatch();
}

// A whole key, a key prefix closed by "*", or "@<area>".
bool isListItem(const QString &word)
{
    static const QRegularExpression shape(QStringLiteral("^(@[A-Za-z_][A-Za-z0-9_]*|[A-Za-z0-9_]+\\*?)$"));
    return shape.match(word).hasMatch();
}

QStringList wordsOf(const QString &line)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return line.split(blanks, Qt::SkipEmptyParts);
}

// Reads the tables row by row: "area <name> under <parent>" opens an area,
// indented lines add to its list. A module keeps its areas in a file of its
// own, which may be read before the file that holds the root or the parent
// it stands under: parents are resolved, and the lists joined, once every
// file is read. The tree's order is the reading order, the root's file first.
class AreaReader
{
public:
    void read(const QString &source, const QString &text)
    {
        QString body = text;
        if (body.startsWith(QChar(0xFEFF)))
            body.remove(0, 1);
        const QStringList lines = body.split(u'\n');
        bool inArea = false;
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            if (line.endsWith(u'\r'))
                line.chop(1);
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
                continue;
            const Place place{source, i + 1};
            if (!line.front().isSpace()) {
                openArea(place, wordsOf(trimmed));
                inArea = true;
            } else if (!inArea) {
                refuse(place, QStringLiteral("a key list before the first area"));
            } else {
                addItems(place, wordsOf(trimmed));
            }
        }
        ++m_files;
    }

    QList<KzUiTextArea> finish()
    {
        if (m_read.isEmpty())
            throw KzError(QStringLiteral("the UI-text area table has no areas"));
        const qsizetype root = findRoot();
        placeUnderParents(root);
        // Tree order: a parent before its areas, each parent's areas in the
        // order they were read.
        QList<qsizetype> order;
        order.reserve(m_read.size());
        appendSubtree(root, order);
        for (qsizetype i = 0; i < m_read.size(); ++i) {
            if (!order.contains(i))
                refuse(m_read[i].place,
                       QStringLiteral("area %1 is not below the root %2")
                           .arg(m_read[i].area.name, m_read[root].area.name));
        }
        // Backwards: an area's own areas come after it, so their lists are
        // ready when its own is joined. The root keeps the empty list.
        for (qsizetype i = order.size() - 1; i > 0; --i)
            m_read[order[i]].area.keyList = joinedList(m_read[order[i]]);
        QList<KzUiTextArea> areas;
        areas.reserve(order.size());
        for (const qsizetype i : std::as_const(order))
            areas << m_read[i].area;
        return areas;
    }

private:
    void openArea(const Place &place, const QStringList &words)
    {
        const bool shaped = words.first() == QLatin1String("area")
            && (words.size() == 2 || (words.size() == 4 && words[2] == QLatin1String("under")));
        if (!shaped)
            refuse(place, QStringLiteral("expected \"area <name> under <parent>\""));
        const QString &name = words[1];
        const QString parent = words.size() == 4 ? words[3] : QString();
        if (!isAreaName(name))
            refuse(place, QStringLiteral("\"%1\" is not a valid area name").arg(name));
        if (m_index.contains(name))
            refuse(place, QStringLiteral("area %1 given twice").arg(name));
        const QString captionKey = kzUiTextAreaCaptionKey(name);
        const QString caption = kzDefaultUiText(captionKey);
        if (caption.isEmpty())
            refuse(place,
                   QStringLiteral("area %1 has no caption: no default text has the key %2").arg(name, captionKey));
        m_index.insert(name, m_read.size());
        m_read << ReadArea{KzUiTextArea{name, parent, caption, QString()}, place, m_files, {}, {}};
    }

    void addItems(const Place &place, const QStringList &words)
    {
        ReadArea &area = m_read.last();
        if (area.area.parent.isEmpty())
            refuse(place, QStringLiteral("the root %1 shows every text and takes no key list").arg(area.area.name));
        for (const QString &word : words) {
            if (!isListItem(word))
                refuse(
                    place,
                    QStringLiteral("\"%1\" is neither a key, a key prefix closed by \"*\" nor \"@<area>\"").arg(word));
            area.items << Item{word, place};
        }
    }

    // The one area without a parent.
    qsizetype findRoot() const
    {
        qsizetype root = -1;
        for (qsizetype i = 0; i < m_read.size(); ++i) {
            if (!m_read[i].area.parent.isEmpty())
                continue;
            if (root >= 0)
                refuse(m_read[i].place,
                       QStringLiteral("area %1 has no parent: only one area, %2, is the root")
                           .arg(m_read[i].area.name, m_read[root].area.name));
            root = i;
        }
        if (root < 0)
            refuse(m_read.first().place, QStringLiteral("no area is the root: every area stands under a parent"));
        return root;
    }

    // Each area joins its parent's areas: those of the root's file first,
    // then the other files' in the order they were read.
    void placeUnderParents(qsizetype root)
    {
        const int rootFile = m_read[root].file;
        for (const bool fromRootFile : {true, false}) {
            for (const ReadArea &read : std::as_const(m_read)) {
                if (read.area.parent.isEmpty() || (read.file == rootFile) != fromRootFile)
                    continue;
                const auto parent = m_index.constFind(read.area.parent);
                if (parent == m_index.constEnd())
                    refuse(read.place,
                           QStringLiteral("parent %1 of area %2 is no area").arg(read.area.parent, read.area.name));
                m_read[*parent].children << read.area.name;
            }
        }
    }

    void appendSubtree(qsizetype at, QList<qsizetype> &order) const
    {
        order << at;
        for (const QString &child : m_read[at].children)
            appendSubtree(m_index.value(child), order);
    }

    // A list of its own, its "@<area>" items replaced by those areas' lists;
    // without one, a parent joins the lists of all its areas.
    QString joinedList(const ReadArea &read) const
    {
        QString list;
        if (read.items.isEmpty()) {
            for (const QString &child : read.children)
                kzAppendKeyList(list, m_read[m_index.value(child)].area.keyList);
            return list;
        }
        for (const Item &item : read.items) {
            if (!item.text.startsWith(u'@')) {
                kzAppendKeyList(list, item.text);
                continue;
            }
            const QString child = item.text.mid(1);
            if (!read.children.contains(child))
                refuse(
                    item.place,
                    QStringLiteral("%1 in the list of area %2 names none of its areas").arg(item.text, read.area.name));
            kzAppendKeyList(list, m_read[m_index.value(child)].area.keyList);
        }
        return list;
    }

    QList<ReadArea> m_read;
    QHash<QString, qsizetype> m_index;
    int m_files = 0;
};

} // namespace

QList<KzUiTextArea> kzParseUiTextAreas(const QList<QPair<QString, QString>> &files)
{
    AreaReader reader;
    for (const auto &[source, text] : files)
        reader.read(source, text);
    return reader.finish();
}

const QList<KzUiTextArea> &kzUiTextAreas()
{
    static const QList<KzUiTextArea> areas =
        kzParseUiTextAreas(KzSchemaText::readBuiltinFolder(QStringLiteral(":/kz/uitextareas")));
    return areas;
}

QString kzUiTextAreaCaptionKey(const QString &area)
{
    return QStringLiteral("CustomFieldManagerForm_") + area;
}

QString kzUiTextAreaKeyList(const QString &area)
{
    static const QHash<QString, QString> lists = [] {
        QHash<QString, QString> byName;
        for (const KzUiTextArea &row : kzUiTextAreas())
            byName.insert(row.name, row.keyList);
        return byName;
    }();
    return lists.value(area);
}

void kzAppendKeyList(QString &list, const QString &more)
{
    if (more.isEmpty())
        return;
    if (list.isEmpty())
        list = more;
    else
        list += QLatin1Char(',') + more;
}

bool kzKeyListMatches(const QString &list, const QString &key)
{
    if (list.isEmpty())
        return true;
    for (const QStringView item : QStringView(list).split(QLatin1Char(','))) {
        if (item.endsWith(QLatin1Char('*')) ? key.startsWith(item.chopped(1)) : key == item)
            return true;
    }
    return false;
}
