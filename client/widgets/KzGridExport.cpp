/*
 * Turns a grid into an .xlsx workbook through libxlsxwriter and runs the save dialog around it.
 * The command picks a name, the export function writes a temporary file beside the target and
 * renames it into place, and in between one Writer owns the workbook while the header, body and
 * footer steps push cells through it. The header step comes first and yields a plan per shown
 * column, which fixes field, type and number format for the rows below. Rows go out top to bottom,
 * since the workbook keeps just the current row in memory. Library error codes become KzError in
 * Writer and gain the file name further up.
 */
#include "client/widgets/KzGridExport.h"

#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#include <xlsxwriter.h>

#include "client/core/DM_Root.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzMoneyFormat.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

namespace {

// Our display format as an Excel number format: literal prefixes and
// suffixes quoted (so "%" stays a sign and does not scale), "#,##0" where
// thousands are grouped.
QString excelNumberFormat(const QString &format)
{
    // Semicolon-separated sections are translated one by one and rejoined, so their number and
    // order survive. "$,0.00;-$,0.00" becomes "$"#,##0.00;"-$"#,##0.00, with the quotes being part
    // of the Excel format.
    QStringList sections;
    for (const QString &section : format.split(u';')) {
        const qsizetype first = section.indexOf(QRegularExpression(QStringLiteral("[,0#]")));
        // A section without a digit placeholder is pure literal text. An empty one turns into a
        // pair of quotes and so still holds its place.
        if (first < 0) {
            sections << QStringLiteral("\"") + section + u'"';
            continue;
        }
        qsizetype i = first;
        bool thousands = false;
        // A minus directly before the digits is lifted out of the prefix and written unquoted:
        // "$-,0.00" gives "$"-#,##0.00. A minus further left, as in "-$,0.00", stays inside the
        // quoted prefix.
        bool minus = section.left(first).endsWith(u'-');
        while (i < section.size() && QStringLiteral(",0#-").contains(section[i])) {
            thousands = thousands || section[i] == u',';
            minus = minus || section[i] == u'-';
            ++i;
        }
        // Optional and fixed decimals are both counted and come out as fixed zeros, so "0.##"
        // turns into 0.00.
        int decimals = 0;
        if (i < section.size() && section[i] == u'.') {
            ++i;
            while (i < section.size() && (section[i] == u'0' || section[i] == u'#')) {
                ++decimals;
                ++i;
            }
        }
        QString prefix = section.left(first);
        if (prefix.endsWith(u'-'))
            prefix.chop(1);
        // Whatever follows the number part is literal: "0.00%" ends as 0.00"%".
        const QString suffix = section.mid(i);
        QString out;
        if (!prefix.isEmpty())
            out += u'"' + prefix + u'"';
        if (minus)
            out += u'-';
        out += thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
        if (decimals > 0)
            out += u'.' + QString(decimals, u'0');
        if (!suffix.isEmpty())
            out += u'"' + suffix + u'"';
        sections << out;
    }
    return sections.join(u';');
}

// Used both to give a column its number format and to send its cells out as numbers, so the two
// decisions cannot drift apart.
bool isNumeric(KzFieldType t)
{
    return t == KzFieldType::Smallint || t == KzFieldType::Integer || t == KzFieldType::Largeint
        || t == KzFieldType::Float || t == KzFieldType::Currency;
}

// Built from the date and time parts: a QDateTime made per cell would ask
// the time-zone database every time.
lxw_datetime excelDate(QDate date, QTime time)
{
    lxw_datetime d{};
    d.year = date.year();
    d.month = date.month();
    d.day = date.day();
    d.hour = time.hour();
    d.min = time.minute();
    d.sec = time.second();
    return d;
}

// Owns the workbook. The sheet and the formats belong to the workbook and are freed with it, so
// their pointers must not be used after close().
class Writer
{
public:
    Writer(const TKzGrid &grid, const QString &path) : m_grid(grid)
    {
        lxw_workbook_options options{};
        // In this mode the library flushes a row once a later one is started, so cells of an
        // earlier row can no longer be written.
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(path.toLocal8Bit().constData(), &options);
        // The reason is left empty because the export function puts its own text with the file
        // name in front. The destructor does not run after a throw from here, and there is no
        // workbook to release.
        if (!m_book)
            throw KzError(QString());
        m_sheet = workbook_add_worksheet(m_book, nullptr);
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
    }
    // Reached with an open workbook when an exception cuts the export short. Closing is what frees
    // it; the file this writes under the temporary name is removed by the catch block, which runs
    // after this destructor.
    ~Writer()
    {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_error close()
    {
        lxw_error e = workbook_close(m_book);
        // workbook_close frees the workbook even when it returns an error, so the pointer is
        // cleared at once; otherwise the destructor would free it a second time.
        m_book = nullptr;
        return e;
    }
    // One workbook format per distinct display format, shared by the columns and summaries that
    // use it. Null, for an empty format, leaves the cell in the default style.
    lxw_format *numberFormat(const QString &format)
    {
        if (format.isEmpty())
            return nullptr;
        auto it = m_formats.find(format);
        if (it != m_formats.end())
            return *it;
        lxw_format *f = workbook_add_format(m_book);
        format_set_num_format(f, excelNumberFormat(format).toUtf8().constData());
        m_formats.insert(format, f);
        return f;
    }
    lxw_format *dateFormat(bool withTime)
    {
        // A reference to the member itself, so that creating the format on first use also stores
        // it.
        lxw_format *&f = withTime ? m_dateTime : m_date;
        if (!f) {
            f = workbook_add_format(m_book);
            format_set_num_format(f, withTime ? "yyyy-mm-dd hh:mm:ss" : "yyyy-mm-dd");
        }
        return f;
    }
    // Texts go through one reused UTF-8 buffer.
    void text(int row, int col, QStringView s, lxw_format *f = nullptr)
    {
        // An empty text leaves the cell blank instead of writing an empty string into it.
        if (s.isEmpty())
            return;
        // requiredSpace gives an upper bound for the encoded length; the extra byte holds the
        // terminating zero the C library needs. The buffer grows but never shrinks, so most texts
        // cost no allocation.
        const qsizetype need = m_utf8.requiredSpace(s.size()) + 1;
        if (qsizetype(m_buffer.size()) < need)
            m_buffer.resize(size_t(need));
        char *end = m_utf8.appendToBuffer(m_buffer.data(), s);
        *end = '\0';
        check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), m_buffer.data(), f));
    }
    void number(int row, int col, double v, lxw_format *f)
    {
        check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), v, f));
    }
    void date(int row, int col, QDate date, QTime time, lxw_format *f)
    {
        lxw_datetime d = excelDate(date, time);
        check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(col), &d, f));
    }
    void width(int col, double chars) { worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), chars, nullptr); }
    lxw_format *bold() const { return m_bold; }
    // Turns a library error into an exception that ends the whole export. A text over Excel's
    // limit of 32,767 characters or a row beyond the sheet's last one therefore fails the file
    // instead of dropping a cell silently.
    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR)
            throw KzError(QString::fromUtf8(lxw_strerror(e)));
    }

