/*
 * Answers a mail row's texts, key, font and sort order from the loaded packet the rows share. A
 * text is made when text() is first asked for its column, then kept in m_texts with a bit in
 * m_made. Painting reads through data() and sorting through operator<, and both end in text()
 * unless dates can be compared as numbers. What setData() stores later replaces the packet's value
 * for this row, while the packet itself stays unchanged.
 */
#include "client/communication/MailListItem.h"

#include <QFont>
#include <QTreeWidget>

#include "common/dataset/KzFieldValue.h"

QString kzMailListDateText(const QDateTime &at)
{
    if (!at.isValid())
        return QString();
    const QDate d = at.date();
    const QTime t = at.time();
    if (d.year() < 1000 || d.year() > 9999)
        return at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Four year digits, four pairs and four separators make 16. The buffer starts uninitialized,
    // so the calls below must fill every position.
    QString out(16, Qt::Uninitialized);
    QChar *c = out.data();
    // Writes from the last digit back, which pads with zeros: 7 in two digits puts '7' at c[1],
    // then '0' at c[0].
    auto put = [&c](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            c[i] = QChar(u'0' + value % 10);
            value /= 10;
        }
        c += digits;
    };
    put(d.year(), 4);
    *c++ = u'-';
    put(d.month(), 2);
    *c++ = u'-';
    put(d.day(), 2);
    *c++ = u' ';
    put(t.hour(), 2);
    *c++ = u':';
    put(t.minute(), 2);
    return out;
}

QString KzMailListRows::fieldText(qsizetype row, int field) const
{
    return field < 0 ? QString() : kzFieldValueText(packet.fields.at(field).type, packet.rows.cell(row, field));
}

KzMailListItem::KzMailListItem(std::shared_ptr<const KzMailListRows> rows, qsizetype row, qint64 minute, bool unread)
    : QTreeWidgetItem(Type), m_rows(std::move(rows)), m_row(row), m_minute(minute), m_unread(unread)
{
}

qint64 KzMailListItem::minuteOf(const QDateTime &at)
{
    if (!at.isValid())
        return kNoDate;
    const QDate d = at.date();
    if (d.year() < 1000 || d.year() > 9999)
        return kTextOnly;
    const QTime t = at.time();
    // Seconds are dropped as in the text, so 09:05:10 and 09:05:50 both add 545 to the day's
    // multiple of 1440 and sort as equal.
    return d.toJulianDay() * 1440 + t.hour() * 60 + t.minute();
}

QVariant KzMailListItem::data(int column, int role) const
{
    if (column < 0 || column >= Columns)
        return QTreeWidgetItem::data(column, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return text(column);
    case Qt::UserRole:
        if (column == 0)
            return id();
        break;
    case Qt::FontRole: {
        // An unread mail is bold in every column, a read one explicitly
        // not; given here rather than stored five times a row. A font set
        // later (the mail read) is stored and wins.
        QVariant set = QTreeWidgetItem::data(column, role);
        if (set.isValid())
            return set;
        static const QFont normal = [] {
            QFont f;
            f.setBold(false);
            return f;
        }();
        static const QFont bold = [] {
            QFont f;
            f.setBold(true);
            return f;
        }();
        return m_unread ? bold : normal;
    }
    default: break;
    }
    return QTreeWidgetItem::data(column, role);
}

void KzMailListItem::setData(int column, int role, const QVariant &value)
{
    if (column >= 0 && column < Columns) {
        // Kept before the base call, because a view told of the change reads back through data().
        // The bit stops text() from writing the packet's text over it.
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            m_texts[size_t(column)] = value.toString();
            m_made |= 1u << column;
            // A date text set from outside need not match the minute any more, so this row is
            // compared by text from now on.
            if (column == DateColumn)
                m_minute = kTextOnly;
        } else if (role == Qt::UserRole && column == 0) {
            m_id = value.toString();
            m_idSet = true;
        }
    }
    // The plain item tells the view.
    QTreeWidgetItem::setData(column, role, value);
}

bool KzMailListItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (other.type() != Type || column < 0 || column >= Columns)
        return QTreeWidgetItem::operator<(other);
    const auto &that = static_cast<const KzMailListItem &>(other);
    if (column == DateColumn && m_minute != kTextOnly && that.m_minute != kTextOnly)
        return m_minute < that.m_minute;
    return text(column) < that.text(column);
}

const QString &KzMailListItem::text(int column) const
{
    if (!(m_made & (1u << column))) {
        const int field = m_rows->columns[size_t(column)];
        // The date is formatted here rather than by fieldText(), so that the text agrees with the
        // minute that sorts it.
        m_texts[size_t(column)] = column == DateColumn
            ? (field < 0 ? QString() : kzMailListDateText(m_rows->packet.rows.cell(m_row, field).toDateTime()))
            : m_rows->fieldText(m_row, field);
        m_made |= 1u << column;
    }
    return m_texts[size_t(column)];
}

QString KzMailListItem::id() const
{
    return m_idSet ? m_id : m_rows->fieldText(m_row, m_rows->id);
}
