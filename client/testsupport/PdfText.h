#pragma once

// Reading back what a test printed to PDF.

#include <QProcess>
#include <QString>

// The text of a PDF as pdftotext reads it, pages separated by form feeds:
// what a reader searching the file finds.
inline QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
