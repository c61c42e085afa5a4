/*
 * Keeps a table of rows in memory behind a cursor, with an edit buffer, a change log, a filter, an
 * index order and observers. Rows sit in m_records in load order, deleted ones included, while
 * m_view points to the rows shown and m_cur is a position in that view. A load runs resetContent,
 * makes the records and ends in finishLoad. An edit fills m_buffer until Post writes it to the
 * record and logs its status; Delta reads that log, and a merge or CancelUpdates settles it. The
 * Unlogged methods change rows as if they had been loaded that way.
 */
#include "common/dataset/KzDataSet.h"

#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "common/dataset/KzDataSetObserver.h"
#include "common/dataset/KzFieldValue.h"
#include "common/dataset/KzFilter.h"
#include "common/dataset/KzTextCollation.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

// One field's sort key of a row: its number, real or collation key by the
// field's type (see sortKindOf).
struct KzSortKey
{
    // The key belongs to a field, not to a position in the index. Keys made for an index on
    // columns 2 and 5 therefore serve one on 5 and 2 as well: makeSortKeys finds both by this
    // number and adds nothing.
    int column = -1;
    // When set, the other members keep their defaults and `text` stays empty, so this must be
    // tested before a text key is read.
    bool null = false;
    qint64 number = 0;
    double real = 0;
    // Optional because QCollatorSortKey cannot be default constructed; filled just for non-null
    // values of a text field.
    std::optional<QCollatorSortKey> text;
};

// One row and its place in the change log. A loaded row reads its values in
// place from the dataset's loaded table (row `base`) until it is changed: then
// `values` holds the row (copy on write). `original`, the row as loaded or last
// merged, is likewise the loaded row unless `ownOriginal` says otherwise.
// Rows of their own are kept apart, made for the few records that change:
// a load of many rows writes only the small part of every record.
struct KzRecordRows
{
    // Holds the row while the record's ownValues is set; otherwise it may be empty and must not be
    // read as the row.
    KzRow values;
    // Follows the same rule under ownOriginal.
    KzRow original;
};

struct KzRecord
{
    // Code that runs handlers remembers this id rather than a pointer, since a handler may delete
    // the record. findRowById takes 0 to mean no row.
    quint64 id = 0;
    qsizetype base = -1;   // row of the loaded table; -1 for none
    quint64 seq = 0;       // order in the change log
    quint64 loadOrder = 0; // grows along the dataset's load order; ties of an index keep it
    // Sort keys of the fields indexes have ordered by, made once per row and
    // field and dropped only when the row's values change (an index set again
    // reuses them).
    std::vector<KzSortKey> sortKeys;
    // makeSortKeys compares this with m_indexGeneration to skip a row at once, which matters
    // because lessInIndex calls it on both rows of a comparison.
    quint64 sortKeysFor = 0; // the index generation whose fields all have keys; 0: none
    std::unique_ptr<KzRecordRows> rows;
    // Stays Unmodified while a new row is pending, so an unposted insert is neither counted nor
    // logged.
    KzUpdateStatus status = KzUpdateStatus::Unmodified;
    // Must be true for a record whose base is -1: valueOf would otherwise look for row -1 of the
    // loaded table. Code that calls newRecord therefore calls setValues straight after it.
    bool ownValues = false;
    // False on a freshly posted insert, which has no original at all. That is why currentOldValue
    // and settleModified turn Inserted rows away before originalOf is reached.
    bool ownOriginal = false;
    bool alone = false;   // allocated by itself, not in the block of a load
    bool pending = false; // appended or inserted, not yet posted

    // The const readers allocate nothing and give a shared empty row when the record has no rows
    // of its own; the non-const ones below create the pair. Check ownValues or ownOriginal before
    // trusting what the const ones return.
    const KzRow &values() const { return rows ? rows->values : noRow(); }
    const KzRow &original() const { return rows ? rows->original : noRow(); }
    KzRow &values() { return ownRows().values; }
    KzRow &original() { return ownRows().original; }

    // Leaves the status and the original alone. A change that belongs in the log needs setStatus
    // or settleModified after it, and one that counts as loaded needs originalFromValues.
    void setValues(const KzRow &row)
    {
        values() = row;
        ownValues = true;
        forgetKeys();
    }
    // The values become the original again (as loaded, or as last merged).
    void backToOriginal()
    {
        // Without an own original the stored values are emptied and ownValues goes false, so reads
        // fall through to the loaded table again.
        if (rows)
            rows->values = ownOriginal ? rows->original : KzRow();
        ownValues = ownOriginal;
        forgetKeys();
    }
    // The original becomes the values (a merge, or a change that counts as loaded).
    void originalFromValues()
    {
        // The sort keys stay, because the values they were made from do not change here.
        if (rows)
            rows->original = ownValues ? rows->values : KzRow();
        ownOriginal = ownValues;
    }
    void forgetKeys()
    {
        // Both lines belong together. With the keys gone but sortKeysFor still current,
        // makeSortKeys would return early and sortKeyOf would look for a key that is not there.
        sortKeys.clear();
        sortKeysFor = 0;
    }

private:
    KzRecordRows &ownRows()
    {
        if (!rows)
            rows = std::make_unique<KzRecordRows>();
        return *rows;
    }
    static const KzRow &noRow()
    {
        static const KzRow none;
        return none;
    }
};

// What a tentative merge keeps: each merged row's status, place in the log
// and original before the first tentative merge, and the rows whose deletion
// was merged (out of the rows, not yet released).
struct KzTentativeMerge
{
    struct Before
    {
        KzUpdateStatus status = KzUpdateStatus::Unmodified;
        quint64 seq = 0;
        KzRow original;
    };
    // The first entry for a row wins: a later tentative merge of the same row leaves it as it is,
    // so a revoke goes back past all merges of the unit.
    std::unordered_map<quint64, Before> before; // by record id
    // These records have left m_records, so this list is what keeps track of them until
    // dropTentativeMerge releases them or RevokeTentativeMerge puts them back.
    std::vector<KzRecord *> deleted;
};

namespace {
// Bounds nesting that guard bits do not stop: an AfterPost handler that edits and posts again
// would recurse through AfterPost. With 64 events running, the next one throws.
constexpr int kMaxEventDepth = 64;

KzRow normalizedRow(const KzRow &row, int fieldCount)
{
    // Brings a row to one value per field: for 5 fields, a row of 3 gains two default values and a
    // row of 7 loses its last two. Code that indexes rows by field number, such as Delta and
    // settleModified, relies on this width.
    if (row.size() == fieldCount)
        return row;
    KzRow r = row;
    r.resize(fieldCount);
    return r;
}

QStringList splitFieldList(const QString &names)
{
    // Order and duplicates are kept and blank parts vanish: " a; b;;" gives "a" and "b".
    QStringList out;
    for (const QString &part : names.split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            out.append(name);
    }
    return out;
}
} // namespace

// ------------------------------------------------------------------ events

void KzDataSet::fire(const KzDataSetEvent &event, unsigned guardBit)
{
    if (!event)
        return;
    // A Before event re-entered by its own handler (a BeforePost that posts)
    // is not raised again: the nested operation runs without it.
    if (guardBit && (m_firing & guardBit))
        return;
    if (m_eventDepth >= kMaxEventDepth)
        throw KzError(QStringLiteral("数据集“%1”的事件嵌套过深").arg(m_name));
    // Undoes the guard bit and the depth on a throw as well; otherwise a handler that threw once
    // would leave its event blocked for good. Clearing the bit is right because a call that finds
    // its bit already set has returned above.
    struct Restore
    {
        KzDataSet *ds;
        unsigned bit;
        ~Restore()
        {
            ds->m_firing &= ~bit;
            --ds->m_eventDepth;
        }
    } restore{this, guardBit};
    m_firing |= guardBit;
    ++m_eventDepth;
    // The handler may post, scroll, delete or close, so callers have to read the state, cursor and
    // view again after this.
    event(*this);
}

// ------------------------------------------------------------------ life

KzDataSet::KzDataSet() = default;

KzDataSet::~KzDataSet()
{
    // The member list is emptied before the calls, so an observer that removes itself from inside
    // dataSetDestroyed does not disturb the loop.
    const QList<KzDataSetObserver *> observers = m_observers;
    m_observers.clear();
    for (KzDataSetObserver *o : observers)
        o->dataSetDestroyed();
    // Tentatively deleted records are no longer in m_records, so the loop below would miss them.
    dropTentativeMerge();
    for (KzRecord *rec : m_records)
        releaseRecord(rec);
}

void KzDataSet::checkActive() const
{
    if (!Active())
        throw KzError(QStringLiteral("数据集“%1”未打开").arg(m_name));
}

void KzDataSet::checkCanModify() const
{
    checkActive();
    if (m_readOnly)
        throw KzError(QStringLiteral("数据集“%1”只读，不能修改").arg(m_name));
}

void KzDataSet::setState(KzDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    notifyState();
}

// ------------------------------------------------------------------ structure

