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
// indented lines add to its list. The lists are joined once every area is
// known, because a parent's list names areas that come after it.
class AreaReader
{
public:
    void read(const QString &source, const QString &text)
    {
        QString body = text;
        if (body.startsWith(QChar(0xFEFF)))
            body.remove(0, 1);
        const QStringList lines = body.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            if (line.endsWith(u'\r'))
                line.chop(1);
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
                continue;
            const Place place{source, i + 1};
            if (line.front().isSpace())
                addItems(place, wordsOf(trimmed));
            else
                openArea(place, wordsOf(trimmed));
        }
    }

    QList<KzUiTextArea> finish()
    {
        if (m_areas.isEmpty())
            throw KzError(QStringLiteral("the UI-text area table has no areas"));
        // Backwards: an area's own areas come after it, so their lists are
        // ready when its own is joined. The root keeps the empty list.
        for (qsizetype i = m_areas.size() - 1; i > 0; --i)
            m_areas[i].area.keyList = joinedList(m_areas[i]);
        QList<KzUiTextArea> areas;
        areas.reserve(m_areas.size());
        for (const ReadArea &read : std::as_const(m_areas))
            areas << read.area;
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
        if (m_areas.isEmpty() && !parent.isEmpty())
            refuse(place, QStringLiteral("the first area, %1, is the root and stands under no parent").arg(name));
        if (!m_areas.isEmpty() && parent.isEmpty())
            refuse(place, QStringLiteral("area %1 has no parent: only the first area is the root").arg(name));
        if (!parent.isEmpty() && !m_index.contains(parent))
            refuse(place, QStringLiteral("parent %1 of area %2 is no area given before it").arg(parent, name));
        const QString captionKey = kzUiTextAreaCaptionKey(name);
        const QString caption = kzDefaultUiText(captionKey);
        if (caption.isEmpty())
            refuse(place,
                   QStringLiteral("area %1 has no caption: no default text has the key %2").arg(name, captionKey));
        if (!parent.isEmpty())
            m_areas[m_index.value(parent)].children << name;
        m_index.insert(name, m_areas.size());
        m_areas << ReadArea{KzUiTextArea{name, parent, caption, QString()}, {}, {}};
    }

    void addItems(const Place &place, const QStringList &words)
    {
        if (m_areas.isEmpty())
            refuse(place, QStringLiteral("a key list before the first area"));
        ReadArea &area = m_areas.last();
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

    // A list of its own, its "@<area>" items replaced by those areas' lists;
    // without one, a parent joins the lists of all its areas.
    QString joinedList(const ReadArea &read) const
    {
        QString list;
        if (read.items.isEmpty()) {
            for (const QString &child : read.children)
                kzAppendKeyList(list, m_areas[m_index.value(child)].area.keyList);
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
            kzAppendKeyList(list, m_areas[m_index.value(child)].area.keyList);
        }
        return list;
    }

    QList<ReadArea> m_areas;
    QHash<QString, qsizetype> m_index;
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
