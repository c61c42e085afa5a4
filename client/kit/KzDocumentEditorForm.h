#pragma once

#include <QString>
#include <QVariant>

#include "client/widgets/KzFieldForm.h"

// An editor of a document's head row and its lines (sale orders, returns,
// purchases): what every such editor does with the head row, written once.
class KzDocumentEditorForm : public KzFieldForm
{
    Q_OBJECT
public:
    using KzFieldForm::KzFieldForm;

protected:
    // The head row the editor was opened on (the caller's dataset).
    KzDataSet *document() const { return DataSet(); }
    // Whether the document is only shown (reviewed, or opened to view).
    virtual bool readOnly() const = 0;
    // A field of the head row as text; empty while the row is not open.
    QString documentText(const QString &field) const;
    // Puts the head row into edit state when the document may change;
    // false for a read-only document or a closed row.
    bool editable();
    // Sets a field of the head row when the document may change; a field
    // the row lacks is passed over.
    void setDocumentField(const QString &field, const QVariant &value);
    // Refuses what was entered: the box (when given) takes the focus and the
    // message of the UI-text key is raised.
    [[noreturn]] static void refuseEntry(const QString &key, QWidget *box);
};