void KzDataSet::resetContent(const QList<KzFieldDef> &defs)
{
    // Field objects survive a reload of the same structure, so pointers to them
    // stay good across refreshes of one query.
    if (defs != m_defs || int(m_fields.size()) != defs.size()) {
        // Field objects and the name lookup are rebuilt together, as m_fieldIndex maps a
        // lower-case name to a position in m_fields.
        m_defs = defs;
        m_fields.clear();
        m_fieldIndex.clear();
        for (int i = 0; i < defs.size(); ++i) {
            m_fields.push_back(std::make_unique<KzField>(this, i, defs[i]));
            m_fieldIndex.insert(defs[i].name.toLower(), i);
        }
    }
    clearRows();

    // A stored filter or index that does not fit the new fields must not stop the load. The
    // messages are gathered here and finishLoad throws them once the rows are in place. Until then
    // a bad filter counts as none, since m_filter stays null, and one missing index field drops
    // the whole index.
    QStringList problems;
    m_filter.reset();
    if (m_filtered) {
        try {
            m_filter = compileFilter(m_filterText);
        } catch (const KzError &e) {
            problems.append(e.message());
        }
    }
    QList<int> columns;
    for (const KzSortField &s : m_index) {
        const int i = fieldIndex(s.field);
        if (i < 0) {
            problems.append(QStringLiteral("排序字段“%1”不存在").arg(s.field));
            m_index.clear();
            m_indexName.clear();
            columns.clear();
            break;
        }
        columns.append(i);
    }
    // Comes after m_index has its final content: m_indexColumns, m_indexKinds and m_index are read
    // side by side by position.
    setIndexColumns(columns);
    if (!problems.isEmpty())
        m_loadProblem = problems.join(u'\n');
}

void KzDataSet::clearRows()
{
    // Must come before m_loadedRecords is freed: releaseRecord reads `alone` from records that may
    // lie in that block. The loop over m_records below needs the block for the same reason.
    dropTentativeMerge();
    m_view.clear();
    for (KzRecord *rec : m_records)
        if (rec->alone)
            delete rec;
    m_records.clear();
    m_loadedRecords.reset();
    m_loaded = KzRowTable();
    // Load orders restart with the rows, but m_nextId runs on, so an id remembered from before a
    // load cannot match a new row.
    m_nextLoadOrder = 1;
    m_cur = -1;
    m_bof = m_eof = true;
    // Drops an open edit without events and leaves m_state as it is; the callers either set the
    // state afterwards or have ended the edit first.
    m_editRecord = nullptr;
    m_beforeInsertId = 0;
    m_buffer.clear();
    m_modified = false;
    m_changeCount = 0;
}

void KzDataSet::finishLoad()
{
    // The state and the view are complete before observers hear of the load. A load problem is
    // thrown last, so the caller gets an error together with an open, filled dataset, and
    // AfterScroll is not raised in that case.
    setState(KzDataSetState::Browse);
    rebuildView(0);
    notifyAll();
    if (!m_loadProblem.isEmpty()) {
        // Copied and cleared before the throw, so the next load does not report it again.
        const QString problem = m_loadProblem;
        m_loadProblem.clear();
        throw KzError(problem);
    }
    if (!m_view.empty())
        fire(AfterScroll);
}

void KzDataSet::setData(const KzDataPacket &packet)
{
    resetContent(packet.fields);
    const int n = int(m_defs.size());
    const qsizetype count = packet.rows.size();
    // The rows stay in the packet's compact table, shared with it; the
    // records of a load are one block. Rows of another width than the fields
    // (never from the codec) are copied, evened out, into the records.
    const bool inPlace = packet.rows.isCompact() && packet.rows.columnCount() == n;
    if (inPlace)
        m_loaded = packet.rows;
    // One array for the whole load. Its records keep `alone` false, which stops releaseRecord from
    // deleting a single element of it; a count of 0 gives a valid empty array.
    m_loadedRecords.reset(new KzRecord[size_t(count)]);
    m_records.reserve(size_t(count));
    for (qsizetype r = 0; r < count; ++r) {
        KzRecord *rec = &m_loadedRecords[size_t(r)];
        rec->id = m_nextId++;
        rec->loadOrder = m_nextLoadOrder++;
        if (inPlace) {
            // No KzRecordRows is made here: with ownValues and ownOriginal false, both are read
            // from row r of m_loaded.
            rec->base = r;
        } else {
            // Here base stays -1, so the record needs a row of its own, and an original to compare
            // later edits with.
            rec->setValues(normalizedRow(packet.rows.row(r), n));
            rec->originalFromValues();
        }
        m_records.push_back(rec);
    }
    finishLoad();
}

KzDataPacket KzDataSet::data() const
{
    KzDataPacket packet;
    packet.fields = m_defs;
    // Untouched rows, all of them in load order, are the loaded table itself.
    const bool asLoaded = m_changeCount == 0 && qsizetype(m_records.size()) == m_loaded.size()
        && std::all_of(m_records.begin(), m_records.end(), [&, r = qsizetype(0)](const KzRecord *rec) mutable {
                              // `r` counts along, so the bases must run 0, 1, 2 and so on. The
                              // test catches unlogged changes, which m_changeCount misses: an own
                              // value sets ownValues, and deleting the middle row of three without
                              // logging leaves 2 records against a table of 3.
                              return !rec->ownValues && !rec->pending && rec->base == r++;
                          });
    if (asLoaded) {
        packet.rows = m_loaded;
        return packet;
    }
    QList<KzFieldType> types;
    for (const KzFieldDef &f : m_defs)
        types.append(f.type);
    // The rows to come are known: their fixed-width room is set aside at once.
    packet.rows.beginColumns(types, qsizetype(m_records.size()));
    for (const KzRecord *rec : m_records) {
        // Posted changes go in with their current values and without a status, while text still in
        // m_buffer does not; a dataset loaded from this packet starts with an empty change log.
        if (rec->status == KzUpdateStatus::Deleted || rec->pending)
            continue;
        if (rec->ownValues)
            packet.rows.append(std::as_const(*rec).values());
        else
            packet.rows.appendFrom(m_loaded, rec->base);
    }
    packet.rows.squeeze();
    return packet;
}

void KzDataSet::CreateDataSet(const QList<KzFieldDef> &fields)
{
    setData(KzDataPacket{fields, {}});
}

void KzDataSet::Open()
{
    if (Active())
        return;
    if (m_defs.isEmpty())
        throw KzError(QStringLiteral("数据集“%1”没有字段，无法打开").arg(m_name));
    // Opens with the known structure and no rows; any rows from an earlier time were dropped by
    // Close.
    resetContent(m_defs);
    finishLoad();
}

void KzDataSet::Close()
{
    if (!Active())
        return;
    // An edit in progress is lost here, without Post, Cancel or their events. The fields and
    // definitions stay, so Open works again afterwards.
    clearRows();
    setState(KzDataSetState::Inactive);
    notifyAll();
}

KzField &KzDataSet::Fields(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        throw KzError(QStringLiteral("数据集“%1”没有第%2个字段").arg(m_name).arg(index));
    return *m_fields[size_t(index)];
}

int KzDataSet::fieldIndex(const QString &name) const
{
    // Lower case on both sides makes field names case-insensitive; -1 means there is no such
    // field.
    return m_fieldIndex.value(name.toLower(), -1);
}

