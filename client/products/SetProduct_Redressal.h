#pragma once

#include <QString>

#include "client/kit/KzDocumentEditor.h"

class QAction;
class QMenu;
class QPushButton;
class TKzComboBox;
class TKzDBDateEdit;
class TKzDBEdit;

// The storage-transfer editor: a modal dialog on the transfer module's row
// (appended or existing) with the source and destination warehouses and the
// lines, a kind of the kit's document editor without party or amount. A new
// transfer is numbered at save; the save re-reads the stored review flag in
// its unit. A reviewed transfer opens read-only.
class TSetProduct_RedressalForm : public KzDocumentEditor
{
    Q_OBJECT
public:
    explicit TSetProduct_RedressalForm(QWidget *AOwner = nullptr);

    // OK: the lines' check, then the editor's save.
    void DoAction() override;

    // The editor's boxes and commands under the transfer's own names.
    KzDataSource *MainDataSource = nullptr;
    TKzDBEdit *Edit_NO = nullptr;
    TKzComboBox *Edit_From = nullptr;
    TKzComboBox *Edit_To = nullptr;
    TKzComboBox *Edit_User = nullptr;
    QMenu *dxBarPopupMenu1 = nullptr;
    QAction *NewProduct = nullptr;
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;
    QPushButton *Button_Print = nullptr;
    // The print templates of transfers.
    QMenu *dxBarPopupMenu2 = nullptr;

protected:
    void fillNewHead() override;
    void lockHead() override;
    bool linesMayBeAdded() override;
    void shapePick(KzProductPickRequest &request) override;
    void linesCounted(int count) override;
    void lineEdited(const KzProductLineResult &result) override;
    void shapeSave(KzDocumentSave &save) override;
};

// Shows the editor modally on the current row of the transfer list (in
// insert or edit state) and frees it.
void kzShowProduct_RedressalEditor(KzDataSet &MainDataSet);
