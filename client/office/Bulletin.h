#pragma once

#include "client/widgets/TMDIForm.h"

class KzGridCommands;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class TBulletinDMForm;
class TKzGrid;

// The bulletin board (command 5): the bulletins of which the user is a
// recipient, the current one's title, author, time and text below, and its
// recipients with their read marks beside.
class TBulletinForm : public TMDIForm
{
    Q_OBJECT

public:
    explicit TBulletinForm(QWidget *AOwner = nullptr);

    TBulletinDMForm *DM = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    TKzGrid *KzGrid2 = nullptr;
    QLineEdit *ed_Title = nullptr;
    QLineEdit *ed_UserName = nullptr;
    QLineEdit *ed_Time = nullptr;
    QPlainTextEdit *KzDBMemo1 = nullptr;
    QMenu *dxBarPopupMenu1 = nullptr;
    QToolBar *BarManager = nullptr;
    KzGridCommands *GridCommands = nullptr;

    void InitUI() override;
    void ApplyRight() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FindData() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // What opening the grid's menu runs: Edit and Delete need a bulletin.
    void dxBarPopupMenu1Popup();
    void KzGrid1DBTableView1DblClick();

private:
    QSplitter *buildDetail();
    void buildCommands();
};