KzField *KzDataSet::FindField(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

KzField &KzDataSet::FieldByName(const QString &name) const
{
    KzField *f = FindField(name);
    if (!f)
        throw KzError(QStringLiteral("数据集“%1”中字段“%2”不存在").arg(m_name, name));
    return *f;
}

// ------------------------------------------------------------------ values

KzRecord *KzDataSet::currentRecord() const
{
    return m_cur >= 0 && m_cur < int(m_view.size()) ? m_view[size_t(m_cur)] : nullptr;
}

QVariant KzDataSet::currentValue(int field) const
{
    if (field < 0 || field >= int(m_fields.size()))
        return QVariant();
    // While a row is edited its values come from the buffer, so event handlers see what has been
    // typed and not yet posted.
    if (m_editRecord)
        return m_buffer[field];
    const KzRecord *rec = currentRecord();
    return rec ? valueOf(rec, field) : QVariant();
}

QVariant KzDataSet::currentOldValue(int field) const
{
    const KzRecord *rec = m_editRecord ? m_editRecord : currentRecord();
    // New rows have no original, pending or posted, so they answer with an invalid QVariant.
    if (!rec || rec->pending || rec->status == KzUpdateStatus::Inserted || field < 0 || field >= int(m_fields.size()))
        return QVariant();
    return originalOf(rec, field);
}

QVariant KzDataSet::valueOf(const KzRecord *rec, int field) const
{
    // Reads one cell without building a row. rowOf below builds the full row and evens out its
    // width, for callers that index or change it.
    return rec->ownValues ? rec->values().value(field) : m_loaded.cell(rec->base, field);
}

QVariant KzDataSet::originalOf(const KzRecord *rec, int field) const
{
    return rec->ownOriginal ? rec->original().value(field) : m_loaded.cell(rec->base, field);
}

KzRow KzDataSet::rowOf(const KzRecord *rec) const
{
    return rec->ownValues ? rec->values() : normalizedRow(m_loaded.row(rec->base), int(m_defs.size()));
}

KzRow KzDataSet::originalRowOf(const KzRecord *rec) const
{
    return rec->ownOriginal ? rec->original() : normalizedRow(m_loaded.row(rec->base), int(m_defs.size()));
}

void KzDataSet::setCurrentValue(int field, const QVariant &value)
{
    KzField &f = Fields(field);
    if (!m_editRecord)
        throw KzError(QStringLiteral("数据集“%1”不在编辑状态，不能修改字段“%2”").arg(m_name, f.FieldName()));
    if (f.ReadOnly())
        throw KzError(QStringLiteral("字段“%1”只读，不能修改").arg(f.FieldName()));
    // The record itself is untouched until Post, which is why Cancel can simply drop the buffer.
    m_buffer[field] = kzCoerceFieldValue(f.DataType(), value);
    // Makes CheckBrowseMode post the row rather than cancel it, even if the new value equals the
    // old one.
    m_modified = true;
    notifyRecord(m_cur);
}

QVariant KzDataSet::valueAt(int row, int field) const
{
    if (row < 0 || row >= int(m_view.size()) || field < 0 || field >= int(m_fields.size()))
        return QVariant();
    const KzRecord *rec = m_view[size_t(row)];
    if (rec == m_editRecord)
        return m_buffer[field];
    return valueOf(rec, field);
}

KzUpdateStatus KzDataSet::updateStatusAt(int row) const
{
    if (row < 0 || row >= int(m_view.size()))
        return KzUpdateStatus::Unmodified;
    const KzRecord *rec = m_view[size_t(row)];
    // A pending row still has the status Unmodified in its record, so it is reported as Inserted
    // from here.
    return rec->pending ? KzUpdateStatus::Inserted : rec->status;
}

KzUpdateStatus KzDataSet::UpdateStatus() const
{
    return updateStatusAt(m_cur);
}

QVariantMap KzDataSet::CurrentValues() const
{
    QVariantMap map;
    for (int i = 0; i < int(m_fields.size()); ++i) {
        const QVariant v = currentValue(i);
        // Whatever kind of null the field holds, the map gets an invalid QVariant.
        map.insert(m_defs[i].name, kzIsNull(v) ? QVariant() : v);
    }
    return map;
}

// ------------------------------------------------------------------ view

bool KzDataSet::visibleByFilter(const KzRecord &record) const
{
    // A pending row is shown whatever the filter says, or a blank new row could vanish while it is
    // being filled in; Post clears `pending` and tests again. The filter sees the record's values,
    // not the edit buffer.
    return !m_filtered || !m_filter || record.pending
        || m_filter->matches([&](int field) { return valueOf(&record, field); });
}

namespace {
// How an index field's values compare: by a key made once per row.
enum SortKind : int { skText, skNumber, skReal, skValue };

int sortKindOf(KzFieldType type)
{
    if (kzIsTextType(type))
        return skText;
    if (kzHasOrderNumber(type))
        return skNumber;
    if (type == KzFieldType::Float)
        return skReal;
    return skValue; // Blob and unknown: compared as values, seldom sorted by
}

template <typename T>
int compareKeys(T a, T b)
{
    // Also used on bool: false comes before true, which is how sortView puts null texts ahead of
    // the others.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Order of two keys of one field, a null first.
int compareSortKeys(int kind, const KzSortKey &a, const KzSortKey &b)
{
    // Tested before the switch because a null text key has nothing to dereference. The caller
    // flips the sign for a descending field, so nulls come last there.
    if (a.null || b.null)
        return a.null == b.null ? 0 : (a.null ? -1 : 1);
    switch (kind) {
    case skText: return a.text->compare(*b.text);
    case skNumber: return compareKeys(a.number, b.number);
    case skReal: return compareKeys(a.real, b.real);
    default: return 0;
    }
}
} // namespace

void KzDataSet::setIndexColumns(const QList<int> &columns)
{
    // The columns must be resolved positions in m_defs. For a closed dataset setIndex passes an
    // empty list, and resetContent resolves the names at the next load.
    m_indexColumns = columns;
    m_indexKinds.clear();
    for (const int col : columns)
        m_indexKinds.append(sortKindOf(m_defs[col].type));
    ++m_indexGeneration; // rows may lack keys of the new fields
}

// Each index field is compared by a key made once per row (and again only
// when the row's values change), never by its value per comparison.
void KzDataSet::makeSortKeys(KzRecord *record) const
{
    // The keys are a cache inside the record, so this const method fills them without changing
    // what the dataset holds.
    if (record->sortKeysFor == m_indexGeneration)
        return;
    for (int i = 0; i < m_indexColumns.size(); ++i) {
        const int kind = m_indexKinds[i];
        const int col = m_indexColumns[i];
        // Such fields get no key; lessInIndex compares their values directly and does not ask
        // sortKeyOf for them.
        if (kind == skValue)
            continue;
        if (std::any_of(record->sortKeys.begin(), record->sortKeys.end(),
                        [col](const KzSortKey &k) { return k.column == col; }))
            continue;
        KzSortKey key;
        key.column = col;
        const QVariant v = valueOf(record, col);
        key.null = kzIsNull(v);
        if (!key.null) {
            if (kind == skText)
                key.text.emplace(KzTextCollation::sortKey(v.toString()));
            else if (kind == skNumber)
                key.number = kzFieldOrderNumber(m_defs[col].type, v);
            else
                key.real = kzFieldOrderReal(v);
        }
        record->sortKeys.push_back(std::move(key));
    }
    record->sortKeysFor = m_indexGeneration;
}

const KzSortKey &KzDataSet::sortKeyOf(const KzRecord *record, int column) const
{
    for (const KzSortKey &k : record->sortKeys)
        if (k.column == column)
            return k;
    Q_UNREACHABLE(); // makeSortKeys made it
}

// Index order from the index field `from` on, ties in load order: the order
// every sort and every placing of a posted row agree on.
bool KzDataSet::lessInIndex(const KzRecord *a, const KzRecord *b, int from) const
{
    // With an index on a ascending and b descending, rows (1, 5) and (1, 7) tie on a; on b the
    // result is -1, which descending turns into false, so (1, 7) comes first.
    makeSortKeys(const_cast<KzRecord *>(a));
    makeSortKeys(const_cast<KzRecord *>(b));
    for (int i = from; i < m_indexColumns.size(); ++i) {
        const int col = m_indexColumns[i];
        const int kind = m_indexKinds[i];
        const int c = kind == skValue ? kzCompareFieldValues(m_defs[col].type, valueOf(a, col), valueOf(b, col))
                                      : compareSortKeys(kind, sortKeyOf(a, col), sortKeyOf(b, col));
        if (c != 0)
            return m_index[i].descending ? c > 0 : c < 0;
    }
    // std::sort is not stable, so equal rows would land in arbitrary order without this;
    // descending fields do not reverse it.
    return a->loadOrder < b->loadOrder;
}

void KzDataSet::sortView()
{
    // Every key is made before sorting (as the entries are laid out): none is
    // added (and none moves) while the sort holds pointers to them.
    const int kind = m_indexKinds[0];
    if (kind == skValue) {
        std::sort(m_view.begin(), m_view.end(),
                  [this](const KzRecord *a, const KzRecord *b) { return lessInIndex(a, b); });
        return;
    }
    // Row positions are sorted by the first field's keys, laid out side by
    // side; a tie looks at the rows: their later fields, then the load order.
    const int col = m_indexColumns[0];
    const bool descending = m_index[0].descending;
    const bool onlyField = m_indexColumns.size() == 1;
    // A copy, because m_view is overwritten in the new order while rows are still being fetched by
    // their old positions.
    const std::vector<KzRecord *> rows = m_view;
    // Called for rows equal in the first field, so the comparison goes on from field 1, or
    // straight to the load order when there is no second field.
    auto tieLess = [&, this](quint32 i, quint32 j) {
        return onlyField ? rows[i]->loadOrder < rows[j]->loadOrder : lessInIndex(rows[i], rows[j], 1);
    };
    if (kind == skText) {
        // Entries move as the sort goes, so a comparison reads its neighbours'
        // load orders in place; a key is not copied (a copy costs a reference
        // count), it is pointed at where the row keeps it.
        struct TextEntry
        {
            const QCollatorSortKey *key; // nullptr for a null text
            quint64 loadOrder;
            quint32 row;
        };
        std::vector<TextEntry> entries;
        entries.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            makeSortKeys(rows[i]);
            const std::optional<QCollatorSortKey> &key = sortKeyOf(rows[i], col).text;
            entries.push_back({key ? &*key : nullptr, rows[i]->loadOrder, quint32(i)});
        }
        std::sort(entries.begin(), entries.end(), [&](const TextEntry &a, const TextEntry &b) {
            // A null against a text gives compareKeys(false, true), that is -1: first when
            // ascending, last when descending. Two nulls give 0 and go on to the tie rule.
            const int c = a.key && b.key ? a.key->compare(*b.key) : compareKeys(a.key != nullptr, b.key != nullptr);
            if (c != 0)
                return descending ? c > 0 : c < 0;
            return onlyField ? a.loadOrder < b.loadOrder : lessInIndex(rows[a.row], rows[b.row], 1);
        });
        for (size_t i = 0; i < entries.size(); ++i)
            m_view[i] = rows[entries[i].row];
        return;
    }
    // Numbers: the key and the row's position. Null rows are set apart (first
    // ascending, last descending, in tie order), so the sort compares plain
    // numbers.
    struct Entry
    {
        // One member is in use per sort, chosen by `kind`. Sharing the space keeps an entry small,
        // which helps because entries are moved around by the sort.
        union
        {
            qint64 number;
            double real;
        };
        quint32 row;
    };
    std::vector<Entry> entries;
    std::vector<quint32> nulls;
    entries.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        makeSortKeys(rows[i]);
        const KzSortKey &k = sortKeyOf(rows[i], col);
        // Kept out of `entries` because a null has no number: left at its default 0 it would mix
        // with real zeros.
        if (k.null) {
            nulls.push_back(quint32(i));
            continue;
        }
        Entry e;
        if (kind == skNumber)
            e.number = k.number;
        else
            e.real = k.real;
        e.row = quint32(i);
        entries.push_back(e);
    }
    auto sortBy = [&](auto less) {
        // Descending swaps the two answers but not the tie: for 3 against 5 it returns false, for
        // 5 against 3 true, and for 5 against 5 tieLess still puts the lower load order first.
        std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
            if (less(a, b))
                return !descending;
            if (less(b, a))
                return descending;
            return tieLess(a.row, b.row);
        });
    };
    if (kind == skNumber)
        sortBy([](const Entry &a, const Entry &b) { return a.number < b.number; });
    else
        sortBy([](const Entry &a, const Entry &b) { return a.real < b.real; });
    std::sort(nulls.begin(), nulls.end(), tieLess);
    // Puts the two groups together. Keys 7, null, 3 come out as null, 3, 7 ascending and as 7, 3,
    // null descending.
    size_t at = 0;
    if (!descending)
        for (const quint32 row : nulls)
            m_view[at++] = rows[row];
    for (const Entry &e : entries)
        m_view[at++] = rows[e.row];
    if (descending)
        for (const quint32 row : nulls)
            m_view[at++] = rows[row];
}

