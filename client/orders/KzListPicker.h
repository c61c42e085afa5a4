#pragma once

#include <QString>

#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QPushButton;
class TKzGrid;

// A modal one-column list to choose a row from: the list is loaded when the
// dialog shows, sorted by its column (from the highest value down unless the
// picker says otherwise), and stands
// on the row a caller preselected, else on the first. OK (or a double-click)
// takes the current row and closes; Cancel closes without a choice.
class KzListPicker : public TSetForm
{
    Q_OBJECT
public:
    // `field` is the column shown; the dialog's UI texts are `formKey` +
    // "_Caption", "_KzButton1" and "_KzButton2".
    KzListPicker(QWidget *AOwner, const QString &formKey, const QString &gridName, const QString &field);

    void InitUI() override;
    void FormShow(QObject *Sender) override;

    KzDataSet ClientDataSet1;
    KzDataSource *DataSource1 = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

    // OK: takes the current row (Choose) and closes; without a row it only
    // closes.
    void OKClick();

protected:
    TKzGrid *grid() const { return m_grid; }
    // The rows of the list, read when the dialog shows.
    virtual KzDataPacket Load() = 0;
    // The caption of the column.
    virtual QString ColumnCaption() const = 0;
    // The key field and value of the preselected row; empty: none.
    virtual QString PreselectField() const = 0;
    virtual QString PreselectValue() const = 0;
    // Takes the current row of ClientDataSet1 as the choice.
    virtual void Choose() = 0;
    // Whether the column runs from the highest value down.
    virtual bool SortedDescending() const { return true; }

private:
    QString m_formKey;
    QString m_field;
    TKzGrid *m_grid = nullptr;
};
