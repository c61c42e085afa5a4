#include "common/engine/KzDeltaWriter.h"

#include <QScopeGuard>

#include <QHash>
#include <QList>

#include <algorithm>
#include <exception>
#include <optional>

#include "common/engine/KzDbValue.h"
#include "common/engine/KzSqlSplit.h"
#include "common/engine/KzTransactionGuard.h"
#include "common/engine/TKzDataBase.h"
#include "common/packet/DataPacket.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

QString kzConcurrentChangeMessage()
{
    return QStringLiteral("数据已被其他用户修改，请刷新后重试！");
}

namespace {

// The fields an insert writes. Fields naming the same column share a group
// (-1: not a column). Each group is written from its first field with a
// value; a group whose fields are all null is written as null only where
// that equals leaving the column out (`nullWritable`), so that its default
// applies everywhere else.
QList<bool> insertedFields(const QList<int> &group, const QList<bool> &nullWritable, const KzRow &values)
{
    QList<bool> written(group.size(), false);
    QList<bool> claimed(nullWritable.size(), false);
    auto isNullAt = [&values](int f) { return f >= values.size() || kzIsNull(values.at(f)); };
    for (int f = 0; f < group.size(); ++f) {
        const int g = group.at(f);
        if (g < 0 || claimed.at(g) || isNullAt(f))
            continue;
        claimed[g] = true;
        written[f] = true;
    }
    for (int f = 0; f < group.size(); ++f) {
        const int g = group.at(f);
        if (g < 0 || claimed.at(g) || !nullWritable.at(g))
            continue;
        claimed[g] = true;
        written[f] = true;
    }
    return written;
}

// Runs of inserts this long and longer are copied in; shorter ones go one
// row a statement.
constexpr qsizetype kFewestCopiedRows = 8;
// The values one COPY carries at most: they are gathered before they go.
constexpr qsizetype kMostCopiedValues = 128 * 1024;

} // namespace

KzDeltaWriter::KzDeltaWriter(TKzDataBase &db, const QString &table, const QStringList &columns, bool guarded)
    : m_db(db), m_table(table), m_columns(columns), m_guarded(guarded)
{
}

