#include "common/engine/KzDefaultReport.h"

#include <QFile>

static void kzInitReportResources()
{
    Q_INIT_RESOURCE(kz_builtin);
}

QByteArray kzDefaultReportTemplate()
{
    kzInitReportResources();
    static const QByteArray bytes = [] {
        QFile file(QStringLiteral(":/kz/reports/RedressalPrint.kzr"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return bytes;
}

bool kzIsPlaceholderReportTemplate(const QByteArray &stored)
{
    static const QByteArray placeholder =
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<KzReport version=\"1\" type=\"RedressalPrint\" name=\"默认格式\" placeholder=\"true\"/>\n");
    return stored == placeholder;
}
