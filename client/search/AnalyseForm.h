#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

#include "client/core/KzWhereParams.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzModuleCommands.h"
#include "client/search/SearchTemplate.h"

class KzDBChart;
class KzDataSet;
class KzDataSource;
class KzGridCommands;
class KzNavBar;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TAnalyseDM_Form;
class TAnalyseSelectItem;
class TAnalyseSelectList;
class TKzDBChartController;
class TKzDateEdit;
class TKzGrid;
class TKzPageControl;
class TKzRadioGroup;

// The five tabs of the analysis window, in their order.
enum class KzAnalyseTab { Customer = 0, Channel = 1, Provide = 2, Stock = 3, Profit = 4 };

// What a column of an analysis grid shows beyond its field.
enum class KzAnalyseColumnRole {
    Plain,
    Caption,         // the caption is set by the run (classification, period, ranking)
    PercentOfTotal,  // the value over the footer total of the rows shown
    Share,           // a stored fraction as a percent
    AverageSale,     // SaleSum / SaleCount in the currency sign's format
    AverageInterval, // days between FirstDate and LastDate per sale
};

struct KzAnalyseColumn
{
    KzColumnRow row;
    KzAnalyseColumnRole role = KzAnalyseColumnRole::Plain;
    QString name;               // component name when the field is shown twice
    bool filterDropDown = true; // offered in the header when the view offers them
};

// Which window opens on a row's party.
enum class KzAnalyseDetail { None, CustomerIds, CustomerName, Channel, Provide };

// One analysis page (or inner tab) of the window: where it sits, the result
// it shows, its columns and whether it draws a chart.
struct KzAnalysePage
{
    KzAnalyseTab tab;
    int page;
    int inner = -1; // pages 4-6 of the customer tab: 0 detail, 1 classification
    QString viewName;
    KzDataSet TAnalyseDM_Form::*dataSet = nullptr;
    KzDataSource *TAnalyseDM_Form::*source = nullptr;
    QList<KzAnalyseColumn> columns;
    bool chart = false;
    KzAnalyseDetail detail = KzAnalyseDetail::None;
    bool groupCountUnderSaleCount = false; // the contribution page's group footer
    // The customer tab's views filter only through the find command, except
    // its two lists of single sales.
    bool filterDropDowns() const { return tab != KzAnalyseTab::Customer || page == 7 || page == 12; }
};

// The 37 pages, customer tab first.
const QList<KzAnalysePage> &kzAnalysePages();

// The statistics window: customer analyses over the six condition panels;
// channel, supplier and stock-in analyses over filter strips of their own;
// the sales profit. Each page shows its result of the analysis data module in
// a grid and, for classifications and trends, in a chart beside its
// controller. Reads only; every condition goes to the data module as a
// where-builder parameter.
class TAnalyseForm : public TSearchTemplateForm
{
    Q_OBJECT
public:
    explicit TAnalyseForm(QWidget *AOwner = nullptr);
    ~TAnalyseForm() override;

    void InitData() override;
    void InitUI() override;
    void ApplyRight() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FindData() override;
    void RefreshData() override;
    // Whether the user holds the right of the navigation group that shows
    // page `index` of the customer tab.
    bool MayRunCustomerPage(int index) const;
    void SetUIStyle(int AKind) override;
    void InitDefaultCondition() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // The four bars' view and width by the look-and-feel kind.
    void ApplyNavBarStyle(int kind);

    // The start buttons of the five tabs.
    void KzButton1Click();
    void KzButton2Click();
    void KzButton3Click();
    void KzButton4Click();
    void bn_SearchClick();

    // A navigation item of a bar: the caption names it, its page shows.
    void navItemClicked(KzAnalyseTab tab, int tag);
    // The period list of a strip (channel, supplier, stock) fills its dates.
    void periodChanged(KzAnalyseTab tab);

    // The page in view (null on none), its grid and chart.
    const KzAnalysePage *pageInView() const;
    TKzGrid *gridInView() const;
    KzDBChart *chartInView() const;
    TKzGrid *grid(const KzAnalysePage &page) const;
    KzDBChart *chart(const KzAnalysePage &page) const;
    TKzDBChartController *controller(const KzAnalysePage &page) const;
    // The customer tab's active page (and its inner tab for pages 4-6).
    const KzAnalysePage *customerPage() const;

    // Commands of the grid and chart menus.
    void dxBarPopupMenu1Popup();
    void ShowDetailClick();
    // Saves the chart in view under the name with ".bmp" appended; false on
    // a page without a chart or when the file cannot be written.
    bool ExportToBMP(const QString &fileName);
    void ExportToBMPClick();

    // The text a strip or page control shows for a name (the script steps).
    QAction *Command(const QString &name) const;

