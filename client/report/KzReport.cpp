/*
 * Turns a report template and its linked datasets into pages of positioned items. A template is
 * loaded or set, datasets are linked and variables given values, and PrepareReport then binds
 * every name in the texts and lays the bands out twice, first to count the pages and then to fill
 * them. The dictionary gives datasets and fields the captions that templates use for them. During
 * layout, Layout and PrepareScope share the current row, line and page: Layout sets them and the
 * expressions read them. The result is kept as a document until a reload, a cleared dataset list
 * or a new prepare drops it.
 */
#include "client/report/KzReport.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QtDebug>

#include "client/core/KzUiText.h"
#include "client/report/KzReportExpression.h"
#include "client/widgets/KzMoneyFormat.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/util/KzFormatSettings.h"

// ---------------------------------------------------------------- dictionary

void KzReportDictionary::clear()
{
    // The entries keep the order of insertion and the index maps a lower-case name to its position
    // there, so the two must be cleared together.
    m_entries.clear();
    m_index.clear();
}

// Names match without regard to case. Setting a known name again replaces only the alias: the
// entry keeps its place and its first spelling, so the dictionary is saved in a stable order.
void KzReportDictionary::setAlias(const QString &name, const QString &alias)
{
    const QString key = name.toLower();
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        m_entries[*it].second = alias;
        return;
    }
    // The size is read before the append, so it is the position the new entry is about to take.
    m_index.insert(key, int(m_entries.size()));
    m_entries.append({name, alias});
}

// An empty result can mean an empty alias or no entry at all. Callers that treat an empty alias as
// hidden need `found` to tell the two apart.
QString KzReportDictionary::alias(const QString &name, bool *found) const
{
    const auto it = m_index.constFind(name.toLower());
    if (found)
        *found = it != m_index.constEnd();
    return it == m_index.constEnd() ? QString() : m_entries[*it].second;
}

void KzReportDictionary::setEntries(const QList<QPair<QString, QString>> &entries)
{
    // Goes through setAlias so that the index is rebuilt and, of two names that differ only in
    // case, the later alias wins.
    clear();
    for (const auto &[name, alias] : entries)
        setAlias(name, alias);
}

// ---------------------------------------------------------------- display

QString kzReportDisplayText(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const int type = value.metaType().id();
    if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
        const QDateTime t = value.toDateTime();
        // A format given for a date or time is taken as a Qt date format, while for numbers it
        // goes to KzMoneyFormat.
        if (!format.isEmpty())
            return t.toString(format);
        const KzFormatSettings settings = KzFormatSettings::current();
        // A time of exactly midnight is taken as a plain date and printed without the time.
        if (type == QMetaType::QDate || t.time() == QTime(0, 0))
            return settings.dateToText(t.date());
        return settings.dateToText(t.date()) + u' ' + settings.timeToText(t.time());
    }
    const bool number = value.metaType() == QMetaType::fromType<KzMoney>() || type == QMetaType::Double
        || type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Float || type == QMetaType::Short
        || type == QMetaType::UInt || type == QMetaType::ULongLong;
    // Only numbers use the format here; text or a boolean with a format still prints as plain
    // text.
    if (number && !format.isEmpty())
        return KzMoneyFormat::formatValue(format, value);
    return kzReportPlainText(value);
}

// ---------------------------------------------------------------- engine

KzReport::KzReport(QObject *parent) : QObject(parent)
{
}

KzReport::~KzReport() = default;

void KzReport::LoadFromStream(const QByteArray &bytes)
{
    // Everything is emptied before the parse, so if fromXml throws, no half-loaded report stays
    // behind and PrepareReport refuses to run. The linked datasets and the variable values are
    // kept, so one report can load several templates in turn.
    m_prepared.reset();
    m_loaded = false;
    m_template = KzReportTemplate();
    FieldAliases.clear();
    m_template = KzReportTemplate::fromXml(bytes);
    FieldAliases.setEntries(m_template.aliases);
    m_loaded = true;
    Modified = false;
}

void KzReport::LoadFromFile(const QString &fileName)
{
    // A file that cannot be opened throws before the loaded template is touched.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw KzError(kzUiText(QStringLiteral("KzReport_CannotRead")).arg(fileName, file.errorString()));
    // One byte over the cap is enough for the reader to refuse it.
    LoadFromStream(file.read(KzReportLimits::MaxBytes + 1));
}