void KzDataSet::renumberLoadOrder()
{
    // Walks m_records, so after an insert in the middle the numbers rise along the list again.
    // Index ties depend on that, and so does RevokeTentativeMerge when it looks for a row's old
    // place.
    m_nextLoadOrder = 1;
    for (KzRecord *rec : m_records)
        rec->loadOrder = m_nextLoadOrder++;
}

// Builds the view afresh from m_records, so without an index the rows come in load order. If the
// row `keepId` is gone or hidden, the cursor goes to the first row. Observers are not told here;
// the callers do that.
void KzDataSet::rebuildView(quint64 keepId)
{
    m_view.clear();
    m_view.reserve(m_records.size());
    for (KzRecord *rec : m_records)
        if (rec->status != KzUpdateStatus::Deleted && visibleByFilter(*rec))
            m_view.push_back(rec);
    if (!m_indexColumns.isEmpty())
        sortView();
    m_cur = m_view.empty() ? -1 : 0;
    if (keepId) {
        const int row = findRowById(keepId);
        if (row >= 0)
            m_cur = row;
    }
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
}

int KzDataSet::findRowById(quint64 id) const
{
    if (!id)
        return -1;
    // The current row is tried first because it is the usual answer; otherwise the view is
    // searched from the top. A row hidden by the filter gives -1.
    if (m_cur >= 0 && m_cur < int(m_view.size()) && m_view[size_t(m_cur)]->id == id)
        return m_cur;
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->id == id)
            return int(i);
    return -1;
}

void KzDataSet::placeInIndex(int row)
{
    if (m_indexColumns.isEmpty() || row < 0 || row >= int(m_view.size()))
        return;
    KzRecord *rec = m_view[size_t(row)];
    // Comparing with the two neighbours is enough to see that the row still fits, which spares the
    // search and the move for edits that leave the order alone.
    const bool afterPrev = row == 0 || lessInIndex(m_view[size_t(row - 1)], rec);
    const bool beforeNext = row + 1 >= int(m_view.size()) || lessInIndex(rec, m_view[size_t(row + 1)]);
    if (afterPrev && beforeNext)
        return;
    // The row has to come out before the search, since upper_bound needs a sorted range. With keys
    // 10, 20, 30, 40 and the first changed to 35, the search runs over 20, 30, 40 and gives `to` =
    // 2, a position counted without the row.
    m_view.erase(m_view.begin() + row);
    auto at = std::upper_bound(m_view.begin(), m_view.end(), rec,
                               [this](const KzRecord *a, const KzRecord *b) { return lessInIndex(a, b); });
    const int to = int(at - m_view.begin());
    m_view.insert(at, rec);
    // Follows the moved row itself. If another row was current, its number may have shifted, and
    // followCurrent puts that right for the callers concerned.
    if (m_cur == row)
        m_cur = to;
    notifyMoved(row, to);
}

// Takes a row out of the view (deleted, or no longer shown by the filter); the
// row after it becomes current, or the new last row.
void KzDataSet::dropFromView(int row)
{
    m_view.erase(m_view.begin() + row);
    // Dropping row 1 of 5 leaves the number 1, now the following row; dropping row 4 gives 3. An
    // emptied view gives -1.
    m_cur = m_view.empty() ? -1 : std::min(row, int(m_view.size()) - 1);
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
}

// ------------------------------------------------------------------ cursor

void KzDataSet::scrollTo(int row, bool bof, bool eof)
{
    fire(BeforeScroll, evBeforeScroll);
    if (m_view.empty()) {
        m_cur = -1;
        m_bof = m_eof = true;
    } else {
        // The row is clamped after BeforeScroll because its handler may have made the view
        // shorter.
        m_cur = std::clamp(row, 0, int(m_view.size()) - 1);
        m_bof = bof;
        m_eof = eof;
    }
    notifyCurrent();
    fire(AfterScroll);
}

void KzDataSet::First()
{
    checkActive();
    CheckBrowseMode();
    scrollTo(0, true, false);
}

void KzDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    // The size is read after CheckBrowseMode, as posting may take a row out of the view. An empty
    // view passes -1, which scrollTo handles.
    scrollTo(int(m_view.size()) - 1, false, true);
}

void KzDataSet::Next()
{
    checkActive();
    CheckBrowseMode();
    if (m_eof)
        return;
    // Standing on the last row is not yet the end: with two rows, the first Next goes to row 1 and
    // the second stays there and sets m_eof, so a loop until Eof visits both. No event or
    // notification comes with that second step.
    if (m_cur + 1 >= int(m_view.size())) {
        m_eof = true;
        return;
    }
    scrollTo(m_cur + 1, false, false);
}

void KzDataSet::Prior()
{
    checkActive();
    CheckBrowseMode();
    if (m_bof)
        return;
    if (m_cur <= 0) {
        m_bof = true;
        return;
    }
    scrollTo(m_cur - 1, false, false);
}

int KzDataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    if (distance == 0 || m_view.empty())
        return 0;
    const int from = m_cur;
    // From row 3 of 5, a distance of 4 stops at row 4 and the method returns 1. The return value
    // is read from m_cur after the scroll, so it includes a move made by a scroll handler.
    const int target = std::clamp(m_cur + distance, 0, int(m_view.size()) - 1);
    if (target == from) {
        (distance > 0 ? m_eof : m_bof) = true;
        return 0;
    }
    scrollTo(target, false, false);
    return m_cur - from;
}

int KzDataSet::RecordCount() const
{
    return int(m_view.size());
}
int KzDataSet::RecNo() const
{
    // Counts from 1; an empty view, where m_cur is -1, gives 0.
    return m_cur + 1;
}

void KzDataSet::setRecNo(int recNo)
{
    checkActive();
    if (recNo < 1 || recNo > int(m_view.size()))
        throw KzError(QStringLiteral("记录号%1超出范围（1-%2）").arg(recNo).arg(m_view.size()));
    if (recNo == RecNo())
        return;
    // The target is the row shown at that number now; posting the pending edit
    // may reorder the rows, so it is found again afterwards.
    const quint64 target = m_view[size_t(recNo - 1)]->id;
    CheckBrowseMode();
    const int row = findRowById(target);
    if (row < 0 || row == m_cur)
        return;
    scrollTo(row, false, false);
}

bool KzDataSet::matchesKey(const KzRecord &record, const QList<int> &fields, const QVariantList &values,
                           int options) const
{
    for (int i = 0; i < fields.size(); ++i) {
        const int col = fields[i];
        const KzFieldType type = m_defs[col].type;
        const QVariant have = valueOf(&record, col);
        // With either option the fields are compared as text, whatever their type, and
        // loPartialKey accepts a prefix in each listed field. Without them the values must already
        // be coerced to the field types, as both callers do. A null matches just another null in
        // the text branch.
        if (options & (loCaseInsensitive | loPartialKey)) {
            if (kzIsNull(values[i]) || kzIsNull(have)) {
                if (kzIsNull(values[i]) != kzIsNull(have))
                    return false;
                continue;
            }
            const QString text = kzFieldValueText(type, have);
            const QString key =
                values[i].typeId() == QMetaType::QString ? values[i].toString() : kzFieldValueText(type, values[i]);
            const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if ((options & loPartialKey) ? !text.startsWith(key, cs) : text.compare(key, cs) != 0)
                return false;
        } else if (!kzSameFieldValue(type, have, values[i])) {
            return false;
        }
    }
    return true;
}

bool KzDataSet::Locate(const QString &keyFields, const QVariant &keyValues, int options)
{
    checkActive();
    CheckBrowseMode();
    QList<int> fields;
    for (const QString &name : splitFieldList(keyFields))
        fields.append(FieldByName(name).Index());
    if (fields.isEmpty())
        throw KzError(QStringLiteral("定位时没有给出字段"));
    QVariantList values;
    // One field takes a plain value or a list holding one value; several fields need a list of the
    // same length.
    if (fields.size() == 1 && keyValues.typeId() != QMetaType::QVariantList)
        values.append(keyValues);
    else
        values = keyValues.toList();
    if (values.size() != fields.size())
        throw KzError(QStringLiteral("定位的字段数（%1）与值的个数（%2）不符").arg(fields.size()).arg(values.size()));
    // Coercion is done once, ahead of the loop over the rows. It is left out for the text options,
    // where a key may be the beginning of a value and not a value of the type itself.
    if (!(options & (loCaseInsensitive | loPartialKey))) {
        for (int i = 0; i < fields.size(); ++i) {
            bool ok = false;
            values[i] = kzTryCoerceFieldValue(m_defs[fields[i]].type, values[i], &ok);
            if (!ok)
                return false; // a value no row of that type can hold
        }
    }
    // Searches the view from the top, so rows hidden by the filter are not found and the first
    // match in index order wins. On a miss the cursor stays, though a pending edit has already
    // been posted or cancelled above.
    for (size_t row = 0; row < m_view.size(); ++row) {
        if (matchesKey(*m_view[row], fields, values, options)) {
            scrollTo(int(row), row == 0, false);
            return true;
        }
    }
    return false;
}