    // ---- frame
    QWidget *Tab_Channel = nullptr, *Tab_Provide = nullptr, *Tab_Stock = nullptr, *Tab_Profit = nullptr;
    KzNavBar *dxNavBar1 = nullptr, *dxNavBar2 = nullptr, *dxNavBar3 = nullptr, *dxNavBar4 = nullptr;
    TKzPageControl *PageControl_Main = nullptr, *KzPageControl2 = nullptr, *KzPageControl3 = nullptr,
                   *KzPageControl4 = nullptr, *cxPageControl1 = nullptr;
    TKzPageControl *PageControl_Analyse_Chance = nullptr, *PageControl_Analyse_Project = nullptr,
                   *PageControl_Analyse_SaleAfter = nullptr;
    QPushButton *KzButton1 = nullptr, *KzButton2 = nullptr, *KzButton3 = nullptr, *KzButton4 = nullptr,
                *bn_Search = nullptr;
    QMenu *dxBarPopupMenu1 = nullptr, *dxBarPopupMenu2 = nullptr;
    QAction *ShowDetail = nullptr, *ExportToBMPAction = nullptr;
    KzGridCommands *GridCommands = nullptr;

    // ---- customer tab choosers
    QComboBox *Combobox_Analyse_Class = nullptr, *ComboBox_Analyse_Contribute = nullptr,
              *ComboBox_Chance_Type = nullptr, *ComboBox_Project_Type = nullptr, *ComboBox_SaleAfter_Type = nullptr,
              *ComboBox_SaleAnalyse_Class = nullptr, *ComboBox_SaleAnalyse_Class_1 = nullptr;
    TKzRadioGroup *KzRadioGroup1 = nullptr, *KzRadioGroup2 = nullptr, *KzRadioGroup3 = nullptr,
                  *KzRadioGroup4 = nullptr, *KzRadioGroup5 = nullptr;

    // ---- strips of the channel, supplier and stock tabs (by tab 1..3)
    struct Strip
    {
        QWidget *panel = nullptr;
        QComboBox *department = nullptr, *user = nullptr, *period = nullptr, *country = nullptr, *province = nullptr,
                  *city = nullptr, *type = nullptr, *storage = nullptr;
        TKzDateEdit *from = nullptr, *to = nullptr;
        QLineEdit *name = nullptr;
        QPushButton *button = nullptr;
        QList<QLabel *> labels;
    };
    Strip strips[3];
    Strip &strip(KzAnalyseTab tab) { return strips[int(tab) - 1]; }

    // ---- profit strip
    TKzDateEdit *ed_Profit_From = nullptr, *ed_Profit_To = nullptr;
    QComboBox *ed_Storage = nullptr, *ed_User = nullptr;
    QLineEdit *ed_ProductNO = nullptr, *ed_ProductName = nullptr, *ed_CustNO = nullptr, *ed_CustName = nullptr;

    TAnalyseSelectList *AnalyseSelectList = nullptr;
    QString SaleAnalyse_Gather_AverageDate;
    TAnalyseDM_Form *DM() const { return m_dm; }

    // The conditions of the channel, supplier or stock strip, and of the
    // profit strip (before what each page adds).
    KzWhereParams stripConditions(KzAnalyseTab tab) const;
    KzWhereParams profitConditions() const;

private:
    struct PageParts
    {
        TKzGrid *grid = nullptr;
        KzDBChart *chart = nullptr;
        TKzDBChartController *controller = nullptr;
        QHash<QString, QString> captions; // column name -> caption set by a run
    };

    void createCustomerTab();
    void createCustomerNavBar();
    void createStripTab(KzAnalyseTab tab);
    void createStripPanel(KzAnalyseTab tab, Strip &s, const QString &p);
    void createProfitTab();
    void createMenus();
    QWidget *createPage(const KzAnalysePage &page, QWidget *top);
    void fillStripLists();
    void fillClassChoosers();
    void captionTabsAndBars();
    void captionStripLabels();
    void captionRadioGroups();
    void setColumnCaptions(const KzAnalysePage &page);
    void showDisplayTexts(const KzAnalysePage &page);
    TKzPageControl *pageControl(KzAnalyseTab tab) const;
    TKzPageControl *innerControl(int page) const;
    const KzAnalysePage *find(KzAnalyseTab tab, int page, int inner = -1) const;
    int indexOf(const KzAnalysePage &page) const;
    // Binds the chart of the page to its dataset, keeping the chosen kind.
    void BindChart(const KzAnalysePage &page, const QString &title, const QString &valueField,
                   const QString &labelField);
    void setRunCaption(const KzAnalysePage &page, const QString &field, const QString &caption);
    QString columnCaption(const KzAnalysePage &page, const QString &field) const;
    void runCustomerPage(const KzAnalysePage &page, const KzWhereParams &where);
    void runByClass(const KzAnalysePage &page, QComboBox *chooser, const std::function<void(const QString &field)> &run,
                    const char *value);
    void runProjectPage(const KzAnalysePage &page, const KzWhereParams &where);
    void runSaleTrend(const KzAnalysePage &page, const KzWhereParams &where, bool orders);
    void runSaleRanking(const KzAnalysePage &page, const KzWhereParams &where, bool orders);
    void runStripPage(KzAnalyseTab tab);
    TAnalyseSelectItem *chosenItem(QComboBox *chooser) const;

    TAnalyseDM_Form *m_dm = nullptr;
    QList<PageParts> m_parts;    // by index in kzAnalysePages()
    KzModuleCommands m_commands; // the menus' own commands and the grid's
    QList<TAnalyseSelectItem *> m_customerItems, m_chanceItems, m_projectItems, m_saleAfterItems;
};
