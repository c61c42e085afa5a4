// Feeds arbitrary bytes, as an Excel workbook, to the import's workbook
// source: FreeXL reads it in the reader child (KzWorkbookReader, beside the
// client in the build) and the client reads the child's reply. Whatever the
// file does to FreeXL (seeds: the project's test workbooks and the one that
// crashes FreeXL 1.0.6), the client side gets the sheets or a message and
// lives. A process runs per input: run it with a longer -timeout than the
// others and expect tens of inputs a second.
#include "client/admin/ImportSource.h"
#include "common/types/KzError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    if (qEnvironmentVariableIsEmpty("KZ_WORKBOOK_READER"))
        kzSetWorkbookReaderProgram(QCoreApplication::applicationDirPath()
                                   + QStringLiteral("/../client/KzWorkbookReader"));
    if (!folder().isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = QDir(folder().path()).filePath(QStringLiteral("book.xls"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        std::unique_ptr<KzImportSource> source = kzOpenExcelSource(file);
        for (const QString &table : source->tables()) {
            try {
                const QStringList columns = source->columns(table);
                auto rows = source->rows(table);
                QVariantList values;
                while (rows->next(values))
                    if (values.size() != columns.size())
                        std::abort();
            } catch (const KzError &) {
                // A sheet over a bound is refused, the next one is read.
            }
        }
    } catch (const KzError &) {
        // Refused or unreadable: a message, and the client goes on.
    }
    return 0;
}
