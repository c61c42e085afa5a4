#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "common/dataset/KzDataSetEvent.h"
#include "common/dataset/KzField.h"
#include "common/packet/DataPacket.h"

class KzDataSetObserver;
class KzFilter;
struct KzRecord;
struct KzTentativeMerge;
struct KzSortKey;

enum class KzDataSetState { Inactive, Browse, Edit, Insert };

// Match options of Locate.
enum KzLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };

// One field of an index (ordering) of a dataset.
struct KzSortField
{
    QString field;
    bool descending = false;
    friend bool operator==(const KzSortField &, const KzSortField &) = default;
};

// The in-memory dataset that carries the client's data: rows loaded from a
// data packet, a cursor, edit and insert states with their events, a change
// log that gives the delta packet of the pending changes, a filter and an
// order. Non-visual; data sources (client/core) observe it for grids and
// editors. Not thread-safe: one thread at a time.
//
// Event order (see docs/dataset.md):
//  Append/Insert  [pending edit posted or cancelled] BeforeInsert, BeforeScroll,
//                 OnNewRecord, AfterInsert, AfterScroll
//  Edit           BeforeEdit, AfterEdit (an empty dataset appends instead)
//  Post           BeforePost, AfterPost (and AfterScroll when the row no
//                 longer matches the filter and leaves the view)
//  Cancel         BeforeCancel, AfterCancel
//  Delete         BeforeDelete, BeforeScroll, AfterDelete, AfterScroll
//                 (while inserting: the Cancel sequence)
//  moves          [pending edit posted or cancelled] BeforeScroll, AfterScroll
// An exception from a Before event (or OnNewRecord) aborts the operation and
// keeps the state; one from an After event leaves the operation done.
class KzDataSet
{
public:
    KzDataSet();
    ~KzDataSet();
    KzDataSet(const KzDataSet &) = delete;
    KzDataSet &operator=(const KzDataSet &) = delete;

    // Component name and owner name, by which modules find datasets.
    const QString &Name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &OwnerName() const { return m_ownerName; }
    void setOwnerName(const QString &name) { m_ownerName = name; }

    // ---- structure and content
    // Loads a packet: its fields and rows, unchanged, with an empty change log;
    // the first row becomes current. A pending edit is discarded.
    void setData(const KzDataPacket &packet);
    // The rows as they now are (pending changes applied, change log dropped),
    // in load order.
    KzDataPacket data() const;
    // Opens the dataset empty with these fields.
    void CreateDataSet(const QList<KzFieldDef> &fields);
    void Open();
    void Close(); // drops fields, rows and change log
    bool Active() const { return m_state != KzDataSetState::Inactive; }
    void setActive(bool active) { active ? Open() : Close(); }
    KzDataSetState State() const { return m_state; }

    int FieldCount() const { return int(m_fields.size()); }
    KzField &Fields(int index) const;
    KzField &FieldByName(const QString &name) const; // KzError when absent
    KzField *FindField(const QString &name) const;   // ignoring case; nullptr when absent
    int fieldIndex(const QString &name) const;       // ignoring case; -1 when absent
    const QList<KzFieldDef> &FieldDefs() const { return m_defs; }

    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool CanModify() const { return Active() && !m_readOnly; }

