#include "client/admin/reader/KzWorkbookFile.h"

#include <QFile>

#include <freexl.h>

#include "client/admin/KzImportText.h"
#include "client/admin/KzWorkbookReply.h"

namespace {

// The FreeXL handle, closed whatever way the reading ends.
struct WorkbookHandle
{
    const void *handle = nullptr;
    ~WorkbookHandle()
    {
        if (handle)
            freexl_close(handle);
    }
};

} // namespace

QByteArray kzReadWorkbookFile(const QString &fileName, const KzWorkbookFileBounds &bounds)
{
    using R = KzWorkbookReply;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return R::refusal(R::Unreadable);
    if (file.size() > bounds.workbookBytes)
        return R::refusal(R::TooLarge);
    // The compound-document signature of the 97-2003 format: an .xlsx (a
    // zip) or a text file named .xls is told apart from a damaged workbook.
    if (file.read(8) != QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return R::refusal(R::NotExcel);
    file.close();

    WorkbookHandle book;
    if (freexl_open(QFile::encodeName(fileName).constData(), &book.handle) != FREEXL_OK)
        return R::refusal(R::Damaged);
    unsigned int info = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK)
        return R::refusal(R::Damaged);
    if (info == FREEXL_BIFF_OBFUSCATED)
        return R::refusal(R::Protected);
    if (freexl_get_info(book.handle, FREEXL_BIFF_VERSION, &info) != FREEXL_OK)
        return R::refusal(R::Damaged);
    // Workbooks of Excel 5/95 and older are another format; any other
    // version is a damaged file.
    if (info == FREEXL_BIFF_VER_2 || info == FREEXL_BIFF_VER_3 || info == FREEXL_BIFF_VER_4
        || info == FREEXL_BIFF_VER_5)
        return R::refusal(R::NotExcel);
    if (info != FREEXL_BIFF_VER_8)
        return R::refusal(R::Damaged);
    unsigned int count = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 65535)
        return R::refusal(R::Damaged);
    R::Writer out(count);
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(book.handle, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name
            || freexl_select_active_worksheet(book.handle, static_cast<unsigned short>(i)) != FREEXL_OK
            || freexl_worksheet_dimensions(book.handle, &rows, &columns) != FREEXL_OK)
            return R::refusal(R::Damaged);
        // A sheet over the column bound is named, not read: the client
        // refuses it when it is chosen.
        const bool tooWide = columns > bounds.columns;
        out.sheet(QString::fromUtf8(name), rows, columns, tooWide);
        if (tooWide)
            continue;
        FreeXL_CellValue value;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                if (freexl_get_cell_value(book.handle, r, c, &value) != FREEXL_OK)
                    return R::refusal(R::Damaged);
                switch (value.type) {
                case FREEXL_CELL_INT: out.text(QByteArray::number(value.value.int_value)); break;
                case FREEXL_CELL_DOUBLE: out.text(kzImportNumberText(value.value.double_value).toUtf8()); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    const QByteArray text = value.value.text_value ? QByteArray(value.value.text_value) : QByteArray();
                    if (QString::fromUtf8(text).size() > bounds.cellCharacters)
                        out.overlong();
                    else
                        out.text(text);
                    break;
                }
                default: // an empty cell, and a formula cell, which FreeXL does not evaluate
                    out.empty();
                }
            }
            if (out.size() > bounds.replyBytes)
                return R::refusal(R::TooMuchData);
        }
    }
    return out.finish();
}