private:
    const TKzGrid &m_grid;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
    QHash<QString, lxw_format *> m_formats;
    // Stateless, so an incomplete surrogate pair at the end of one text cannot spill into the next
    // one.
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    std::vector<char> m_buffer;
};

// Writes one summary cell. first and last are inclusive positions in the filtered order, not
// dataset rows; a null result leaves the cell blank.
void writeSummary(Writer &w, const KzGridModel &model, int row, int col, int column, KzSummaryKind kind, int first,
                  int last)
{
    if (kind == KzSummaryKind::None)
        return;
    const QVariant v = model.summaryValue(column, kind, first, last);
    if (kzIsNull(v))
        return;
    const KzGridColumn &c = model.column(column);
    // Count is handled before the display format comes into play: 12 records in a money column
    // must read 12, not 12.00.
    if (kind == KzSummaryKind::Count)
        w.number(row, col, double(v.toLongLong()), w.bold());
    else if (v.canConvert<double>() || v.metaType() == QMetaType::fromType<KzMoney>())
        w.number(row, col, kzToNumber(v), w.numberFormat(c.displayFormat));
    else
        w.text(row, col, model.summaryText(column, kind, first, last));
}

// How one shown column goes into the sheet.
struct ColumnPlan
{
    // Index of the column in the model. The sheet column is the plan's place in the list, which
    // differs as soon as columns are hidden or moved.
    int column;
    // -1 when the dataset has no such field; the column keeps its caption and its cells stay
    // blank.
    int field;
    KzFieldType type;
    // Null for columns that are not numeric or have no display format.
    lxw_format *format;
    bool asText; // a list editor decides the text
};