void KzDeltaWriter::apply(const QString &key, const KzDeltaPacket &packet, const LogFn &log)
{
    // The table's columns by their lower-case names: a packet of many fields
    // finds each at once (the first spelling of a name counts).
    QHash<QString, QString> byLowerName;
    byLowerName.reserve(m_columns.size());
    for (const QString &c : m_columns) {
        const QString lower = c.toLower();
        if (!byLowerName.contains(lower))
            byLowerName.insert(lower, c);
    }
    auto columnOf = [&byLowerName](const QString &name) -> QString {
        const auto it = byLowerName.constFind(name.toLower());
        return it == byLowerName.constEnd() ? QString() : *it;
    };
    const QString keyColumn = columnOf(key);
    if (!kzIsPlainIdentifier(key) || keyColumn.isEmpty())
        throw KzError(QStringLiteral("主键字段%1不是表%2的字段！").arg(key, m_table));

    // Packet field -> the table's column (empty: not a column, left out).
    QStringList target;
    target.reserve(packet.fields.size());
    for (const KzFieldDef &f : packet.fields)
        target.append(columnOf(f.name));
    const int keyField = packet.fieldIndex(keyColumn);

    const KzTableDef *schemaTable = KzSchemaNames::instance().table(m_table);
    auto typeOf = [schemaTable](const QString &column) {
        const KzColumnDef *c = schemaTable ? schemaTable->column(column) : nullptr;
        return c ? c->type : KzFieldType::Unknown;
    };
    // SQLite keeps money as REAL, and sums computed in SQL drift below the
    // fourth decimal from the amount the client read: compare at money
    // precision there.
    const bool roundMoney = m_db.dialect() == KzDialect::SQLite;
    auto keyValue = [&](const KzRow &row) -> QVariant {
        if (keyField < 0 || keyField >= row.size() || kzIsNull(row.at(keyField)))
            throw KzError(QStringLiteral("主键字段不能为空！"));
        return row.at(keyField);
    };
    auto value = [](const KzRow &row, int i) -> QVariant { return i < row.size() ? row.at(i) : QVariant(); };
    // A null written to a column without default and NOT NULL stores what
    // leaving the column out would. Writing it keeps the insert of every row
    // the same statement, prepared once.
    QList<int> group(target.size(), -1);
    QList<bool> nullWritable;
    {
        QHash<QString, int> groups;
        for (int f = 0; f < target.size(); ++f) {
            if (target.at(f).isEmpty())
                continue;
            const auto it = groups.constFind(target.at(f).toLower());
            if (it != groups.constEnd()) {
                group[f] = *it;
                continue;
            }
            group[f] = int(nullWritable.size());
            groups.insert(target.at(f).toLower(), group[f]);
            const KzColumnDef *c = schemaTable ? schemaTable->column(target.at(f)) : nullptr;
            nullWritable.append(c && !c->notNull && !c->defaultValue.isValid() && !c->autoIncrement);
        }
    }

    // Statements are queued (sent without waiting for each answer) unless a
    // log entry must follow each one; a statement that fails stops the rest.
    // Declared before the cleanup, so that the queue is dropped before the
    // savepoint of a failed call is undone.
    std::optional<KzTransactionGuard> savepoint;
    auto cleanup = qScopeGuard([this] { m_db.dropQueued(); });
    const auto run = [&](const QString &sql, const QVariantList &binds, const std::function<void(qint64)> &checked,
                         const QString &errorSuffix, const QString &operation) {
        m_db.execQueued(
            sql, binds, checked ? checked : [](qint64) {}, errorSuffix);
        if (log && !operation.isEmpty()) {
            m_db.flushQueued();
            log(operation);
        }
    };
    const std::function<void(qint64)> noCheck = [](qint64) {};
    const QString insertOperation =
        m_table.compare(QLatin1String("SystemLog"), Qt::CaseInsensitive) != 0 ? QStringLiteral("insert") : QString();
    const bool logsInserts = log && !insertOperation.isEmpty();
    // On PostgreSQL a run of inserts writing the same fields is copied in
    // (COPY) when no log entry has to follow each row: the server then reads
    // the rows as one stream instead of starting and ending a statement for
    // each. A failed COPY does not name its row the way the row's own
    // statement does, so a failure after the first copy undoes the work back
    // to a savepoint taken before it and writes the rows from there one by
    // one again: the call then fails as it always did, at the same row with
    // the same message. SQLite runs each row in process anyway and keeps one
    // statement a row.
    const bool copyAllowed = m_db.dialect() == KzDialect::PostgreSQL && !logsInserts;
    qsizetype replayFrom = -1;
    // Insert texts by the fields they write: (text, the error's suffix).
    struct InsertShape
    {
        QString text;
        QString errorSuffix;
        QStringList columns;
    };
    QHash<QList<bool>, InsertShape> insertShapes;
    const auto insertShape = [&](const QList<bool> &written) -> const InsertShape & {
        // Rows writing the same fields share one text, built at the shape's
        // first row: already one statement with its parameters in order, so
        // it goes to the database without being cut again.
        auto shape = insertShapes.find(written);
        if (shape == insertShapes.end()) {
            QStringList names;
            QStringList marks;
            for (int f = 0; f < target.size(); ++f) {
                if (!written.at(f))
                    continue;
                names.append(target.at(f));
                marks.append(m_db.placeholder(int(marks.size()) + 1));
            }
            const QString sql = QStringLiteral("insert into ") + m_table + QStringLiteral(" (") + names.join(u',')
                + QStringLiteral(")  values(") + marks.join(u',') + u')';
            shape = insertShapes.insert(written, {sql, u'\r' + sql, names});
        }
        return *shape;
    };
    // The values an inserted row binds for `written`; false when all are
    // null (the row writes nothing).
    const auto insertBinds = [&](const KzRow &values, const QList<bool> &written, QVariantList &binds) {
        bool anyValue = false;
        for (int f = 0; f < target.size(); ++f) {
            if (!written.at(f))
                continue;
            const QVariant v = value(values, f);
            const bool isNull = kzIsNull(v);
            anyValue = anyValue || !isNull;
            binds.append(isNull ? QVariant() : v);
        }
        return anyValue;
    };
    const QList<KzDeltaRow> &rows = packet.rows;
    // Writes the rows from `from` on, in their order.
    const auto writeRows = [&](qsizetype from, bool copying) {
        for (qsizetype r = from; r < rows.size(); ++r) {
            const KzDeltaRow &row = rows.at(r);
            switch (row.status) {
            case KzUpdateStatus::Unmodified: {
                if (r + 1 >= rows.size() || rows.at(r + 1).status != KzUpdateStatus::Modified)
                    break;
                const KzDeltaRow &changed = rows.at(++r);
                QStringList sets;
                QStringList guards;
                QVariantList binds;
                QStringList used;
                for (int f = 0; f < target.size(); ++f) {
                    if (target.at(f).isEmpty() || !changed.isAssigned(f) || used.contains(target.at(f)))
                        continue;
                    const QString &column = target.at(f);
                    used.append(column);
                    const QVariant v = value(changed.values, f);
                    if (kzIsNull(v)) {
                        // A cleared Boolean is stored as 0 so that "=0" filters see it.
                        sets.append(column
                                    + (typeOf(column) == KzFieldType::Boolean ? QStringLiteral("=0")
                                                                              : QStringLiteral("=null")));
                    } else {
                        binds.append(v);
                        sets.append(column + u'=' + m_db.placeholder(int(binds.size())));
                    }
                    if (m_guarded) {
                        const QVariant old = value(row.values, f);
                        if (kzIsNull(old)) {
                            guards.append(column + QStringLiteral(" is null"));
                        } else {
                            binds.append(old);
                            const QString mark = m_db.placeholder(int(binds.size()));
                            guards.append(roundMoney && typeOf(column) == KzFieldType::Currency
                                              ? QStringLiteral("round(%1,4)=round(%2,4)").arg(column, mark)
                                              : column + u'=' + mark);
                        }
                    }
                }
                if (sets.isEmpty())
                    break;
                binds.append(keyValue(row.values));
                QString sql = QStringLiteral("update ") + m_table + QStringLiteral(" set ") + sets.join(u',')
                    + QStringLiteral(" where ") + keyColumn + u'=' + m_db.placeholder(int(binds.size()));
                for (const QString &g : std::as_const(guards))
                    sql += QStringLiteral(" and ") + g;
                const bool guarded = m_guarded;
                run(
                    sql, binds,
                    [guarded](qint64 affected) {
                        if (guarded && affected == 0)
                            throw KzError(kzConcurrentChangeMessage());
                    },
                    QString(), QStringLiteral("update"));
                break;
            }
            case KzUpdateStatus::Inserted: {
                const QList<bool> written = insertedFields(group, nullWritable, row.values);
                KzSqlStatement st;
                st.binds.reserve(target.size());
                if (!insertBinds(row.values, written, st.binds))
                    break;
                const int fieldCount = int(st.binds.size());
                const InsertShape &shape = insertShape(written);
                // The rows after this one that write the same fields, a
                // window at a time: their values are gathered before they go.
                qsizetype end = r + 1;
                if (copying) {
                    const qsizetype last =
                        std::min(rows.size(), r + std::max(kFewestCopiedRows, kMostCopiedValues / fieldCount));
                    while (end < last && rows.at(end).status == KzUpdateStatus::Inserted
                           && insertedFields(group, nullWritable, rows.at(end).values) == written
                           && insertBinds(rows.at(end).values, written, st.binds))
                        ++end;
                    // A row that writes nothing ended the run: its values go.
                    st.binds.resize((end - r) * fieldCount);
                }
                if (end - r >= kFewestCopiedRows) {
                    if (!savepoint) {
                        savepoint.emplace(m_db);
                        replayFrom = r;
                    }
                    m_db.copyRows(m_table, shape.columns, st.binds);
                } else {
                    for (qsizetype at = r; at < end; ++at) {
                        KzSqlStatement one;
                        one.text = shape.text;
                        one.binds =
                            end == r + 1 ? std::move(st.binds) : st.binds.mid((at - r) * fieldCount, fieldCount);
                        m_db.execQueuedStatement(one, noCheck, shape.errorSuffix);
                        if (logsInserts) {
                            m_db.flushQueued();
                            log(insertOperation);
                        }
                    }
                }
                r = end - 1;
                break;
            }
            case KzUpdateStatus::Deleted: {
                const QString sql = QStringLiteral("delete from ") + m_table + QStringLiteral(" where ") + keyColumn
                    + u'=' + m_db.placeholder(1);
                run(sql, {keyValue(row.values)}, {}, QString(), QStringLiteral("delete"));
                break;
            }
            case KzUpdateStatus::Modified: break; // a modified row without its old row carries no key
            }
        }
        m_db.flushQueued();
    };

    try {
        writeRows(0, copyAllowed);
        if (savepoint)
            savepoint->commit();
    } catch (const KzError &) {
        if (!savepoint || !savepoint->isActive())
            throw;
        const std::exception_ptr failure = std::current_exception();
        m_db.dropQueued();
        try {
            savepoint->rollback();
        } catch (const KzError &) {
            std::rethrow_exception(failure); // the connection is gone: the first failure says more
        }
        writeRows(replayFrom, false);
    }
    cleanup.dismiss();
}
