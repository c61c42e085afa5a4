#pragma once

#include <QPointer>
#include <QString>

#include "client/kit/KzModuleCommands.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class KzGridCommands;
class QAction;
class QMenu;
class QPushButton;
class QTabWidget;

// The stock-limit window: the stock rows above their product's upper limit
// on one page, those below its lower limit on the other, printed and
// exported from either page; the shortages of one warehouse become a new
// supplier quotation, opened in the quotation editor for the user to
// complete. OK and Cancel only close: the window saves nothing.
class TCheckProductStorageForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TCheckProductStorageForm(QWidget *AOwner = nullptr);
    ~TCheckProductStorageForm() override;

    // The two lists the stock-limit check read (copied).
    void setLists(const KzDataSet &upper, const KzDataSet &lower);

    KzDataSet UpperlimitDataSet; // over-stock rows
    KzDataSet LowerlimitDataSet; // shortage rows
    // The head and lines of the quotation being made.
    KzDataSet QuoteDataSet;
    KzDataSet Detail_DataSet;

    QTabWidget *PageControl1 = nullptr;
    QWidget *Tab_Upperlimit = nullptr; // page 0
    QWidget *Tab_Lowerlimit = nullptr; // page 1
    QPointer<TKzGrid> KzGrid1;         // over-stock rows
    QPointer<TKzGrid> KzGrid2;         // shortage rows
    QMenu *PopupMenu1 = nullptr;       // both grids' menu
    QAction *ToQuote = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

    // The menu's commands by name (Menu_Export, Menu_Print, ToQuote,
    // Menu_SetGrid, Menu_FullExpand, Menu_FullCollapse).
    QAction *Command(const QString &name) const;
    // The grid of the active page.
    TKzGrid *ActiveGrid() const;
    // The menu's states by the rights and the active page, as each popup
    // sets them.
    void PreparePopup();
    // The shortages of a warehouse the user picks as a new supplier
    // quotation in the quotation editor.
    void ToQuoteClick();

    void InitUI() override;
    void ApplyRight() override;
    void RestoreUI() override;
    void StoreUI() override;
    void FormShow(QObject *Sender) override;

private:
    TKzGrid *makeGrid(QWidget *page, const char *name, KzDataSource *source);
    void buildMenu();
    bool systemRight(const QString &rightClass) const;
    // The warehouse picker over the names; empty when none was chosen.
    QString pickStorage(const QStringList &names);

    KzDataSource *UpperlimitSource = nullptr;
    KzDataSource *LowerlimitSource = nullptr;
    KzGridCommands *m_gridCommands = nullptr;
    KzModuleCommands m_commands;
};