void KzDataSet::DisableControls()
{
    ++m_disableCount;
}

void KzDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // While the controls were disabled, the notifications shrank to the strongest one needed: a
    // full refresh if rows or state changed, or a cursor change if just the cursor moved. A
    // surplus EnableControls is ignored above, so the count does not go below zero.
    const Pending pending = m_pending;
    m_pending = Pending::None;
    if (pending == Pending::All)
        notifyAll();
    else if (pending == Pending::Current)
        notifyCurrent();
}

// ------------------------------------------------------------------ editing

void KzDataSet::CheckBrowseMode()
{
    if (m_state != KzDataSetState::Edit && m_state != KzDataSetState::Insert)
        return;
    // An edit or insert in which nothing was set is thrown away, not stored as a change. If
    // BeforePost throws, the edit stays open and the exception also stops the scroll or other
    // action that called this.
    if (m_modified)
        Post();
    else
        Cancel();
}

void KzDataSet::Append()
{
    beginInsertAppend(true);
}
void KzDataSet::Insert()
{
    beginInsertAppend(false);
}

void KzDataSet::beginInsertAppend(bool append)
{
    checkActive();
    CheckBrowseMode();
    checkCanModify();
    fire(BeforeInsert, evBeforeInsert);
    fire(BeforeScroll, evBeforeScroll);
    if (m_state != KzDataSetState::Browse)
        return; // a handler began an insert or edit of its own
    KzRecord *before = currentRecord();
    // Kept so discardInsert can return to this row; 0 when the view was empty.
    m_beforeInsertId = before ? before->id : 0;

    KzRecord *rec = newRecord();
    // Gives the row one empty value per field; without it the record would have no values to read,
    // as its base is -1.
    rec->setValues(KzRow(m_defs.size()));
    rec->pending = true;
    if (append || !before) {
        rec->loadOrder = m_nextLoadOrder++;
        m_records.push_back(rec);
    } else {
        // The new row also takes its place in m_records, not just in the view, so it is still
        // before the same row when the view is rebuilt without an index.
        m_records.insert(std::find(m_records.begin(), m_records.end(), before), rec);
        renumberLoadOrder();
    }
    // With the cursor on row 1 of 3, Insert puts the new row at 1 and moves the old one to 2,
    // while Append puts it at 3. The index order is ignored until Post calls placeInIndex.
    const int row = (append || m_cur < 0) ? int(m_view.size()) : m_cur;
    m_view.insert(m_view.begin() + row, rec);
    m_cur = row;
    m_bof = m_eof = false;
    m_editRecord = rec;
    m_buffer = std::as_const(*rec).values();
    m_modified = false;
    notifyInserted(row);
    setState(KzDataSetState::Insert);
    notifyCurrent();
    try {
        fire(OnNewRecord, evOnNewRecord);
    } catch (...) {
        // The row has already been shown to observers, so a failing OnNewRecord needs the full way
        // back, including the notice of removal.
        discardInsert();
        throw;
    }
    m_modified = false; // defaults set by OnNewRecord do not count as changes
    fire(AfterInsert);
    fire(AfterScroll);
}

// Takes the unposted inserted row away again and returns to the row that was
// current before it.
void KzDataSet::discardInsert()
{
    KzRecord *rec = m_editRecord;
    // Cleared together with the buffer and before observers are called: a read with the edit
    // record still set would index the empty buffer.
    m_editRecord = nullptr;
    m_buffer.clear();
    m_modified = false;
    if (rec) {
        const int row = findRowById(rec->id);
        if (row >= 0) {
            m_view.erase(m_view.begin() + row);
            notifyRemoved(row);
        }
        // Frees the record, so the view must have let go of it first.
        eraseRecord(rec);
    }
    // Looked up by id, since the row moved when the new one came in and moves back as that one
    // leaves.
    m_cur = findRowById(m_beforeInsertId);
    if (m_cur < 0)
        m_cur = m_view.empty() ? -1 : 0;
    m_beforeInsertId = 0;
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
    setState(KzDataSetState::Browse);
    notifyCurrent();
}

void KzDataSet::Edit()
{
    checkActive();
    if (m_state == KzDataSetState::Edit || m_state == KzDataSetState::Insert)
        return;
    // Editing an empty view starts a new row instead, with the events of an insert and not those
    // of an edit.
    if (m_view.empty()) {
        Append();
        return;
    }
    checkCanModify();
    fire(BeforeEdit, evBeforeEdit);
    // BeforeEdit may have started an edit or removed the rows, so both are checked again before a
    // record is taken.
    if (m_state != KzDataSetState::Browse || !currentRecord())
        return;
    m_editRecord = currentRecord();
    m_buffer = rowOf(m_editRecord);
    m_modified = false;
    setState(KzDataSetState::Edit);
    notifyRecord(m_cur);
    fire(AfterEdit);
}

void KzDataSet::Post()
{
    checkActive();
    if (m_state != KzDataSetState::Edit && m_state != KzDataSetState::Insert)
        return;
    fire(BeforePost, evBeforePost);
    if (m_state != KzDataSetState::Edit && m_state != KzDataSetState::Insert)
        return; // the handler posted or cancelled already
    KzRecord *rec = m_editRecord;
    // Drops the row's sort keys too, so placeInIndex further down compares the new values.
    rec->setValues(m_buffer);
    if (m_state == KzDataSetState::Insert) {
        // Must happen before the visibility test below, because a pending row passes the filter
        // unconditionally.
        rec->pending = false;
        setStatus(rec, KzUpdateStatus::Inserted);
    } else {
        settleModified(rec);
    }
    // The edit ends before anyone is notified, so observers read the record and not a cleared
    // buffer.
    m_editRecord = nullptr;
    m_beforeInsertId = 0;
    m_buffer.clear();
    m_modified = false;
    const int row = m_cur;
    setState(KzDataSetState::Browse);
    notifyRecord(row);
    if (!visibleByFilter(*rec)) {
        // A row that no longer matches the filter leaves the view at once; the
        // cursor moves on as after a deletion.
        dropFromView(row);
        notifyRemoved(row);
        notifyCurrent();
        fire(AfterPost);
        fire(AfterScroll);
        return;
    }
    // The row is repainted at its old number first and then moved, so observers get a
    // recordChanged followed, if needed, by a rowMoved.
    placeInIndex(row);
    fire(AfterPost);
}

void KzDataSet::Cancel()
{
    checkActive();
    if (m_state != KzDataSetState::Edit && m_state != KzDataSetState::Insert)
        return;
    fire(BeforeCancel, evBeforeCancel);
    if (m_state == KzDataSetState::Insert) {
        discardInsert();
    } else if (m_state == KzDataSetState::Edit) {
        // There is nothing to restore in the record, since the changes were just in the buffer.
        m_editRecord = nullptr;
        m_buffer.clear();
        m_modified = false;
        setState(KzDataSetState::Browse);
        notifyRecord(m_cur);
    } else {
        return; // the handler ended the edit itself
    }
    fire(AfterCancel);
}

void KzDataSet::Delete()
{
    checkActive();
    // Deleting a row that was not posted yet is a cancel: the delete events are not raised and
    // nothing is logged.
    if (m_state == KzDataSetState::Insert) {
        Cancel();
        return;
    }
    checkCanModify();
    if (m_view.empty())
        throw KzError(QStringLiteral("数据集“%1”为空，无法删除").arg(m_name));
    const quint64 target = currentRecord()->id;
    fire(BeforeDelete, evBeforeDelete);
    fire(BeforeScroll, evBeforeScroll);
    // A handler that deleted the row itself, or took it away, ends the deletion.
    if (findRowById(target) < 0 || !currentRecord())
        return;
    if (m_state == KzDataSetState::Insert) {
        Cancel();
        return;
    }
    // An unposted edit of the row dies with it.
    m_editRecord = nullptr;
    m_buffer.clear();
    m_modified = false;

    const int row = m_cur;
    KzRecord *rec = m_view[size_t(row)];
    dropFromView(row);
    // A new row that is deleted leaves no trace in the log; setting it to Unmodified first takes
    // it out of m_changeCount. A loaded row stays in m_records as Deleted, so Delta can report it
    // and CancelUpdates can bring it back.
    if (rec->status == KzUpdateStatus::Inserted) {
        setStatus(rec, KzUpdateStatus::Unmodified);
        eraseRecord(rec);
    } else {
        setStatus(rec, KzUpdateStatus::Deleted);
    }
    setState(KzDataSetState::Browse);
    notifyRemoved(row);
    notifyCurrent();
    fire(AfterDelete);
    fire(AfterScroll);
}

// ------------------------------------------------------------------ change log

void KzDataSet::setStatus(KzRecord *record, KzUpdateStatus status)
{
    // Keeps m_changeCount equal to the number of changed rows. Unmodified to Modified adds one,
    // Modified to Deleted leaves the count but takes a new seq, and a return to Unmodified
    // subtracts one. Code that writes `status` directly, such as the merges, has to correct the
    // count itself.
    const KzUpdateStatus old = record->status;
    if (old == status)
        return;
    if (old == KzUpdateStatus::Unmodified)
        ++m_changeCount;
    if (status == KzUpdateStatus::Unmodified)
        --m_changeCount;
    // A row takes its place in the log when it first changes; a deletion when
    // it happens.
    if (status != KzUpdateStatus::Unmodified
        && (old == KzUpdateStatus::Unmodified || status == KzUpdateStatus::Deleted))
        record->seq = m_nextSeq++;
    record->status = status;
}

