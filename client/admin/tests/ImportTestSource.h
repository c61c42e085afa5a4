#pragma once

// A source table held in memory, for the engine's tables of cases (the
// file and ODBC sources have tests of their own).

#include <QStringList>
#include <QVariantList>

#include "client/admin/ImportSource.h"
#include "common/types/KzError.h"

class ImportTestSource : public KzImportSource
{
public:
    ImportTestSource(QStringList columns, QList<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows))
    {
    }
    // A row whose reading fails, as a value over a bound does (0: none).
    qint64 failAtRow = 0;

    QString displayName() const override { return QStringLiteral("test"); }
    QStringList tables() override { return {QStringLiteral("T")}; }
    QStringList columns(const QString &) override { return m_columns; }
    qint64 rowCount(const QString &) override { return m_rows.size(); }
    std::unique_ptr<KzImportRows> rows(const QString &) override { return std::make_unique<Rows>(*this); }

private:
    class Rows : public KzImportRows
    {
    public:
        explicit Rows(ImportTestSource &source) : m_source(source) {}
        bool next(QVariantList &values) override
        {
            if (m_row >= m_source.m_rows.size())
                return false;
            ++m_row;
            if (m_row == m_source.failAtRow)
                throw KzError(QStringLiteral("第%1行超出限制").arg(m_row));
            values = m_source.m_rows.at(m_row - 1);
            return true;
        }
        qint64 rowNumber() const override { return m_row; }

    private:
        ImportTestSource &m_source;
        qint64 m_row = 0;
    };

    QStringList m_columns;
    QList<QVariantList> m_rows;
};
