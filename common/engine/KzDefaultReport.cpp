/*
 * Serves report templates built into the program as Qt resources. The lookup reads a template once
 * and keeps its bytes by type name for later calls, under one mutex; the overload without
 * arguments passes it the table's last entry.
 */
#include "common/engine/KzDefaultReport.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QString>

// Q_INIT_RESOURCE must stand outside any namespace, hence this plain function.
static void kzInitReportResources()
{
    Q_INIT_RESOURCE(kz_builtin);
}

const QList<KzDefaultReport> &kzDefaultReports()
{
    // The ids are fixed, so that engines connecting at once add one row.
    static const QList<KzDefaultReport> reports = {
        {"1", "Sale_OrderPrint", "6A1D3E52-8F0B-4C47-9D2E-1B7C5A0F3E11"},
        {"2", "SalebackPrint", "6A1D3E52-8F0B-4C47-9D2E-1B7C5A0F3E12"},
        {"3", "StockPrint", "6A1D3E52-8F0B-4C47-9D2E-1B7C5A0F3E13"},
        {"4", "StockbackPrint", "6A1D3E52-8F0B-4C47-9D2E-1B7C5A0F3E14"},
        {"5", "QuotePrint", "6A1D3E52-8F0B-4C47-9D2E-1B7C5A0F3E15"},
        {"6", "EnvelopePrint", "6A1D3E52-8F0B-4C47-9D2E-1B7C5A0F3E16"},
        {"7", "RedressalPrint", "3876D0F9-2CF0-4A36-8C06-E310D48C0115"},
    };
    return reports;
}

QByteArray kzDefaultReportTemplate(const KzDefaultReport &report)
{
    kzInitReportResources();
    static QMutex guard;
    static QHash<QString, QByteArray> loaded;
    const QString name = QString::fromLatin1(report.typeName);
    // Held across the file read and the copying of the result, so threads asking at once read a
    // template only once.
    QMutexLocker lock(&guard);
    auto found = loaded.find(name);
    if (found == loaded.end()) {
        QFile file(QStringLiteral(":/kz/reports/%1.kzr").arg(name));
        // A failed open is kept as an empty array too, so later calls return empty without trying
        // again.
        found = loaded.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return found.value();
}

QByteArray kzDefaultReportTemplate()
{
    // Relies on the order of the table: RedressalPrint must stay its last entry.
    return kzDefaultReportTemplate(kzDefaultReports().last());
}

bool kzIsPlaceholderReportTemplate(const QByteArray &stored)
{
    static const QByteArray placeholder =
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<KzReport version=\"1\" type=\"RedressalPrint\" name=\"默认格式\" placeholder=\"true\"/>\n");
    return stored == placeholder;
}
