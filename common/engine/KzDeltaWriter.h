#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TKzDataBase;
struct KzDeltaPacket;

// Turns the changed rows of one delta packet into statements on one table:
// inserts, updates of exactly the changed fields, deletes by key, in the
// packet's row order. Packet fields that are not columns of the table are
// left out; every value, keys included, is bound. Rows of a guarded table
// are updated only while they still hold the old values of the changed
// fields; a row that was changed meanwhile fails the call.
class KzDeltaWriter
{
public:
    // Called after each statement with "insert", "update" or "delete", once
    // the statement is answered. Without one, statements are queued: sent
    // without waiting for one another, and all answered before apply returns;
    // on PostgreSQL a run of inserts then goes in as one COPY.
    using LogFn = std::function<void(const QString &operation)>;

    KzDeltaWriter(TKzDataBase &db, const QString &table, const QStringList &columns, bool guarded);

    // `key` must be a column of the table (already trimmed).
    void apply(const QString &key, const KzDeltaPacket &packet, const LogFn &log);

private:
    TKzDataBase &m_db;
    QString m_table;
    QStringList m_columns;
    bool m_guarded;
};

// The message of a guarded row that another user changed first.
QString kzConcurrentChangeMessage();
