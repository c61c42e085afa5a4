/*
 * Turns a prepared report into a one-sheet workbook made of its texts alone; lines, frames and
 * pictures are passed over. kzExportReportToXlsx reserves a temporary name beside the target, has
 * write() fill that file and then renames it onto the target. write() goes through the pages
 * twice, first to learn the left edges of the whole report, then to place the texts. When writing
 * or renaming fails, the temporary file is removed and a KzError carries the file name and the
 * reason.
 */
#include "client/report/KzReportXlsx.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryFile>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

#include "client/core/KzUiText.h"
#include "client/report/KzReport.h"
#include "common/types/KzError.h"

namespace {

// Positions to a tenth of a millimetre, so texts placed alike share a column
// or a row whatever the rounding of their coordinates.
qint64 tenths(double mm)
{
    // 12.34 mm and 12.31 mm both give 123, so the two share a key; 12.36 mm gives 124.
    return qint64(std::llround(mm * 10));
}

void write(const KzReportDocument &doc, const QString &path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        throw KzError(QString::fromLocal8Bit(std::strerror(errno)));
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    QMap<qint64, int> columns;
    for (const auto &page : doc.pages)
        for (const KzReportItem &item : page)
            if (item.kind == KzReportObjectKind::Text && !item.text.trimmed().isEmpty())
                columns.insert(tenths(item.rect.left()), 0);
    // The map is sorted by position, so left edges at 10.0, 45.5 and 80.0 mm (keys 100, 455 and
    // 800) become columns 0, 1 and 2.
    int next = 0;
    for (auto it = columns.begin(); it != columns.end(); ++it)
        it.value() = next++;
    // Only the first error is kept; writing goes on so that workbook_close, which also frees the
    // workbook, is reached.
    lxw_error error = LXW_NO_ERROR;
    int row = 0;
    for (const auto &page : doc.pages) {
        QMap<qint64, QList<const KzReportItem *>> lines;
        for (const KzReportItem &item : page)
            if (item.kind == KzReportObjectKind::Text && !item.text.trimmed().isEmpty())
                lines[tenths(item.rect.top())].append(&item);
        for (const auto &line : lines) {
            for (const KzReportItem *item : line) {
                const QByteArray text = item->text.trimmed().toUtf8();
                const lxw_error e =
                    worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(columns.value(tenths(item->rect.left()))),
                                           text.constData(), nullptr);
                if (e != LXW_NO_ERROR && error == LXW_NO_ERROR)
                    error = e;
            }
            ++row;
        }
    }
    const lxw_error closed = workbook_close(book);
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR)
        throw KzError(QString::fromUtf8(lxw_strerror(error)));
}

} // namespace

void kzExportReportToXlsx(const KzReportDocument &doc, const QString &fileName)
{
    const QFileInfo target(fileName);
    auto failed = [&](const QString &reason) {
        return KzError(kzUiText(QStringLiteral("KzReport_ExportFailed")).arg(fileName, reason));
    };
    // Written beside the target and moved over it when complete.
    QString temp;
    {
        QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                            + QStringLiteral(".XXXXXX"));
        // The file must outlive this object: only its name is carried on, and write() opens it
        // again.
        file.setAutoRemove(false);
        if (!file.open())
            throw failed(file.errorString());
        temp = file.fileName();
    }
    try {
        write(doc, temp);
    } catch (const KzError &e) {
        QFile::remove(temp);
        throw failed(e.message());
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        throw failed(reason);
    }
}