    // ---- cursor
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance); // rows actually moved
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecordCount() const; // rows shown (filter applied), the row being inserted included
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecNo() const; // 1-based; 0 when there is no current row
    void setRecNo(int recNo);
    // Moves to the first row (in the dataset's order) whose fields, listed with
    // ";" between them, hold the values (one value, or a QVariantList for
    // several fields). On a miss the position stays and the result is false.
    bool Locate(const QString &keyFields, const QVariant &keyValues, int options = 0);

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // ---- editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a modified edit or cancels an untouched one; nothing in browse state.
    void CheckBrowseMode();
    // Whether a field was written since the edit or insert began.
    bool Modified() const { return m_modified; }
    // The status of the current record in the change log.
    KzUpdateStatus UpdateStatus() const;

    // ---- change log
    int ChangeCount() const;
    KzDeltaPacket Delta() const;
    void MergeChangeLog();
    // Undoes every change not yet merged: a pending edit is cancelled, edited
    // and deleted rows come back as loaded, appended rows disappear.
    void CancelUpdates();

    // A merge inside a unit of work, which may still be rolled back: the
    // changes are merged as by MergeChangeLog (a later save of the unit sends
    // only what changed since), and what they were before is kept until
    // ConfirmTentativeMerge (the unit committed) or RevokeTentativeMerge (it
    // rolled back). After the revocation every change merged tentatively is
    // pending again against the rows as they were before the first tentative
    // merge, with the changes made since on top: a row added and then deleted
    // is gone, a row changed back to its saved values has no change. Loading
    // or emptying the dataset drops what was kept.
    void MergeChangeLogTentatively();
    void ConfirmTentativeMerge();
    void RevokeTentativeMerge();
    bool HasTentativeMerge() const { return m_tentative != nullptr; }

    // Record mirroring: changes applied as if they had been loaded, not logged,
    // with no dataset event. Values are matched to fields by name, ignoring
    // case; names the dataset lacks are passed over. Need browse state.
    void ModifyUnlogged(const QVariantMap &values); // the current row
    void AppendUnlogged(const QVariantMap &values); // a new last row, made current
    void DeleteUnlogged();                          // the current row
    // The same by key, for mirroring into a module whose cursor must not
    // move: the row is the first whose field `keyField` holds `key` among
    // all rows, those the filter hides included (rows deleted pending a save
    // do not count). The current row stays current, unless it is the row
    // deleted or it leaves the view by the filter (then the next row is
    // current, as after a post). False, with nothing changed, when no row
    // holds the key or the dataset lacks the field. Unlike ModifyUnlogged,
    // ModifyUnloggedByKey keeps the dataset's own pending changes whole: a
    // field changed here and not yet saved keeps its value (the mirrored
    // value becomes its original), and a row added here and not yet saved
    // is left as it is.
    bool ContainsKey(const QString &keyField, const QVariant &key) const;
    QVariantMap ValuesByKey(const QString &keyField, const QVariant &key) const; // empty on a miss
    bool ModifyUnloggedByKey(const QString &keyField, const QVariant &key, const QVariantMap &values);
    bool DeleteUnloggedByKey(const QString &keyField, const QVariant &key);
    // Writes values into the row with the key as an edit posted there would,
    // a logged change (a new row stays new), but with no event and the cursor
    // where it is: for taking back what a save wrote into a row whose unit
    // of work rolled back. Needs browse state; false when no row holds the key.
    bool RewriteByKey(const QString &keyField, const QVariant &key, const QVariantMap &values);
    // A new last row that leaves the cursor where it is (it becomes current
    // only in a dataset that showed no row).
    void AppendUnloggedKeepingCurrent(const QVariantMap &values);
    // The current row's values by field name.
    QVariantMap CurrentValues() const;

    // ---- whole data
    // Replaces fields and rows by those of `source`; with its change log, the
    // pending changes stay pending here (the delta is the same), without it
    // the rows count as loaded. An unposted edit or insert of the source is
    // not copied. The target keeps its name, events, filter and order; the
    // first row becomes current.
    void CopyFrom(const KzDataSet &source, bool withChangeLog);
    // Removes every row, and the change log with them.
    void EmptyDataSet();

    // ---- filter and order
    // Equality tests of fields with quoted literals ("Field='x'", "<>" too; a
    // literal ending in "*" matches texts that begin with the rest), joined by
    // and / or, with parentheses. The text is read while filtering is on:
    // KzError from setFilter (while on) or setFiltered(true) on a malformed
    // text, which then changes nothing. A posted row that no longer matches
    // leaves the view at once.
    const QString &Filter() const { return m_filterText; }
    void setFilter(const QString &filter);
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool filtered);
    // Text fields order by the Chinese collation (KzTextCollation); ties keep
    // the load order, also when a posted row moves to its place.
    // Order by fields listed with ";" between them, ascending. Empty: load order.
    QString IndexFieldNames() const;
    void setIndexFieldNames(const QString &fieldNames);
    // Order by fields each ascending or descending, under a name.
    void setIndex(const QString &name, const QList<KzSortField> &fields);
    const QString &IndexName() const { return m_indexName; }
    const QList<KzSortField> &IndexFields() const { return m_index; }

    // ---- events
    KzDataSetEvent BeforeInsert, AfterInsert, OnNewRecord, BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel,
        AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;

    // ---- for data sources and grid models
    void addObserver(KzDataSetObserver *observer);
    void removeObserver(KzDataSetObserver *observer);
    int currentRow() const { return m_cur; } // 0-based, -1 for none
    // The value shown at a row (0-based, dataset order) and field: the edit
    // buffer for the row being edited. Made from the compact rows as asked for.
    QVariant valueAt(int row, int field) const;
    KzUpdateStatus updateStatusAt(int row) const;

