#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/schema/KzSchema.h"

// Reads schema texts (format in docs/schema.md) into a KzSchema. Texts are
// fed one by one; seed rows are converted at the end, so a text may seed a
// table that a later text declares.
class KzSchemaParser
{
public:
    void addText(const QString &text, const QString &sourceName);
    KzSchema finish();

private:
    struct PendingSeed
    {
        QString source;
        int headerLine = 0;
        QString table;
        QStringList columns;
        QList<QPair<int, QString>> rows; // line number, raw text
    };
    enum class Block { None, Table, Seed };

    [[noreturn]] void fail(const QString &reason) const;
    void startBlock(const QString &line);
    void tableLine(const QString &line);
    void seedLine(const QString &line);
    void closeBlock();
    KzTableDef *findTable(const QString &name);
    void finishSeed(KzSchema &schema, const PendingSeed &seed);

    KzSchema m_schema;
    QHash<QString, int> m_tableIndex;     // lower-case name -> index in m_schema.m_tables
    QHash<QString, QString> m_indexNames; // lower-case index name -> table
    QList<PendingSeed> m_seeds;
    QString m_source;
    int m_line = 0;
    Block m_block = Block::None;
    int m_blockTable = -1;
    int m_blockLine = 0;
};