QByteArray KzReport::SaveToStream() const
{
    // The dictionary may have changed since loading, so the current one is written into a copy,
    // and the template in memory keeps the aliases it came with.
    KzReportTemplate t = m_template;
    t.aliases = FieldAliases.entries();
    return t.toXml();
}

void KzReport::SaveToFile(const QString &fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(SaveToStream()) < 0 || !file.commit())
        throw KzError(kzUiText(QStringLiteral("KzReport_CannotWrite")).arg(fileName, file.errorString()));
}

void KzReport::setReportTemplate(const KzReportTemplate &t)
{
    // Unlike loading, this leaves FieldAliases as it is. The template's own aliases then serve
    // only as the fallback in resolveField.
    m_template = t;
    m_loaded = true;
    m_prepared.reset();
}

void KzReport::addDataSet(const QString &name, KzDataSet *dataSet, const QString &link)
{
    // The dataset is not copied: its rows are read when the report is prepared, so it has to stay
    // alive until then.
    m_dataSets.append({name, link, dataSet});
}

void KzReport::clearDataSets()
{
    m_dataSets.clear();
    m_prepared.reset();
}

bool KzReport::hasVariable(const QString &name) const
{
    for (const QString &v : m_template.variables)
        if (v.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A value can be set for a name the template does not declare, but a text that uses such a name
// still fails in bindVariable.
void KzReport::setVariable(const QString &name, const QVariant &value)
{
    m_variables.insert(name, value);
}

const KzReportDocument &KzReport::prepared() const
{
    // Before a successful prepare the caller gets a shared empty document, so the reference is
    // always valid. A reference to a real document ends with the next reset.
    static const KzReportDocument none;
    return m_prepared ? *m_prepared : none;
}

void KzReport::clearPrepared()
{
    m_prepared.reset();
}

int KzReport::resolveDataSet(const QString &alias) const
{
    // The displayed captions of all datasets are tried first, so a caption wins over another
    // dataset's component or link name, even one linked earlier.
    for (int i = 0; i < m_dataSets.size(); ++i)
        if (dataSetAlias(i) == alias)
            return i;
    for (int i = 0; i < m_dataSets.size(); ++i) {
        const DataSetLink &d = m_dataSets[i];
        if (d.name.compare(alias, Qt::CaseInsensitive) == 0
            || (!d.link.isEmpty()
                && (d.link.compare(alias, Qt::CaseInsensitive) == 0 || FieldAliases.alias(d.link) == alias)))
            return i;
    }
    return -1;
}

QString KzReport::dataSetAlias(int dataSetIndex) const
{
    const DataSetLink &d = m_dataSets[dataSetIndex];
    bool found = false;
    const QString a = FieldAliases.alias(d.name, &found);
    // An empty alias falls back to the component name here, whereas in fieldAlias it hides the
    // field.
    return found && !a.isEmpty() ? a : d.name;
}

// Needs a linked dataset that is not null and a valid field index; resolveField checks the first
// before calling. A field with no entry shows under its own name, and one with an empty alias is
// reported as hidden.
QString KzReport::fieldAlias(int dataSetIndex, int fieldIndex, bool *hidden) const
{
    const DataSetLink &d = m_dataSets[dataSetIndex];
    const QString fieldName = d.dataSet->FieldDefs()[fieldIndex].name;
    bool found = false;
    const QString a = FieldAliases.alias(d.name + u'.' + fieldName, &found);
    *hidden = found && a.isEmpty();
    return found ? a : fieldName;
}

// Tries the current captions first and then the template's own. The two output indexes are written
// only when true is returned.
bool KzReport::resolveField(const QString &alias, const QString &field, int *dataSetIndex, int *fieldIndex) const
{
    const int d = resolveDataSet(alias);
    if (d < 0 || !m_dataSets[d].dataSet)
        return false;
    const KzDataSet &ds = *m_dataSets[d].dataSet;
    for (int f = 0; f < ds.FieldCount(); ++f) {
        bool hidden = false;
        const QString a = fieldAlias(d, f, &hidden);
        if (!hidden && a.compare(field, Qt::CaseInsensitive) == 0) {
            *dataSetIndex = d;
            *fieldIndex = f;
            return true;
        }
    }
    // A stored template keeps the dictionary it was designed with. When a
    // caption has been reworded since, its field is still found by the name
    // the old text stood for, so templates saved in a database go on printing.
    const QString prefix = m_dataSets[d].name + u'.';
    // If the template was saved with Num captioned "Qty" and the caption is now "Quantity", a text
    // asking for "Qty" finds the old entry here, takes Num from its key and looks for that field.
    for (const auto &[key, text] : m_template.aliases) {
        if (text.compare(field, Qt::CaseInsensitive) != 0 || !key.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString name = key.mid(prefix.size());
        for (int f = 0; f < ds.FieldCount(); ++f) {
            bool hidden = false;
            // A field hidden today stays out of reach through its old caption too.
            fieldAlias(d, f, &hidden);
            if (!hidden && ds.FieldDefs()[f].name.compare(name, Qt::CaseInsensitive) == 0) {
                *dataSetIndex = d;
                *fieldIndex = f;
                return true;
            }
        }
    }
    return false;
}

namespace {

const QString kPage = QStringLiteral("PAGE#");
const QString kTotalPages = QStringLiteral("TOTALPAGES#");
const QString kLine = QStringLiteral("LINE#");

// Binds the names of the template and serves their values while the pages
// are laid out.
class PrepareScope : public KzReportScope
{
public:
    explicit PrepareScope(const KzReport &report) : m_report(report) {}

    // Names are looked up once, before layout, and later reads use the slot number. An unknown
    // name therefore stops the whole prepare before a page exists.
    int bindField(const QString &alias, const QString &field) override
    {
        int d = -1, f = -1;
        if (!m_report.resolveField(alias, field, &d, &f))
            throw KzError(kzUiText(QStringLiteral("KzReport_UnknownName")).arg(alias + u'.' + u'"' + field + u'"'));
        m_slots.push_back({Slot::Field, d, f, QVariant()});
        return int(m_slots.size()) - 1;
    }
    int bindVariable(const QString &name) override
    {
        Slot s{Slot::Variable, -1, -1, QVariant()};
        // The built-in names are tested first, so a template variable of the same name is never
        // reached. They take no value here because it changes during layout; an ordinary
        // variable's value is copied now.
        if (name.compare(kPage, Qt::CaseInsensitive) == 0)
            s.kind = Slot::Page;
        else if (name.compare(kTotalPages, Qt::CaseInsensitive) == 0)
            s.kind = Slot::TotalPages;
        else if (name.compare(kLine, Qt::CaseInsensitive) == 0)
            s.kind = Slot::Line;
        else if (!m_report.hasVariable(name))
            throw KzError(kzUiText(QStringLiteral("KzReport_UnknownName")).arg(name));
        else
            s.value = m_report.variable(name);
        m_slots.push_back(s);
        return int(m_slots.size()) - 1;
    }
    QVariant value(int slot) const override
    {
        const Slot &s = m_slots[size_t(slot)];
        switch (s.kind) {
        case Slot::Field: {
            const KzDataSet *ds = m_report.dataSets()[s.dataSet].dataSet;
            // In the data band, fields of its dataset come from the row being laid out, without
            // moving the dataset's own cursor. Other datasets, and all of them outside that band,
            // give their current row.
            const int row = s.dataSet == bandDataSet ? bandRow : ds->currentRow();
            // A row out of range, as in an empty dataset, gives an invalid value, which prints as
            // nothing.
            return row < 0 || row >= ds->RecordCount() ? QVariant() : ds->valueAt(row, s.field);
        }
        case Slot::Page: return page;
        case Slot::TotalPages: return totalPages;
        case Slot::Line: return line;
        default: return s.value;
        }
    }

    // Layout sets these while it works. A bandDataSet of -1 means that no data row is being
    // placed.
    int bandDataSet = -1;
    int bandRow = -1;
    int page = 0;
    int totalPages = 0;
    int line = 0;

private:
    // The two indexes matter for a Field only, and value for a Variable only.
    struct Slot
    {
        enum Kind { Field, Variable, Page, TotalPages, Line } kind;
        int dataSet;
        int field;
        QVariant value;
    };
    const KzReport &m_report;
    std::vector<Slot> m_slots;
};

// The parsed parts of one text object. When none of them is an expression, constant stays true and
// the object's text is printed as it stands.
struct CompiledText
{
    QList<KzReportTextPart> parts;
    bool constant = true;
};

// Lays bands out on pages. Run once to count the pages (nothing placed) and
// once to place the items, so that TOTALPAGES# is known everywhere.
class Layout
{
public:
    // A null `texts` selects the counting pass. The template is kept by reference and must be the
    // very one whose objects are the keys of the map.
    Layout(const KzReportTemplate &t, PrepareScope &scope, const QHash<const KzReportObject *, CompiledText> *texts,
           int rows, int dataSetIndex)
        : m_t(t), m_scope(scope), m_texts(texts), m_rows(rows), m_dataSetIndex(dataSetIndex)
    {
        m_title = t.band(KzBandKind::Title);
        m_pageHeader = t.band(KzBandKind::PageHeader);
        m_columnHeader = t.band(KzBandKind::ColumnHeader);
        m_data = t.band(KzBandKind::MasterData);
        m_pageFooter = t.band(KzBandKind::PageFooter);
        m_summary = t.band(KzBandKind::Summary);
        // Room for the footer is set aside on every page. With a height of 297, a bottom margin of
        // 10 and a footer of 12, rows may reach down to 275.
        m_bottom = t.page.height - t.page.marginBottom - (m_pageFooter ? m_pageFooter->height : 0);
    }

    QList<QList<KzReportItem>> run()
    {
        startPage(true);
        if (m_data) {
            int onPage = 0;
            for (int r = 0; r < m_rows; ++r) {
                const bool full = m_data->rowsPerPage > 0 && onPage >= m_data->rowsPerPage;
                // A break needs at least one row on the page, so a row taller than the page is
                // placed anyway instead of leaving a page without rows before it. The small
                // tolerance keeps rounding in the added heights from pushing out a row that just
                // fits; rowsPerPage of 0 sets no limit.
                if (onPage > 0 && (full || m_y + m_data->height > m_bottom + 1e-6)) {
                    endPage();
                    startPage(true);
                    onPage = 0;
                }
                m_scope.bandDataSet = m_dataSetIndex;
                m_scope.bandRow = r;
                // Rows count from 0 but LINE# from 1, and it runs on across pages.
                m_scope.line = r + 1;
                place(*m_data);
                // Reset at once, so that the footers and headers of a page break read the
                // dataset's current row and not the band's.
                m_scope.bandDataSet = -1;
                ++onPage;
            }
        }
        if (m_summary) {
            // The summary moves to a new page only if something already stands below the headers;
            // otherwise a new page would give it no more room. That page gets no column header, as
            // no rows follow.
            if (m_y + m_summary->height > m_bottom + 1e-6 && m_y > m_contentTop + 1e-6) {
                endPage();
                startPage(false);
            }
            place(*m_summary);
        }
        endPage();
        return m_pages;
    }

private:
    void startPage(bool columnHeader)
    {
        // The new page is appended first because place adds items to the last page and PAGE# is
        // taken from the page count. The title comes above the page header, on the first page
        // only.
        m_pages.append(QList<KzReportItem>());
        m_scope.page = int(m_pages.size());
        m_y = m_t.page.marginTop;
        if (m_pages.size() == 1 && m_title)
            place(*m_title);
        if (m_pageHeader)
            place(*m_pageHeader);
        if (columnHeader && m_columnHeader && m_data)
            place(*m_columnHeader);
        m_contentTop = m_y;
    }
    void endPage()
    {
        if (m_pageFooter) {
            // Jumps to the reserved strip, so the footer stands at the same height however few
            // rows the page holds.
            m_y = m_bottom;
            place(*m_pageFooter);
        }
    }
    void place(const KzReportBand &band)
    {
        // The counting pass skips the items but advances by the same height, so both passes break
        // at the same rows. If heights ever depended on the text, the page count could differ from
        // the pages printed.
        if (m_texts) {
            QList<KzReportItem> &items = m_pages.last();
            const QPointF origin(m_t.page.marginLeft, m_y);
            for (const KzReportObject &o : band.objects) {
                KzReportItem item;
                item.kind = o.kind;
                item.rect = o.rect.translated(origin);
                // Points into the template copy, which the finished document keeps alive through
                // its source.
                item.object = &o;
                if (o.kind == KzReportObjectKind::Text)
                    item.text = evaluate(o);
                items.append(std::move(item));
            }
        }
        m_y += band.height;
    }
    QString evaluate(const KzReportObject &o) const
    {
        const CompiledText &c = m_texts->value(&o);
        if (c.constant)
            return o.text;
        QString out;
        // When one part fails, the parts already joined are dropped as well, so half a text is
        // never printed.
        try {
            for (const KzReportTextPart &p : c.parts)
                out += p.isExpression ? kzReportDisplayText(kzEvaluateReportExpression(p.expression, m_scope), o.format)
                                      : p.literal;
        } catch (const KzError &e) {
            // One object that cannot be computed (a zero divisor, a value
            // beyond money) prints empty; the rest of the report still prints.
            if (!m_failedObjects.contains(&o)) {
                m_failedObjects.insert(&o);
                qWarning().noquote() << QStringLiteral("report: the text \"%1\" cannot be computed at line %2: %3")
                                            .arg(o.text.left(80))
                                            .arg(m_scope.line)
                                            .arg(e.message());
            }
            return QString();
        }
        return out;
    }

    const KzReportTemplate &m_t;
    PrepareScope &m_scope;
    const QHash<const KzReportObject *, CompiledText> *m_texts;
    int m_rows;
    int m_dataSetIndex;
    const KzReportBand *m_title, *m_pageHeader, *m_columnHeader, *m_data, *m_pageFooter, *m_summary;
    double m_bottom;
    double m_y = 0;
    double m_contentTop = 0;
    QList<QList<KzReportItem>> m_pages;
    // Objects whose failure is logged already (once per print, not per row).
    mutable QSet<const KzReportObject *> m_failedObjects;
};

} // namespace

void KzReport::PrepareReport()
{
    // Dropped first, so a prepare that fails leaves no earlier result that could be printed by
    // mistake.
    m_prepared.reset();
    if (!m_loaded)
        throw KzError(kzUiText(QStringLiteral("KzReport_NotLoaded")));
    // The document gets its own copy of the template, so later edits do not change prepared pages.
    // The object addresses in this copy are the keys of `texts`, so it must not be copied again
    // before the layout ends.
    auto source = std::make_shared<const KzReportTemplate>(m_template);
    PrepareScope scope(*this);
    QHash<const KzReportObject *, CompiledText> texts;
    for (const KzReportBand &band : source->bands) {
        for (const KzReportObject &o : band.objects) {
            if (o.kind != KzReportObjectKind::Text)
                continue;
            CompiledText c;
            c.parts = kzParseReportText(o.text);
            for (KzReportTextPart &p : c.parts) {
                if (p.isExpression) {
                    c.constant = false;
                    // All bands are bound before the layout starts, so an unknown name is reported
                    // even in a band that would not be printed.
                    kzBindReportExpression(p.expression, scope);
                }
            }
            texts.insert(&o, std::move(c));
        }
    }
    int rows = 0;
    int dataSetIndex = -1;
    // A template without a data band is allowed: it has no rows, and its other bands are still
    // laid out.
    if (const KzReportBand *data = source->band(KzBandKind::MasterData)) {
        dataSetIndex = resolveDataSet(data->dataSet);
        if (dataSetIndex < 0 || !m_dataSets[dataSetIndex].dataSet)
            throw KzError(kzUiText(QStringLiteral("KzReport_UnknownName")).arg(data->dataSet));
        KzDataSet *ds = m_dataSets[dataSetIndex].dataSet;
        // A dataset that is not open counts as empty, so the report still prints its headers and
        // summary.
        rows = ds->Active() ? ds->RecordCount() : 0;
    }
    // The counting pass evaluates no text, so it can run before the total is known. The second
    // pass then has TOTALPAGES# from page one.
    scope.totalPages = int(Layout(*source, scope, nullptr, rows, dataSetIndex).run().size());
    auto doc = std::make_unique<KzReportDocument>();
    doc->pages = Layout(*source, scope, &texts, rows, dataSetIndex).run();
    doc->pageSize = QSizeF(source->page.width, source->page.height);
    // Handed over only after both passes and the page size have read it.
    doc->source = std::move(source);
    m_prepared = std::move(doc);
}