private:
    friend class KzField;
    enum EventId : unsigned {
        evBeforeInsert = 1u << 0,
        evOnNewRecord = 1u << 1,
        evBeforeEdit = 1u << 2,
        evBeforePost = 1u << 3,
        evBeforeCancel = 1u << 4,
        evBeforeDelete = 1u << 5,
        evBeforeScroll = 1u << 6
    };

    void fire(const KzDataSetEvent &event, unsigned guardBit = 0);
    QVariant currentValue(int field) const;
    QVariant currentOldValue(int field) const;
    QVariant valueOf(const KzRecord *record, int field) const;
    QVariant originalOf(const KzRecord *record, int field) const;
    KzRow rowOf(const KzRecord *record) const;
    KzRow originalRowOf(const KzRecord *record) const;
    KzRecord *newRecord();
    void releaseRecord(KzRecord *record);
    void dropRecordsWith(KzUpdateStatus status);
    void setCurrentValue(int field, const QVariant &value);
    void checkActive() const;
    void checkCanModify() const;
    void requireBrowseForMirror() const;
    void resetContent(const QList<KzFieldDef> &defs);
    void clearRows();
    void finishLoad();
    void rebuildView(quint64 keepId);
    bool visibleByFilter(const KzRecord &record) const;
    bool lessInIndex(const KzRecord *a, const KzRecord *b, int from = 0) const;
    void setIndexColumns(const QList<int> &columns);
    void makeSortKeys(KzRecord *record) const;
    const KzSortKey &sortKeyOf(const KzRecord *record, int column) const;
    void sortView();
    void renumberLoadOrder();
    void placeInIndex(int row);
    // Adds a row that counts as saved (no change logged); its row in the
    // view, or -1 when the filter hides it.
    int appendSettledRecord(const QVariantMap &values);
    void dropFromView(int row);
    std::shared_ptr<KzFilter> compileFilter(const QString &text) const;
    void scrollTo(int row, bool bof, bool eof);
    void beginInsertAppend(bool append);
    void discardInsert();
    void setStatus(KzRecord *record, KzUpdateStatus status);
    void settleModified(KzRecord *record);
    void eraseRecord(KzRecord *record);
    void setState(KzDataSetState state);
    bool matchesKey(const KzRecord &record, const QList<int> &fields, const QVariantList &values, int options) const;
    int findRowById(quint64 id) const;
    KzRecord *currentRecord() const;
    KzRow rowFromMap(const QVariantMap &values, const KzRow &base) const;
    KzRecord *findLiveRecordByKey(const QString &keyField, const QVariant &key) const;
    void modifyRecordUnlogged(KzRecord *rec, const QVariantMap &values, bool keepPending);
    int viewRowOf(const KzRecord *rec) const;
    void followCurrent(const KzRecord *current, int oldRow);

    // observer notifications
    enum class Pending { None, Current, All };
    void notifyAll();
    void notifyCurrent();
    void notifyRecord(int row);
    void notifyInserted(int row);
    void notifyRemoved(int row);
    void notifyMoved(int from, int to);
    void notifyState();
    template <typename F>
    void forEachObserver(F f);

    QString m_name;
    QString m_ownerName;
    KzDataSetState m_state = KzDataSetState::Inactive;
    bool m_readOnly = false;

    QList<KzFieldDef> m_defs;
    std::vector<std::unique_ptr<KzField>> m_fields;
    QHash<QString, int> m_fieldIndex; // lower-cased name -> index

    // The rows as loaded, in compact columns; records read them in place
    // until they change.
    KzRowTable m_loaded;
    std::unique_ptr<KzRecord[]> m_loadedRecords; // the records of the last load, one block
    std::vector<KzRecord *> m_records;           // load order, deleted rows included
    std::vector<KzRecord *> m_view;              // rows shown, in dataset order
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;

    quint64 m_nextId = 1;
    quint64 m_nextLoadOrder = 1;
    QString m_loadProblem;

    // editing
    KzRecord *m_editRecord = nullptr;
    quint64 m_beforeInsertId = 0;
    KzRow m_buffer;
    bool m_modified = false;

    // change log
    quint64 m_nextSeq = 1;
    int m_changeCount = 0;
    std::unique_ptr<KzTentativeMerge> m_tentative;
    void dropTentativeMerge();

    // filter and order
    QString m_filterText;
    std::shared_ptr<KzFilter> m_filter;
    bool m_filtered = false;
    QString m_indexName;
    QList<KzSortField> m_index;
    QList<int> m_indexColumns;
    QList<int> m_indexKinds;       // per index field: how its keys compare
    quint64 m_indexGeneration = 1; // rises whenever the index fields change

    // events and observers
    unsigned m_firing = 0;
    int m_eventDepth = 0;
    int m_disableCount = 0;
    Pending m_pending = Pending::None;
    QList<KzDataSetObserver *> m_observers;
};