void KzDataSet::settleModified(KzRecord *record)
{
    // A new row stays an insert however often it is edited, and a deleted one stays deleted.
    if (record->status == KzUpdateStatus::Inserted || record->status == KzUpdateStatus::Deleted)
        return;
    bool differs = false;
    // Compares with the original and not with the previous values. Changing 5 to 7 marks the row
    // Modified; changing it back to 5 makes it Unmodified again and lowers the count.
    for (int i = 0; i < int(m_defs.size()) && !differs; ++i)
        differs = !kzSameFieldValue(m_defs[i].type, valueOf(record, i), originalOf(record, i));
    setStatus(record, differs ? KzUpdateStatus::Modified : KzUpdateStatus::Unmodified);
    if (!differs)
        record->backToOriginal(); // read in place again
}

void KzDataSet::eraseRecord(KzRecord *record)
{
    // Callers take the row out of m_view and out of the change count first: the pointer may be
    // dead afterwards, and the count is not touched here.
    if (record == m_editRecord)
        m_editRecord = nullptr;
    auto at = std::find(m_records.begin(), m_records.end(), record);
    if (at != m_records.end())
        m_records.erase(at);
    releaseRecord(record);
}

KzRecord *KzDataSet::newRecord()
{
    auto owned = std::make_unique<KzRecord>();
    owned->id = m_nextId++;
    owned->alone = true;
    return owned.release(); // owned by m_records from here on (clearRows, releaseRecord)
}

void KzDataSet::releaseRecord(KzRecord *record)
{
    // A record of a load's block stays in the block until the next load.
    if (record->alone)
        delete record;
}

void KzDataSet::dropRecordsWith(KzUpdateStatus status)
{
    // Neither m_changeCount nor the view is updated. Deleted rows are not in the view, but after
    // dropping Inserted ones the view holds dead pointers until rebuildView runs, as in
    // CancelUpdates.
    std::erase_if(m_records, [&](KzRecord *r) {
        if (r->status != status)
            return false;
        releaseRecord(r);
        return true;
    });
}

int KzDataSet::ChangeCount() const
{
    return m_changeCount;
}

KzDeltaPacket KzDataSet::Delta() const
{
    KzDeltaPacket delta;
    delta.fields = m_defs;
    std::vector<const KzRecord *> changed;
    for (const KzRecord *rec : m_records)
        if (rec->status != KzUpdateStatus::Unmodified && !rec->pending)
            changed.push_back(rec);
    // Changes go out in the order they were made, not in row order, so a row added before another
    // one depends on it is also sent first.
    std::sort(changed.begin(), changed.end(), [](const KzRecord *a, const KzRecord *b) { return a->seq < b->seq; });
    const int n = int(m_defs.size());
    for (const KzRecord *rec : changed) {
        switch (rec->status) {
        case KzUpdateStatus::Inserted: delta.rows.append(KzDeltaRow{KzUpdateStatus::Inserted, rowOf(rec), {}}); break;
        case KzUpdateStatus::Deleted:
            // A row that was edited and then deleted is sent with its original values, as the edit
            // was never reported.
            delta.rows.append(KzDeltaRow{KzUpdateStatus::Deleted, originalRowOf(rec), {}});
            break;
        case KzUpdateStatus::Modified: {
            const KzRow original = originalRowOf(rec);
            const KzRow values = rowOf(rec);
            // A modification takes two rows: the original in full, then just what changed. For
            // original (1, "a", 5) and values (1, "a", 7) the second row has bit 2 set and holds 7
            // there.
            delta.rows.append(KzDeltaRow{KzUpdateStatus::Unmodified, original, {}});
            KzDeltaRow mod{KzUpdateStatus::Modified, KzRow(n), QBitArray(n)};
            for (int i = 0; i < n; ++i) {
                if (kzSameFieldValue(m_defs[i].type, values[i], original[i]))
                    continue;
                mod.assigned.setBit(i);
                // The bit tells a field set to null from one that was left alone; the value by
                // itself would not show it.
                mod.values[i] = kzIsNull(values[i]) ? kzNull() : values[i];
            }
            delta.rows.append(mod);
            break;
        }
        case KzUpdateStatus::Unmodified: break;
        }
    }
    return delta;
}

void KzDataSet::MergeChangeLog()
{
    if (!Active() || m_changeCount == 0)
        return;
    // Deleted rows go first, so the loop below meets just inserts and modifications, whose current
    // values become their originals. The view stays as it is, since it does not hold deleted rows.
    dropRecordsWith(KzUpdateStatus::Deleted);
    for (KzRecord *rec : m_records) {
        if (rec->status == KzUpdateStatus::Unmodified)
            continue;
        rec->originalFromValues();
        rec->status = KzUpdateStatus::Unmodified;
    }
    m_changeCount = 0;
}

void KzDataSet::MergeChangeLogTentatively()
{
    if (!Active() || m_changeCount == 0)
        return;
    // Several tentative merges add to one record of the past until it is confirmed or revoked.
    if (!m_tentative)
        m_tentative = std::make_unique<KzTentativeMerge>();
    KzTentativeMerge &kept = *m_tentative;
    for (KzRecord *rec : m_records) {
        if (rec->status == KzUpdateStatus::Unmodified || kept.before.count(rec->id))
            continue;
        // Runs before anything is merged, while originalRowOf still gives the old original.
        // Inserted rows have none, so an empty row stands in.
        kept.before.emplace(
            rec->id,
            KzTentativeMerge::Before{rec->status, rec->seq,
                                     rec->status == KzUpdateStatus::Inserted ? KzRow() : originalRowOf(rec)});
    }
    std::erase_if(m_records, [&](KzRecord *r) {
        if (r->status != KzUpdateStatus::Deleted)
            return false;
        // Set back to Unmodified so that a revoke can call setStatus with Deleted and have it
        // counted; with the status unchanged, setStatus would return without doing anything.
        r->status = KzUpdateStatus::Unmodified;
        kept.deleted.push_back(r);
        return true;
    });
    for (KzRecord *rec : m_records) {
        if (rec->status == KzUpdateStatus::Unmodified)
            continue;
        rec->originalFromValues();
        rec->status = KzUpdateStatus::Unmodified;
    }
    m_changeCount = 0;
}

void KzDataSet::ConfirmTentativeMerge()
{
    // The rows were merged already, so confirming means just forgetting how to go back.
    dropTentativeMerge();
}

void KzDataSet::dropTentativeMerge()
{
    if (!m_tentative)
        return;
    const std::unique_ptr<KzTentativeMerge> kept = std::move(m_tentative);
    for (KzRecord *rec : kept->deleted)
        releaseRecord(rec);
}

void KzDataSet::RevokeTentativeMerge()
{
    if (!m_tentative)
        return;
    const std::unique_ptr<KzTentativeMerge> kept = std::move(m_tentative);
    const auto restoreOriginal = [](KzRecord *rec, const KzRow &original) {
        rec->original() = original;
        rec->ownOriginal = true;
    };
    // Deletions merged tentatively are pending again; a row that was new
    // before the unit and deleted in it never reached the database.
    for (KzRecord *rec : kept->deleted) {
        const auto b = kept->before.find(rec->id);
        if (b == kept->before.end() || b->second.status == KzUpdateStatus::Inserted) {
            releaseRecord(rec);
            continue;
        }
        restoreOriginal(rec, b->second.original);
        // Back to its place in the load order, where CancelUpdates finds it.
        const auto at = std::find_if(m_records.begin(), m_records.end(),
                                     [rec](const KzRecord *r) { return r->loadOrder > rec->loadOrder; });
        // The place is the one before the first row with a higher load order: a row numbered 2
        // goes between 1 and 3.
        m_records.insert(at, rec);
        setStatus(rec, KzUpdateStatus::Deleted);
        if (b->second.status == KzUpdateStatus::Deleted)
            rec->seq = b->second.seq;
    }
    std::vector<KzRecord *> gone;
    for (KzRecord *rec : m_records) {
        const auto b = kept->before.find(rec->id);
        if (b == kept->before.end())
            continue;
        const KzTentativeMerge::Before &was = b->second;
        // Edits made since the merge are kept, so the row is an insert again with its present
        // values. If it has been deleted since, it has to disappear altogether.
        if (was.status == KzUpdateStatus::Inserted) {
            if (rec->status == KzUpdateStatus::Deleted) {
                // Collected for later, because eraseRecord takes elements out of the list this
                // loop is walking.
                gone.push_back(rec);
                continue;
            }
            setStatus(rec, KzUpdateStatus::Inserted);
        } else {
            restoreOriginal(rec, was.original);
            // Compares the present values with the old original, so changes before and after the
            // merge become one. An original of 5, merged as 7 and then edited to 9, ends up
            // Modified from 5 to 9.
            if (rec->status != KzUpdateStatus::Deleted)
                settleModified(rec);
        }
        // Rows get back their earlier place in the log, which setStatus has just replaced with a
        // new one.
        if (was.status != KzUpdateStatus::Unmodified && rec->status != KzUpdateStatus::Unmodified)
            rec->seq = was.seq;
    }
    for (KzRecord *rec : gone) {
        setStatus(rec, KzUpdateStatus::Unmodified);
        eraseRecord(rec);
    }
    notifyAll();
}

