#pragma once

// Reading back what a test printed to PDF.

#include <QProcess>
#include <QString>

// The text of a PDF as pdftotext reads it, pages separated by form feeds.
// Qt's PDF writer maps a glyph that the CJK fonts share between an ideograph
// and its radical (日 and ⽇) to the radical's lower code point; those are
// read back as the ideographs, which is what was printed.
inline QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (QChar &c : text) {
        if (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF)
            c = QString(c).normalized(QString::NormalizationForm_KC).at(0);
        else if (c.unicode() == 0x2EC6)
            c = QChar(0x89D2); // 角
    }
    return text;
}
