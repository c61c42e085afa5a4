#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

#include "client/faces/KzPartnersServices.h"
#include "client/widgets/TSetForm.h"

class KzDataSet;
class KzField;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class TKzGrid;

// The kinds of column the batch update offers, by the column's editor.
enum class KzBatchKind { Text, Button, Date, Check, Memo, None };

// One change over a column: every row (replace all), or the rows whose text
// holds the find text (each occurrence replaced, case-sensitive), whose text
// is empty (an empty find text), or whose date or tick equals the find value.
struct KzBatchChange
{
    QString Field;
    KzBatchKind Kind = KzBatchKind::Text;
    bool ReplaceAll = false;
    QVariant Find;
    QVariant Value;
};

// Applies the change to every row of the dataset, rows its filter hides
// included; returns the rows whose value changed. The current row and the
// filter are as before.
int kzApplyBatchChange(KzDataSet &rows, const KzBatchChange &change);

// The new value of a lookup-button column: its text, and the button that
// picks it from the column's lookup list.
class KzBatchLookupEdit : public QWidget
{
public:
    explicit KzBatchLookupEdit(QWidget *parent);
    QLineEdit *line;
    QToolButton *button;
};

// The dialog that sets one column over all rows of a list window's grid and
// saves them in one packet. The value is written into the list's own field,
// so it keeps that field's type and size (a text longer than its column is
// refused before anything is sent); a save that fails undoes the dialog's
// changes to the list.
class TBatchUpdateFieldValueForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TBatchUpdateFieldValueForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void SetDeleteFieldList(const QStringList &fields) { DeleteList += fields; }
    // Offers the grid's visible, editable columns of the five kinds that are
    // not in DeleteList.
    void SetGridView(TKzGrid *grid);
    QString UpdateTableName;
    QString PrimaryKey;
    // The lookup of lookup-button columns (KzPartnersServices::BatchUpdateRequest).
    std::function<void(const QString &fieldName, KzField &target)> Lookup;

    // OK: asks, applies, saves and closes; errors keep the dialog open.
    void OKClick();
    // The rows the last OK changed.
    int ChangedRows = 0;

    QStringList DeleteList;
    QComboBox *cb_FieldName = nullptr;
    QWidget *ed_FindValue = nullptr;
    QWidget *ed_FieldValue = nullptr;
    QCheckBox *cb_ReplaceAll = nullptr;
    QPushButton *bn_OK = nullptr;
    QPushButton *bn_Cancel = nullptr;

private:
    void fieldChosen();
    QWidget *makeEditor(KzBatchKind kind, const QString &name);
    void lookUpInto(KzBatchLookupEdit *editor, const QString &field);
    void keepOnScreen();
    static QVariant valueOf(QWidget *editor, KzBatchKind kind);
    KzBatchKind chosenKind() const;

    QPointer<TKzGrid> GridView;
    QGridLayout *m_grid = nullptr;
};

// Shows the dialog for the request (the program's batch-update dialog).
void kzShowBatchUpdate(const KzPartnersServices::BatchUpdateRequest &request);
