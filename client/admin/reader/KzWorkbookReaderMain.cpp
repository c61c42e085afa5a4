// KzWorkbookReader: reads one Excel 97-2003 workbook for the client's import
// and writes the reply (KzWorkbookReply) to its standard output. The client
// starts it for every workbook, bounded in memory and time, so that a file
// that crashes or hangs FreeXL costs this process only.
//   KzWorkbookReader [--workbook-bytes N] [--cell-characters N] [--columns N]
//                    [--reply-bytes N] FILE
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "client/admin/reader/KzWorkbookFile.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    KzWorkbookFileBounds bounds;
    QString file;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--workbook-bytes") && hasValue)
            bounds.workbookBytes = args.at(++i).toLongLong(&ok);
        else if (a == QLatin1String("--cell-characters") && hasValue)
            bounds.cellCharacters = args.at(++i).toInt(&ok);
        else if (a == QLatin1String("--columns") && hasValue)
            bounds.columns = args.at(++i).toInt(&ok);
        else if (a == QLatin1String("--reply-bytes") && hasValue)
            bounds.replyBytes = args.at(++i).toLongLong(&ok);
        else if (file.isEmpty() && !a.startsWith(QLatin1String("--")))
            file = a;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "KzWorkbookReader: bad argument %s\n", qPrintable(a));
            return 2;
        }
    }
    if (file.isEmpty()) {
        std::fprintf(stderr,
                     "usage: KzWorkbookReader [--workbook-bytes N] [--cell-characters N] [--columns N] "
                     "[--reply-bytes N] FILE\n");
        return 2;
    }
    const QByteArray reply = kzReadWorkbookFile(file, bounds);
    if (std::fwrite(reply.constData(), 1, size_t(reply.size()), stdout) != size_t(reply.size()))
        return 3;
    return std::fflush(stdout) == 0 ? 0 : 3;
}
