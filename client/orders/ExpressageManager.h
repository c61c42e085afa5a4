#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/kit/KzColumnRows.h"
#include "client/kit/KzModuleCommands.h"
#include "client/orders/ExpressageManagerDM.h"
#include "client/widgets/KzFilterBar.h"
#include "client/widgets/TMDIForm.h"

class QAction;
class QMenu;
class KzGridCommands;
class TKzButton;
class TKzComboBox;
class TKzDateEdit;
class TKzEdit;
class TKzGrid;
class TKzPageControl;

// The courier window: on its first page the couriers and, below them, the
// consignments of the current courier; on its second the consignments of
// every courier. Each page's filter bar (dates, period, keyword) narrows its
// consignment list; the menus run the data module's commands.
class TExpressageManagerForm : public TMDIForm, public IExpressageManagerWindow
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Expressage";

    explicit TExpressageManagerForm(QWidget *AOwner = nullptr);

    void InitData() override;
    void InitUI() override;
    void ApplyRight() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // The filter of page 1 or 2, as the data module reads it.
    KzConsignmentFilter ConsignmentFilter(int page) const override;

    void bn_searchClick();
    void bn_search1Click();
    // The period boxes: their dates into their page's date boxes.
    void KzComboBox3Change();
    void KzComboBox1Change();
    void KzGrid1DblClick();
    void KzGrid2DblClick();
    void KzGrid3DblClick();

    TExpressageManagerDMForm *DM() const { return m_dm; }
    // A menu item by its component name.
    QAction *Command(const QString &name) const;

    static const QList<KzColumnRow> &expressageColumns();
    // The consignment columns; with the courier's name first for page 2.
    static const QList<KzColumnRow> &consignmentColumns(bool withCourier);

    TKzPageControl *KzPageControl1 = nullptr;
    QWidget *cxTabSheet1 = nullptr;
    QWidget *cxTabSheet2 = nullptr;
    TKzPageControl *KzPageControl2 = nullptr;
    QWidget *Tab_Consignment = nullptr;
    QPointer<TKzGrid> KzGrid1;
    QPointer<TKzGrid> KzGrid2;
    QPointer<TKzGrid> KzGrid3;
    TKzDateEdit *cd_from = nullptr;
    TKzDateEdit *cd_To = nullptr;
    TKzComboBox *KzComboBox3 = nullptr;
    TKzEdit *ed_Search = nullptr;
    TKzButton *bn_search = nullptr;
    TKzDateEdit *cd_from1 = nullptr;
    TKzDateEdit *cd_To1 = nullptr;
    TKzComboBox *KzComboBox1 = nullptr;
    TKzEdit *ed_Search1 = nullptr;
    TKzButton *bn_search1 = nullptr;
    QMenu *Menu_Main = nullptr;
    QMenu *Menu_Detail = nullptr;
    QMenu *dxBarPopupMenu1 = nullptr;

private:
    struct FilterBar
    {
        TKzDateEdit *from;
        TKzDateEdit *to;
        TKzComboBox *period;
        TKzEdit *search;
        TKzButton *button;
    };
    void buildCommands();
    QWidget *makeFilterBar(QWidget *parent, const QString &suffix, FilterBar &bar, KzFilterBar &filter);
    TKzGrid *makeGrid(QWidget *parent, const char *name, const char *viewName, const QList<KzColumnRow> &columns);
    QMenu *makeMenu(TKzGrid *grid, const char *menuName, const QStringList &items, const QStringList &gridItems,
                    KzGridCommands *&commands);
    void doubleClick(const char *itemName);

    QPointer<TExpressageManagerDMForm> m_dm;
    KzModuleCommands m_commands;
    QList<KzGridCommands *> m_gridCommands;
    KzFilterBar m_filter;  // page 1's
    KzFilterBar m_filter1; // page 2's
};
