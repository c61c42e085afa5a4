#pragma once

#include "client/widgets/KzControls.h"
#include "client/widgets/TMDIForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class KzGridCommands;
class QMenu;
class TKzDateEdit;
class TKzGrid;

// The system-log viewer: the entries of table SystemLog for a period, for
// one user, or both. It only reads; print and export follow the rights
// rcPrint and rcDataOut each time the grid's menu pops up.
class TSystemLogForm : public TMDIForm
{
    Q_OBJECT
public:
    explicit TSystemLogForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void InitData() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    void bn_SearchClick();
    // The menu's state as it pops up: print and export by the rights.
    void dxBarPopupMenu1Popup();

    KzDataSet ClientDataSet1;
    KzDataSource *DataSource1 = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    TKzDateEdit *de_From = nullptr;
    TKzDateEdit *de_To = nullptr;
    TKzComboBox *cb_User = nullptr;
    TKzButton *bn_Search = nullptr;
    TKzLabel *Label_From = nullptr;
    TKzLabel *Label_To = nullptr;
    TKzLabel *Label_User = nullptr;
    QMenu *dxBarPopupMenu1 = nullptr;
    KzGridCommands *GridCommands = nullptr;
};

// The words the viewer shows for a code the program writes into a column of
// the log ("Source": "local"; "Operation": "open", "close", "insert",
// "update", "delete"); anything else as stored.
QString kzSystemLogWord(const QString &column, const QString &stored);
