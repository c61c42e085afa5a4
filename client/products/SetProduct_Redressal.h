#pragma once

#include <QString>

#include "client/widgets/KzFieldForm.h"
#include "client/widgets/KzStoragePicker.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QAction;
class QMenu;
class QPushButton;
class TKzComboBox;
class TKzDBDateEdit;
class TKzDBEdit;
class TKzDBMemo;
class TKzGrid;

// The storage-transfer editor: a modal dialog on the transfer module's row
// (appended or existing) with the source and destination warehouses and the
// lines. A new transfer is numbered at save; the save re-reads the stored
// review flag in its unit. A reviewed transfer opens read-only.
class TSetProduct_RedressalForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TSetProduct_RedressalForm(QWidget *AOwner = nullptr);

    KzDataSource *MainDataSource = nullptr;
    KzDataSet Detail_DataSet;
    KzDataSource *Detail_DataSource = nullptr;

    void InitUI() override;
    void InitData() override;
    void FormShow(QObject *Sender) override;
    void StoreUI() override;
    void RestoreUI() override;
    // OK: the lines' check, then Save.
    void DoAction() override;
    // Closing undoes what is still unsaved, header and lines.
    void CancelAction() override;

    // The header (numbered when new or without a number) and the lines in
    // one unit of work that first re-reads the stored review flag.
    void Save();

    void NewProductClick();
    void EditProductClick();
    void DeleteProductClick();
    void SetGridClick();

    TKzDBEdit *Edit_NO = nullptr;
    TKzDBDateEdit *Edit_Date = nullptr;
    TKzDBEdit *Edit_Maker = nullptr;
    TKzComboBox *Edit_From = nullptr;
    TKzComboBox *Edit_To = nullptr;
    TKzComboBox *Edit_User = nullptr;
    TKzDBMemo *Edit_Memo = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    QMenu *dxBarPopupMenu1 = nullptr;
    QAction *NewProduct = nullptr;
    QAction *EditProduct = nullptr;
    QAction *DeleteProduct = nullptr;
    QAction *SetGrid = nullptr;
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;
    QPushButton *Button_Print = nullptr;
    // The print templates of transfers.
    QMenu *dxBarPopupMenu2 = nullptr;

private:
    KzDataSet *header() const { return DataSet(); }
    QString headerText(const QString &field) const;
    bool reviewed() const;
    // The warehouses stay while the transfer has lines.
    void lockStorages();
    void appendLine(const KzDataSet &source);

    KzStoragePicker m_storagePicker;
};

// Shows the editor modally on the current row of the transfer list (in
// insert or edit state) and frees it.
void kzShowProduct_RedressalEditor(KzDataSet &MainDataSet);