void KzDataSet::CancelUpdates()
{
    if (!Active())
        return;
    Cancel();
    if (m_state != KzDataSetState::Browse)
        return; // BeforeCancel refused
    const KzRecord *cur = currentRecord();
    // Taken before the inserted rows are released, as `cur` may point to one of them; 0 sends the
    // cursor to the first row.
    quint64 keep = cur && cur->status != KzUpdateStatus::Inserted ? cur->id : 0;
    dropRecordsWith(KzUpdateStatus::Inserted);
    for (KzRecord *rec : m_records) {
        if (rec->status == KzUpdateStatus::Unmodified)
            continue;
        // Deleted rows are restored along with modified ones; they were still in m_records, and
        // rebuildView shows them again.
        rec->backToOriginal();
        rec->status = KzUpdateStatus::Unmodified;
    }
    m_changeCount = 0;
    rebuildView(keep);
    notifyAll();
}

void KzDataSet::requireBrowseForMirror() const
{
    checkActive();
    if (m_state != KzDataSetState::Browse)
        throw KzError(QStringLiteral("数据集“%1”正在编辑，不能同步记录").arg(m_name));
}

KzRow KzDataSet::rowFromMap(const QVariantMap &values, const KzRow &base) const
{
    // Fields not named in the map keep the value from `base`, and names unknown to this dataset
    // are skipped. `base` must be of full width, since it is indexed by field number.
    KzRow row = base;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int i = fieldIndex(it.key());
        if (i >= 0)
            row[i] = kzCoerceFieldValue(m_defs[i].type, it.value());
    }
    return row;
}

void KzDataSet::ModifyUnlogged(const QVariantMap &values)
{
    requireBrowseForMirror();
    KzRecord *rec = currentRecord();
    if (!rec)
        throw KzError(QStringLiteral("数据集“%1”没有当前记录").arg(m_name));
    // The last argument lets the given values win over a pending change of the same field;
    // ModifyUnloggedByKey asks for the opposite.
    modifyRecordUnlogged(rec, values, false);
    const int row = m_cur;
    notifyRecord(row);
    if (!visibleByFilter(*rec)) {
        dropFromView(row);
        notifyRemoved(row);
        notifyCurrent();
        return;
    }
    placeInIndex(row);
}

void KzDataSet::modifyRecordUnlogged(KzRecord *rec, const QVariantMap &values, bool keepPending)
{
    if (keepPending && rec->status == KzUpdateStatus::Inserted)
        return; // the module's own new row
    if (keepPending && rec->status == KzUpdateStatus::Modified) {
        // Fields changed here keep their value; the others take the mirrored
        // one. Either way the mirrored value becomes the original.
        const KzRow oldOriginal = originalRowOf(rec);
        KzRow next = rowOf(rec);
        const KzRow original = rowFromMap(values, oldOriginal);
        // Say the original is (5, "a") and the local row (7, "a"), and the mirror brings (6, "b").
        // The first field was changed here and stays 7, the second becomes "b", and the new
        // original is (6, "b"). Had the local value been 6, the row would end up Unmodified.
        for (int i = 0; i < int(m_defs.size()); ++i)
            if (kzSameFieldValue(m_defs[i].type, next[i], oldOriginal[i]))
                next[i] = original[i];
        // The new original must be in place before settleModified, which decides the status by
        // comparing with it.
        rec->original() = original;
        rec->ownOriginal = true;
        rec->setValues(next);
        settleModified(rec);
        return;
    }
    const KzRow next = rowFromMap(values, rowOf(rec));
    switch (rec->status) {
    case KzUpdateStatus::Unmodified:
        rec->setValues(next);
        // Values and original change together, so the row stays Unmodified and does not show up in
        // Delta.
        rec->originalFromValues();
        break;
    case KzUpdateStatus::Inserted: rec->setValues(next); break;
    default:
        // Mirrored fields count as loaded; pending changes of other fields stay.
        rec->original() = rowFromMap(values, originalRowOf(rec));
        rec->ownOriginal = true;
        rec->setValues(next);
        settleModified(rec);
        break;
    }
}

bool KzDataSet::RewriteByKey(const QString &keyField, const QVariant &key, const QVariantMap &values)
{
    requireBrowseForMirror();
    KzRecord *rec = findLiveRecordByKey(keyField, key);
    if (!rec)
        return false;
    // Unlike the Unlogged methods, this leaves the original alone, so settleModified logs the
    // difference as a change. No edit events are raised.
    rec->setValues(rowFromMap(values, rowOf(rec)));
    settleModified(rec);
    const int row = viewRowOf(rec);
    if (row >= 0)
        notifyRecord(row);
    return true;
}

int KzDataSet::appendSettledRecord(const QVariantMap &values)
{
    KzRecord *rec = newRecord();
    rec->loadOrder = m_nextLoadOrder++;
    rec->setValues(rowFromMap(values, KzRow(m_defs.size())));
    // Makes the new row count as loaded: Delta does not report it as an insert.
    rec->originalFromValues();
    m_records.push_back(rec);
    if (!visibleByFilter(*rec))
        return -1;
    // Goes to the end of the view whatever the index. Callers announce that position first and
    // then call placeInIndex, so observers see an insertion followed by a move.
    m_view.push_back(rec);
    return int(m_view.size()) - 1;
}

void KzDataSet::AppendUnlogged(const QVariantMap &values)
{
    requireBrowseForMirror();
    const int row = appendSettledRecord(values);
    if (row < 0)
        return;
    // Set before placeInIndex, which then takes the cursor along if the row moves.
    m_cur = row;
    m_bof = row == 0;
    m_eof = false;
    notifyInserted(row);
    placeInIndex(row);
    notifyCurrent();
}

void KzDataSet::DeleteUnlogged()
{
    requireBrowseForMirror();
    KzRecord *rec = currentRecord();
    if (!rec)
        throw KzError(QStringLiteral("数据集“%1”没有当前记录").arg(m_name));
    const int row = m_cur;
    dropFromView(row);
    // Takes a pending change of the row out of the count; the deletion itself is not logged.
    setStatus(rec, KzUpdateStatus::Unmodified);
    eraseRecord(rec);
    notifyRemoved(row);
    notifyCurrent();
}

KzRecord *KzDataSet::findLiveRecordByKey(const QString &keyField, const QVariant &key) const
{
    if (!Active())
        return nullptr;
    const int field = fieldIndex(keyField);
    if (field < 0)
        return nullptr;
    bool ok = false;
    const QVariant value = kzTryCoerceFieldValue(m_defs[field].type, key, &ok);
    if (!ok)
        return nullptr; // a value no row of that type can hold
    const QList<int> fields{field};
    const QVariantList values{value};
    // Goes through m_records, not the view, so rows hidden by the filter are found too, unlike
    // with Locate. The first match in load order wins, judged by posted values.
    for (KzRecord *rec : m_records)
        if (rec->status != KzUpdateStatus::Deleted && !rec->pending && matchesKey(*rec, fields, values, 0))
            return rec;
    return nullptr;
}

int KzDataSet::viewRowOf(const KzRecord *rec) const
{
    if (m_cur >= 0 && m_cur < int(m_view.size()) && m_view[size_t(m_cur)] == rec)
        return m_cur;
    const auto at = std::find(m_view.begin(), m_view.end(), rec);
    return at == m_view.end() ? -1 : int(at - m_view.begin());
}

// After rows moved in or out of the view: the row that was current stays
// current wherever it now is.
void KzDataSet::followCurrent(const KzRecord *current, int oldRow)
{
    // `current` is just compared as a pointer. Callers pass null when that row has gone and have
    // then set m_cur themselves. If row 2 is removed while row 4 is current, the row is found at 3
    // and observers hear of the new number.
    if (current) {
        const int row = viewRowOf(current);
        if (row >= 0)
            m_cur = row;
    }
    if (m_cur >= int(m_view.size()))
        m_cur = int(m_view.size()) - 1;
    if (m_cur < 0 && !m_view.empty())
        m_cur = 0;
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
    if (m_cur != oldRow)
        notifyCurrent();
}

bool KzDataSet::ContainsKey(const QString &keyField, const QVariant &key) const
{
    return findLiveRecordByKey(keyField, key) != nullptr;
}

QVariantMap KzDataSet::ValuesByKey(const QString &keyField, const QVariant &key) const
{
    QVariantMap map;
    const KzRecord *rec = findLiveRecordByKey(keyField, key);
    if (!rec)
        return map;
    for (int i = 0; i < int(m_fields.size()); ++i) {
        const QVariant v = valueOf(rec, i);
        map.insert(m_defs[i].name, kzIsNull(v) ? QVariant() : v);
    }
    return map;
}

bool KzDataSet::ModifyUnloggedByKey(const QString &keyField, const QVariant &key, const QVariantMap &values)
{
    // Looked up before the state check, so a key this dataset does not hold returns false even
    // during an edit, while a known one throws.
    KzRecord *rec = findLiveRecordByKey(keyField, key);
    if (!rec)
        return false;
    requireBrowseForMirror();
    const KzRecord *current = currentRecord();
    const int oldCur = m_cur;
    modifyRecordUnlogged(rec, values, true);
    // The row is shown now or not, and passes the filter after the change or not. If it was hidden
    // and stays hidden, there is nothing to tell the observers.
    const int row = viewRowOf(rec);
    const bool visible = visibleByFilter(*rec);
    if (row >= 0 && visible) {
        notifyRecord(row);
        placeInIndex(row);
        followCurrent(current, oldCur);
    } else if (row >= 0) {
        // No longer matches the filter: it leaves the view; when it was the
        // current row the next one becomes current, as after a post.
        notifyRecord(row);
        m_view.erase(m_view.begin() + row);
        notifyRemoved(row);
        if (rec == current) {
            m_cur = std::min(row, int(m_view.size()) - 1);
            // The cursor has just been set for this case; a null keeps followCurrent from looking
            // for the row that left.
            current = nullptr;
        }
        followCurrent(current, oldCur);
    } else if (visible) {
        // Hidden by the filter until now: it comes into the view.
        rebuildView(current ? current->id : 0);
        notifyAll();
        if (m_cur != oldCur)
            notifyCurrent();
    }
    return true;
}

