#pragma once

#include <QByteArray>
#include <QString>

// The workbook reader's own work, done in its child process: reads an
// Excel 97-2003 workbook with FreeXL and writes the reply of
// KzWorkbookReply (every sheet, every cell as text), or the refusal: another
// format (.xlsx, a text file named .xls), a damaged, protected or too large
// file. Each sheet is read whole, so a damaged or truncated workbook is
// refused before the client writes any row.
struct KzWorkbookFileBounds
{
    qint64 workbookBytes = 64LL * 1024 * 1024;
    int cellCharacters = 32767;
    int columns = 1024;
    // The reply may not grow beyond this; a larger one is a refusal.
    qint64 replyBytes = 512LL * 1024 * 1024;
};

QByteArray kzReadWorkbookFile(const QString &fileName, const KzWorkbookFileBounds &bounds);
