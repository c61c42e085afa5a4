#pragma once

#include <QDateTimeEdit>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/core/KzCallerFields.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDropDownComboBox.h"

class KzDataSet;
class KzDataSource;
class KzField;
class QDialog;

// Small pieces the contact dialog, the pickers and the activity editor share.

// Runs a nested modal dialog (a lookup list, the customer picker) and returns
// its result. Tests replace the runner to act in the dialog instead of a
// user; an empty runner gives back the default (exec).
using KzDialogRunner = std::function<int(QDialog *dialog)>;
void kzSetCustomerDialogRunner(KzDialogRunner runner);
int kzRunCustomerDialog(QDialog *dialog);

// Opens the lookup list of the field's own name over the field, modally.
void kzOpenLookupList(KzField *field);

// A date-and-time box bound to a field.
class TKzDBDateTimeEdit : public TKzDateEdit, public KzDataAware
{
    Q_OBJECT
public:
    explicit TKzDBDateTimeEdit(QWidget *parent = nullptr);
};

// A drop-down of pictures with texts whose items carry the stored values
// (an activity's states and colours): it shows the item of the field's
// value (none for a value it does not list) and writes the chosen item's
// value into the field.
class TKzDBImageComboBox : public TKzComboBox
{
    Q_OBJECT
public:
    explicit TKzDBImageComboBox(QWidget *parent = nullptr);

    void setDataBinding(KzDataSource *source, const QString &fieldName);
    void addImageItem(const QIcon &icon, const QString &text, const QVariant &value);
    // Shows the field's value again.
    void refresh();

private:
    KzField *field() const;
    void choose(int index);

    QPointer<KzDataSource> m_source;
    QString m_fieldName;
    bool m_updating = false;
};