// The header row (captions in the order the user sees the columns, widths
// after theirs) and the plan of each shown column.
QList<ColumnPlan> writeHeader(Writer &w, const TKzGrid &grid)
{
    const KzGridModel &model = *grid.model();
    const QHeaderView *header = grid.view()->horizontalHeader();
    const KzDataSet *ds = model.dataSet();
    QList<int> columns; // shown columns in the order the user sees them
    // Dragging a header changes the visual position but not the logical index, which is the model
    // column. With the visual order 2, 0, 1 and column 0 hidden, the sheet gets columns 2 and 1.
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            columns.append(header->logicalIndex(v));
    for (int k = 0; k < columns.size(); ++k) {
        const KzGridColumn &c = model.column(columns[k]);
        w.text(0, k, c.caption.isEmpty() ? c.fieldName : c.caption, w.bold());
        // The grid's width is in pixels and the sheet's in characters, taken as 7 pixels each,
        // with a floor of 6: 100 pixels give about 14.3, 30 pixels give 6.
        w.width(k, std::max(6.0, c.width / 7.0));
    }
    QList<ColumnPlan> plan;
    for (int c : columns) {
        const KzGridColumn &col = model.column(c);
        const int field = model.fieldOf(c);
        // The test comes first because ds may be null and field may be -1, neither of which can be
        // looked up.
        const KzFieldType type = ds && field >= 0 ? ds->FieldDefs()[field].type : KzFieldType::String;
        const bool asText = col.editor == KzGridEditor::ImageCombo;
        lxw_format *format = nullptr;
        if (isNumeric(type))
            format = w.numberFormat(col.displayFormat);
        plan.append({c, field, type, format, asText});
    }
    return plan;
}

// One cell of a data row, typed as its field is (a number, a date, a text),
// the way the grid shows it where a list or a display hook decides the text.
void writeCell(Writer &w, const KzGridModel &model, int row, int k, const ColumnPlan &p, int dataRow,
               const QString &yes, const QString &no)
{
    if (p.field < 0)
        return;
    const QVariant &v = model.dataSet()->valueAt(dataRow, p.field);
    // Must come before the hook below: cellText already runs the hook, and the stored code would
    // mean little to the reader.
    if (p.asText) {
        w.text(row, k, model.cellText(dataRow, p.column));
        return;
    }
    // A display hook that rewrites this cell's text (a code shown
    // as its name) makes it a text; the cells it leaves alone keep
    // their type.
    if (model.OnGetDisplayText) {
        // The hook is called by hand rather than through cellText, since both the text before it
        // and the text after it are needed for the comparison.
        const QString plain = model.valueText(dataRow, p.column);
        QString shown = plain;
        model.OnGetDisplayText(dataRow, model.column(p.column), shown);
        if (shown != plain) {
            w.text(row, k, shown);
            return;
        }
    }
    // Tested after the hook, so a hook can still supply a text for an empty field.
    if (kzIsNull(v))
        return;
    const KzGridColumn &col = model.column(p.column);
    if (col.editor == KzGridEditor::Check || p.type == KzFieldType::Boolean) {
        // In the user's words, as the rest of the sheet.
        w.text(row, k, v.toBool() ? yes : no);
    } else if (isNumeric(p.type)) {
        w.number(row, k, kzToNumber(v), p.format);
    } else if (p.type == KzFieldType::Date || p.type == KzFieldType::DateTime) {
        const QDateTime t = v.toDateTime();
        const QTime time = t.time();
        // Decided per cell: in one DateTime column 14:30 is written with its time, while midnight
        // is written as a plain date. A column with the date editor drops the time altogether.
        const bool withTime =
            col.editor != KzGridEditor::Date && p.type == KzFieldType::DateTime && time != QTime(0, 0);
        w.date(row, k, t.date(), withTime ? time : QTime(0, 0), w.dateFormat(withTime));
    } else if (p.type == KzFieldType::Blob) {
        return;
    } else if (v.metaType() == QMetaType::fromType<QString>() && col.editor != KzGridEditor::Date) {
        // The type was checked just above, so the string is read in place without a conversion.
        // Strings in a date-edited column go to the last branch, which renders them as dates.
        w.text(row, k, *static_cast<const QString *>(v.constData()));
    } else {
        w.text(row, k, model.cellText(dataRow, p.column));
    }
}

// The grand totals under the rows, when the grid shows its footer.
void writeFooter(Writer &w, const TKzGrid &grid, int row, const QList<ColumnPlan> &plan)
{
    const KzGridModel &model = *grid.model();
    bool footer = false;
    for (const ColumnPlan &p : plan)
        footer = footer || model.column(p.column).footerSummary != KzSummaryKind::None;
    // Without rows the last position would be -1, so an empty grid gets no totals.
    if (footer && grid.footerVisible() && model.filteredRowCount() > 0)
        for (int k = 0; k < plan.size(); ++k)
            writeSummary(w, model, row, k, plan[k].column, model.column(plan[k].column).footerSummary, 0,
                         model.filteredRowCount() - 1);
}

