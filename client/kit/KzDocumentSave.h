#pragma once

#include <QList>
#include <QString>

#include <functional>

class KzDataSet;

// What a document editor saves on OK: its row with its lines (and whatever
// else goes with them), the stored review flag read again under the
// document's lock, and the number claimed when the document takes one.
struct KzDocumentSave
{
    // The document's row; its number is taken back when the save fails.
    KzDataSet *Document = nullptr;
    // Saved in one UpdateData: the document first, then its lines.
    QList<KzDataSet *> DataSets;
    QString Tables;
    QString Keys;
    QString LogName;
    // The stored flag: a document reviewed meanwhile is refused.
    QString Table;
    QString IdField;
    QString ReviewField;
    // Claim: the number of the series SerialKind goes into SerialField.
    bool Claim = false;
    QString SerialField;
    QString SerialKind;
    // The warehouse chosen in the editor (its name only where listed);
    // not written by a document that keeps its warehouses in its own fields.
    bool WriteStorage = true;
    QString StorageID;
    QString StorageName;
    // What else the unit writes after the document (a party's last contact).
    std::function<void()> AlsoInUnit;
};

// One unit of work: the stored flag read again under the lock (a review that
// committed since the editor's checks refuses the save, one that starts now
// waits for it), the number claimed, the warehouse written, everything saved.
// A failure rolls all of it back and takes a claimed number back from the
// row, then raises.
void kzSaveDocumentInUnit(const KzDocumentSave &save);