bool KzDataSet::DeleteUnloggedByKey(const QString &keyField, const QVariant &key)
{
    KzRecord *rec = findLiveRecordByKey(keyField, key);
    if (!rec)
        return false;
    requireBrowseForMirror();
    const KzRecord *current = currentRecord();
    const int oldCur = m_cur;
    const int row = viewRowOf(rec);
    if (row >= 0) {
        m_view.erase(m_view.begin() + row);
        // Compared before eraseRecord, after which the record may no longer exist.
        if (rec == current) {
            m_cur = std::min(row, int(m_view.size()) - 1);
            current = nullptr;
        }
    }
    setStatus(rec, KzUpdateStatus::Unmodified);
    eraseRecord(rec);
    if (row >= 0) {
        notifyRemoved(row);
        followCurrent(current, oldCur);
    }
    return true;
}

void KzDataSet::AppendUnloggedKeepingCurrent(const QVariantMap &values)
{
    requireBrowseForMirror();
    const KzRecord *current = currentRecord();
    const int oldCur = m_cur;
    const int row = appendSettledRecord(values);
    if (row < 0)
        return;
    notifyInserted(row);
    placeInIndex(row);
    // A new row sorted in above the cursor pushes the current row down: from row 2, with the new
    // row at 0, the cursor goes to 3.
    followCurrent(current, oldCur);
}

// ------------------------------------------------------------------ whole data

void KzDataSet::CopyFrom(const KzDataSet &source, bool withChangeLog)
{
    if (&source == this)
        return;
    if (!source.Active()) {
        Close();
        return;
    }
    resetContent(source.m_defs);
    // The loaded table is shared with the source; rows it changed bring
    // their own values.
    m_loaded = source.m_loaded;
    size_t count = 0;
    // Uses the same conditions as the copying loop below, because the block is allocated for
    // exactly this many records.
    for (const KzRecord *src : source.m_records)
        count += !src->pending && (withChangeLog || src->status != KzUpdateStatus::Deleted);
    m_loadedRecords.reset(new KzRecord[count]);
    m_records.reserve(count);
    size_t at = 0;
    for (const KzRecord *src : source.m_records) {
        if (src->pending)
            continue;
        if (!withChangeLog && src->status == KzUpdateStatus::Deleted)
            continue;
        KzRecord *rec = &m_loadedRecords[at++];
        // The copies get ids of this dataset, so an id taken from the source does not find them.
        rec->id = m_nextId++;
        rec->loadOrder = m_nextLoadOrder++;
        rec->base = src->base;
        if (src->ownValues)
            rec->values() = src->values();
        rec->ownValues = src->ownValues;
        if (withChangeLog) {
            // The original and the log place come along with the status, so Delta of the copy
            // gives the same changes in the same order.
            if (src->ownOriginal)
                rec->original() = src->original();
            rec->ownOriginal = src->ownOriginal;
            rec->status = src->status;
            rec->seq = src->seq;
            if (rec->status != KzUpdateStatus::Unmodified)
                ++m_changeCount;
        } else {
            // Without the log, the source's current values become the originals and the rows start
            // Unmodified; rows deleted there were left out above.
            rec->originalFromValues();
        }
        m_records.push_back(rec);
    }
    // Later changes here must sort behind the copied ones: with 5 here and 13 in the source, the
    // next change gets 13.
    m_nextSeq = std::max(m_nextSeq, source.m_nextSeq);
    finishLoad();
}

void KzDataSet::EmptyDataSet()
{
    checkActive();
    CheckBrowseMode();
    // The rows go without being logged as deletions, and pending changes go with them, so Delta is
    // empty afterwards. The dataset stays open with its fields.
    clearRows();
    rebuildView(0);
    notifyAll();
}

// ------------------------------------------------------------------ filter and order

std::shared_ptr<KzFilter> KzDataSet::compileFilter(const QString &text) const
{
    // Blank text gives no filter at all, which visibleByFilter treats as showing the row.
    if (text.trimmed().isEmpty())
        return {};
    return std::make_shared<KzFilter>(KzFilter::parse(text, m_defs));
}

// The text is read only while filtering is on: a filter may be set up before
// the fields it names exist, and a bad text is reported when it takes effect.
void KzDataSet::setFilter(const QString &filter)
{
    const bool applies = Active() && m_filtered;
    // The same text is still compiled again if filtering is on and no filter could be made from
    // it, so the caller gets the error again and not silence.
    if (filter == m_filterText && (!applies || m_filter || filter.trimmed().isEmpty()))
        return;
    // Compiled before the edit is ended and before anything is stored, so a text that does not
    // parse throws and leaves the old filter working.
    std::shared_ptr<KzFilter> compiled;
    if (applies)
        compiled = compileFilter(filter);
    if (applies)
        CheckBrowseMode();
    m_filterText = filter;
    m_filter = compiled;
    if (applies) {
        const KzRecord *cur = currentRecord();
        rebuildView(cur ? cur->id : 0);
        notifyAll();
    }
}

void KzDataSet::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    std::shared_ptr<KzFilter> compiled;
    if (filtered && Active())
        compiled = compileFilter(m_filterText); // a bad text leaves filtering off
    if (Active())
        CheckBrowseMode();
    m_filtered = filtered;
    // Stays null while the dataset is closed; resetContent compiles the stored text at the next
    // load.
    m_filter = compiled;
    if (Active()) {
        const KzRecord *cur = currentRecord();
        rebuildView(cur ? cur->id : 0);
        notifyAll();
    }
}

QString KzDataSet::IndexFieldNames() const
{
    QStringList names;
    // Gives names alone: a descending field looks the same as an ascending one, and setting the
    // result back sorts it ascending.
    for (const KzSortField &s : m_index)
        names.append(s.field);
    return names.join(u';');
}

void KzDataSet::setIndexFieldNames(const QString &fieldNames)
{
    QList<KzSortField> fields;
    for (const QString &name : splitFieldList(fieldNames))
        fields.append(KzSortField{name, false});
    setIndex(QString(), fields);
}

void KzDataSet::setIndex(const QString &name, const QList<KzSortField> &fields)
{
    QList<int> columns;
    // An unknown field throws here, before the edit is ended or the old index replaced. On a
    // closed dataset the names are kept unchecked until the next load.
    if (Active())
        for (const KzSortField &s : fields)
            columns.append(FieldByName(s.field).Index());
    if (Active())
        CheckBrowseMode();
    m_indexName = name;
    m_index = fields;
    setIndexColumns(columns);
    if (Active()) {
        const KzRecord *cur = currentRecord();
        rebuildView(cur ? cur->id : 0);
        notifyAll();
    }
}

// ------------------------------------------------------------------ observers

void KzDataSet::addObserver(KzDataSetObserver *observer)
{
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void KzDataSet::removeObserver(KzDataSetObserver *observer)
{
    m_observers.removeAll(observer);
}

template <typename F>
void KzDataSet::forEachObserver(F f)
{
    if (m_observers.isEmpty())
        return;
    // An observer may add or remove observers during the call. The copy keeps the loop valid, and
    // the test against the live list skips those removed meanwhile, which may no longer exist.
    const QList<KzDataSetObserver *> observers = m_observers;
    for (KzDataSetObserver *o : observers)
        if (m_observers.contains(o))
            f(o);
}

void KzDataSet::notifyAll()
{
    if (m_disableCount > 0) {
        m_pending = Pending::All;
        return;
    }
    forEachObserver([](KzDataSetObserver *o) { o->dataSetChanged(); });
}

void KzDataSet::notifyCurrent()
{
    if (m_disableCount > 0) {
        // Must not weaken a full refresh that is already waiting.
        if (m_pending == Pending::None)
            m_pending = Pending::Current;
        return;
    }
    const int row = m_cur;
    forEachObserver([row](KzDataSetObserver *o) { o->currentChanged(row); });
}

void KzDataSet::notifyRecord(int row)
{
    if (m_disableCount > 0) {
        // Row numbers noted now could be out of date by the time the controls are enabled, so a
        // change of one row becomes a full refresh; the insert, remove and move notices do the
        // same.
        m_pending = Pending::All;
        return;
    }
    forEachObserver([row](KzDataSetObserver *o) { o->recordChanged(row); });
}

void KzDataSet::notifyInserted(int row)
{
    if (m_disableCount > 0) {
        m_pending = Pending::All;
        return;
    }
    forEachObserver([row](KzDataSetObserver *o) { o->rowInserted(row); });
}

void KzDataSet::notifyRemoved(int row)
{
    if (m_disableCount > 0) {
        m_pending = Pending::All;
        return;
    }
    forEachObserver([row](KzDataSetObserver *o) { o->rowRemoved(row); });
}

void KzDataSet::notifyMoved(int from, int to)
{
    if (m_disableCount > 0) {
        m_pending = Pending::All;
        return;
    }
    forEachObserver([from, to](KzDataSetObserver *o) { o->rowMoved(from, to); });
}

void KzDataSet::notifyState()
{
    if (m_disableCount > 0) {
        m_pending = Pending::All;
        return;
    }
    forEachObserver([](KzDataSetObserver *o) { o->stateChanged(); });
}