// The grid as the user sees it (groups expanded, their footers, the grand
// totals); the number of data rows written.
int writeGrid(Writer &w, const TKzGrid &grid)
{
    int dataRows = 0;
    const KzGridModel &model = *grid.model();
    const QList<ColumnPlan> plan = writeHeader(w, grid);
    const QString yes = kzUiText(QStringLiteral("KzGrid_ExportTrue"));
    const QString no = kzUiText(QStringLiteral("KzGrid_ExportFalse"));
    // Row 0 holds the captions.
    int row = 1;
    const std::vector<KzGridRow> rows = model.expandedRows();
    for (const KzGridRow &r : rows) {
        if (r.kind == KzGridRowKind::Group) {
            const KzGridGroup &g = model.groups()[size_t(r.index)];
            // Two spaces per level show the nesting, so level 2 is indented by four. The label
            // goes into the first sheet column whichever column is grouped.
            w.text(row, 0, QString(g.level * 2, u' ') + model.groupText(r.index), w.bold());
        } else if (r.kind == KzGridRowKind::GroupFooter) {
            const KzGridGroup &g = model.groups()[size_t(r.index)];
            for (int k = 0; k < plan.size(); ++k)
                writeSummary(w, model, row, k, plan[k].column, model.column(plan[k].column).groupSummary, g.first,
                             g.last);
        } else if (r.kind == KzGridRowKind::Data) {
            // Group headings and group footers advance the sheet row but are left out of the count
            // returned to the user.
            ++dataRows;
            for (int k = 0; k < plan.size(); ++k)
                writeCell(w, model, row, k, plan[k], r.index, yes, no);
        } else {
            // Other row kinds have no place in the sheet; skipping the increment as well keeps
            // them from leaving a gap.
            continue;
        }
        ++row;
    }
    writeFooter(w, grid, row, plan);
    return dataRows;
}

} // namespace

// "report" becomes "report.xlsx" and "report.XLSX" stays as it is, while "report.xls" becomes
// "report.xls.xlsx".
QString kzExportFileName(const QString &chosen)
{
    if (chosen.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".xlsx");
}

int kzExportGridToXlsx(const TKzGrid &grid, const QString &fileName)
{
    const QFileInfo target(fileName);
    // Builds the exception for the caller to throw. The file name is filled in before the reason
    // is added, so a "%s" within the reason is left alone.
    auto failed = [&](const QString &reason) {
        return KzError(kzUiText(QStringLiteral("KzGrid_ExportFailed")).replace(QLatin1String("%s"), fileName) + reason);
    };
    // Written beside the target under a temporary name and moved over it
    // when complete, so a failure leaves no half file.
    QString temp;
    int rows = 0;
    {
        // In the target's own folder, so the later rename stays on one file system. Qt replaces
        // the X's with characters that make the name unique.
        QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                            + QStringLiteral(".XXXXXX"));
        // The file has to outlive this block: only its name is reserved here, and the workbook
        // library opens it again by path.
        file.setAutoRemove(false);
        if (!file.open())
            throw failed(file.errorString());
        temp = file.fileName();
    }
    try {
        Writer w(grid, temp);
        rows = writeGrid(w, grid);
        // Closing is the step that assembles the .xlsx, so its result is checked too; a full disk
        // may show up only here.
        w.check(w.close());
    } catch (const KzError &e) {
        QFile::remove(temp);
        throw failed(e.message());
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        // Read before the temporary file is removed, as that call may overwrite errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        throw failed(reason);
    }
    return rows;
}

QString kzExportStartPath(const TKzGrid &grid)
{
    // A window titled "Orders/2024" suggests "Orders_2024.xlsx". Without an owner form, or with a
    // blank title, the dialog starts in the folder with no name.
    QString name = grid.ownerForm() ? grid.ownerForm()->windowTitle() : QString();
    // A caption may hold characters a file name cannot.
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    name = name.trimmed();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The platform may name a documents folder that does not exist.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return name.isEmpty() ? folder : QDir(folder).filePath(name + QStringLiteral(".xlsx"));
}

void ExportGrid(TKzGrid *grid)
{
    const QString chosen = QFileDialog::getSaveFileName(grid, QString(), kzExportStartPath(*grid),
                                                        kzUiText(QStringLiteral("MainForm_ExportToExcel")));
    // An empty name means the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    const QString fileName = kzExportFileName(chosen);
    int rows = 0;
    try {
        rows = kzExportGridToXlsx(*grid, fileName);
    } catch (const KzError &e) {
        KzClientMessages::showError(e.message());
        return;
    }
    KzClientMessages::showInformation(kzUiText(QStringLiteral("KzGrid_Exported")).arg(rows));
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}
