#pragma once

#include <QDateTime>
#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>

#include <array>
#include <limits>
#include <memory>

#include "common/packet/DataPacket.h"

// "yyyy-MM-dd HH:mm" written digit by digit: QDateTime::toString reads its
// format again for every one of 100,000 rows. Other years go through Qt.
QString kzMailListDateText(const QDateTime &at);

// The rows of the folder a list shows, as loaded, shared by its items: an
// item makes its texts from them when they are first asked for (the view
// asks for the rows it paints, a sort for its column), so opening a folder
// of 100,000 mails makes no text for the rows nobody looks at.
struct KzMailListRows
{
    KzDataPacket packet;
    // The fields of the list's columns (from, to, subject, date, size) and
    // of the mail's key; -1 when the statement lacks one.
    std::array<int, 5> columns{};
    int id = -1;

    QString fieldText(qsizetype row, int field) const;
};

// A listed mail. Sorting a folder of 100,000 mails compares its sort column
// about a million times: the date column (the one the list opens sorted by)
// compares the minute it shows as a number, in the same order as its text;
// the others compare their texts, made once and kept. The texts and the
// mail's key are answered from the row itself rather than stored in the
// plain item's role lists, which grow a step per column set (a dozen
// allocations a row); a text or key set later is kept here as well, so the
// row shows it.
class KzMailListItem : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;
    static constexpr int Columns = 5;
    static constexpr int DateColumn = 3;

    KzMailListItem(std::shared_ptr<const KzMailListRows> rows, qsizetype row, qint64 minute, bool unread);

    // The minute a date shows, as a number ordered as its text; kNoDate for
    // none (an empty text, first), kTextOnly for a year the text writes
    // otherwise (compared as text).
    static constexpr qint64 kNoDate = std::numeric_limits<qint64>::min();
    static constexpr qint64 kTextOnly = std::numeric_limits<qint64>::max();
    static qint64 minuteOf(const QDateTime &at);

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant &value) override;
    bool operator<(const QTreeWidgetItem &other) const override;

private:
    const QString &text(int column) const;
    QString id() const;

    std::shared_ptr<const KzMailListRows> m_rows;
    qsizetype m_row;
    qint64 m_minute;
    mutable std::array<QString, Columns> m_texts;
    mutable unsigned m_made = 0; // bit c: m_texts[c] made
    QString m_id;
    bool m_idSet = false;
    const bool m_unread;
};
