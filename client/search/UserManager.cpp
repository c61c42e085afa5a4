/*
 * Shows a table of activity, customer, sales and contract figures per user for a range of days.
 * The choice of day, week or month only fills the two date edits; the search then reads those
 * edits, sends one query with the ranges as named fragments and puts the result into
 * ClientDataSet1, which the grid shows through DataSource1. FormCreate sets texts and rights,
 * fills the dates and runs a first search, in that order. Where several currencies are in use, a
 * currency box appears and a second query takes its value.
 */
#include "client/search/UserManager.h"

#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzHeldRights.h"
#include "client/core/KzSearchPeriods.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzGridCommands.h"
#include "client/search/AnalyseDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridColumn.h"
#include "client/widgets/KzMoneyFormat.h"
#include "common/packet/DataPacket.h"

namespace {

const char *const kUserManagerLogName = "InsertLog_UserManager";

// Prefixes an item with this form's name in the UI texts; the result is still a key, and kzUiText
// turns it into the text.
QString formKey(const char *item)
{
    return QStringLiteral("UserManagerForm_") + QString::fromLatin1(item);
}

// A read-only figure with a sum in the footer. Field and key are separate because they can differ,
// as with ActiveCount and Contactcount.
KzColumnRow userManagerCount(const char *field, const char *key)
{
    return KzColumnRow{.field = QString::fromLatin1(field),
                       .captionKey = formKey(key),
                       .readOnly = true,
                       .footer = KzSummaryKind::Sum};
}

KzColumnRow userManagerMoney(const char *field, const char *key)
{
    return KzColumnRow{.field = QString::fromLatin1(field),
                       .captionKey = formKey(key),
                       .editor = KzGridEditor::Money,
                       .readOnly = true,
                       .footer = KzSummaryKind::Sum};
}

// The range of a date column as a where-fragment: the day of the column
// from the first to the last day, both included, the dates bound.
QVariant dayRange(const char *field, const QDate &from, const QDate &to)
{
    // Returns two lists matched by position: the conditions and their values. For 1 to 3 March the
    // column's day must be >= the start of the 1st and <= the end of the 3rd. The column name
    // becomes part of the condition text, so it has to be a name fixed in the code.
    const QString day = QStringLiteral("date(%1)").arg(QString::fromLatin1(field));
    return QVariantList{QVariantList{day + QStringLiteral(">="), day + QStringLiteral("<=")},
                        QVariantList{kzDayStart(from), kzDayEnd(to)}};
}

} // namespace

// Used twice, to build the grid in the constructor and to set its captions in InitUI, so both work
// from the same rows.
const QList<KzColumnRow> &TUserManagerForm::columns()
{
    static const QList<KzColumnRow> rows = {
        KzColumnRow{.field = QStringLiteral("Department"), .captionKey = formKey("Department"), .readOnly = true},
        KzColumnRow{.field = QStringLiteral("User_Name"), .captionKey = formKey("User"), .readOnly = true},
        userManagerCount("ActiveCount", "Contactcount"),
        userManagerCount("NewCustCount", "NewCustomerCount"),
        userManagerCount("Total", "Total"),
        userManagerCount("SchedulerCount", "SchedulerCount"),
        userManagerCount("SalesCount", "SalesCount"),
        userManagerMoney("SalesMoney", "SalesMoney"),
        userManagerMoney("SalesPayMoney", "SalesPayMoney"),
        userManagerCount("ContractCount", "ContractCount"),
        userManagerMoney("ContractMoney", "ContractMoney"),
    };
    return rows;
}

TUserManagerForm::TUserManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("UserManagerForm"));
    resize(1000, 600);
    auto *layout = new QVBoxLayout(this);
    KzRadioGroup1 = kzNewNamed<TKzRadioGroup>(this, "KzRadioGroup1");
    // Empty items hold the three places until InitUI has the texts. The index is set before the
    // change signal is connected below, so nothing runs yet.
    KzRadioGroup1->setItems({QString(), QString(), QString()});
    KzRadioGroup1->setItemIndex(0);
    // The three kinds stand in one row.
    if (auto *row = qobject_cast<QBoxLayout *>(KzRadioGroup1->layout()))
        row->setDirection(QBoxLayout::LeftToRight);
    KzDateEdit1 = kzNewNamed<TKzDateEdit>(this, "KzDateEdit1");
    KzDateEdit2 = kzNewNamed<TKzDateEdit>(this, "KzDateEdit2");
    KzDateEdit1->setFixedWidth(130);
    KzDateEdit2->setFixedWidth(130);
    cxComboBox2 = kzNewNamed<TKzComboBox>(this, "cxComboBox2");
    cxComboBox2->setMinimumWidth(90);
    layout->addLayout(
        m_filter.build(this,
                       {
                           {KzFilterPart::Source, KzRadioGroup1},
                           {KzFilterPart::From, KzDateEdit1, "Label_DateStart"},
                           {KzFilterPart::To, KzDateEdit2, "Label_DateEnd"},
                           {KzFilterPart::Other, cxComboBox2, "Label_CurrencyFormat"},
                           // Without several currencies the button stands 10 pixels
                           // after the end date: the hidden currency takes no room.
                           {KzFilterPart::Other, KzLayouting::Space{10}},
                           {KzFilterPart::Search, Button_Search = kzNewNamed<TKzButton>(this, "Button_Search")},
                       },
                       true));
    // The captions are taken by position, in the order of the parts above that name one: start
    // date, end date, currency. A captioned part put in between would shift these indexes.
    Label_DateStart = m_filter.captions().at(0);
    Label_DateEnd = m_filter.captions().at(1);
    Label_CurrencyFormat = m_filter.captions().at(2);
    // Hidden until InitUI finds that several currencies are in use.
    Label_CurrencyFormat->setVisible(false);
    cxComboBox2->setVisible(false);

    KzGrid1 = kzMakeListGrid(this, QStringLiteral("KzGrid1"), QStringLiteral("KzGrid1DBTableView1"), columns());
    layout->addWidget(KzGrid1, 1);
    DataSource1 = new KzDataSource(&ClientDataSet1, this);
    KzGrid1->setDataSource(DataSource1);
    // A null amount (no order or contract qualified) shows as zero in the
    // money format of the sales column.
    KzGrid1->OnGetDisplayText() = [this](int, const KzGridColumn &column, QString &text) {
        // Only empty texts in currency columns are replaced; counts and amounts that have a text
        // stay as they are.
        if (!text.isEmpty() || !column.isCurrency())
            return;
        // The format is looked up at each call, so a later change to the sales column applies at
        // once. If that column is not found, the column's own format serves.
        const KzGridColumn *sales = KzGrid1->columnByField(QStringLiteral("SalesMoney"));
        text = KzMoneyFormat::formatValue(sales ? sales->displayFormat : column.displayFormat, 0);
    };

    m_gridCommands = new KzGridCommands(this, {"Menu_Print", "Menu_Export", "SetGrid", "FullExpand", "FullCollapse"},
                                        [this] { return KzGrid1; });
    m_commands.adopt(m_gridCommands->actions());
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions(
        {m_gridCommands->action(KzGridCommands::Export), m_gridCommands->action(KzGridCommands::Print)});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(m_gridCommands->action(KzGridCommands::Columns));
    PopupMenu1->addSeparator();
    PopupMenu1->addActions(
        {m_gridCommands->action(KzGridCommands::Expand), m_gridCommands->action(KzGridCommands::Collapse)});
    kzAttachGridMenu(KzGrid1, PopupMenu1);

    connect(KzRadioGroup1, &TKzRadioGroup::OnChange, this,
            [this] { kzRunCommand([this] { KzRadioGroup1PropertiesChange(); }); });
    m_filter.onSearch(this, [this] { Button_SearchClick(); });
}

void TUserManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(formKey("Caption")));
    KzRadioGroup1->setTitle(kzUiText(formKey("ViewType")));
    // Replacing the items could lose the selection, so the index is kept and put back; with none
    // selected the first item, the single day, is taken.
    const int chosen = KzRadioGroup1->ItemIndex();
    KzRadioGroup1->setItems(
        {kzUiText(formKey("ViewDate")), kzUiText(formKey("ViewWeek")), kzUiText(formKey("ViewMonth"))});
    KzRadioGroup1->setItemIndex(chosen < 0 ? 0 : chosen);
    Label_DateStart->setText(kzUiText(formKey("DateStart")));
    Label_DateEnd->setText(kzUiText(formKey("DateEnd")));
    Label_CurrencyFormat->setText(kzUiText(QStringLiteral("MainForm_CurrencyFormat")));
    Button_Search->setText(kzUiText(formKey("Search")));
    kzSetColumnCaptions(KzGrid1, columns());
    m_gridCommands->setCaptions(formKey("Print"), formKey("Export"));
    m_gridCommands->action(KzGridCommands::Columns)->setText(kzUiText(QStringLiteral("MainForm_ShowColumn")));
    m_gridCommands->action(KzGridCommands::Expand)->setText(kzUiText(QStringLiteral("MainForm_FullExpand")));
    m_gridCommands->action(KzGridCommands::Collapse)->setText(kzUiText(QStringLiteral("MainForm_FullCollapse")));
    const bool several = kzUseMoneyType();
    if (several) {
        const QString current = cxComboBox2->currentText();
        // The list is one text with a currency on each line. Splitting at runs of line breaks and
        // skipping empty parts means that "A\r\n\r\nB" gives two entries and no blank one.
        cxComboBox2->clear();
        cxComboBox2->addItems(DM_ClientForm->SystemOptions()->MoneyTypeList.split(
            QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts));
        // The earlier choice is found again by its text, as its position may have changed; when it
        // is gone the first entry is taken.
        const int again = cxComboBox2->findText(current);
        cxComboBox2->setCurrentIndex(again >= 0 ? again : 0);
    }
    cxComboBox2->setVisible(several);
    Label_CurrencyFormat->setVisible(several);
}

void TUserManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    m_gridCommands->applyRights(kzHoldsSystemRight);
}

void TUserManagerForm::StoreUI()
{
    TMDIForm::StoreUI();
    // The grid layout is saved through the client module, and without that module the step is left
    // out, here as in RestoreUI.
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

void TUserManagerForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

// InitUI has to precede the search because it fills the currency box the search reads, and the
// radio handler has to precede it because it sets the dates; with empty dates the search would
// only show a message. The Beginupdate made here is closed by Endupdate in FormShow.
void TUserManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    Beginupdate();
    InitUI();
    ApplyRight();
    kzRunCommand([this] { KzRadioGroup1PropertiesChange(); });
    kzRunCommand([this] { Button_SearchClick(); });
    kzRunCommand([this] { SetSystemLogByOpen(QString::fromLatin1(kUserManagerLogName)); });
}

void TUserManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

// The closing log entry is written before the base class does its part of the teardown, under the
// same name as the opening one.
void TUserManagerForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(kUserManagerLogName)); });
    TMDIForm::FormDestroy(Sender);
}

// Changes the dates only; the user still starts the search, apart from the first one in
// FormCreate. Without the client module there is no date to start from, and the edits stay as they
// are.
void TUserManagerForm::KzRadioGroup1PropertiesChange()
{
    if (!DM_ClientForm)
        return;
    const QDate today = DM_ClientForm->GetDate();
    switch (KzRadioGroup1->ItemIndex()) {
    case 1: {
        const QDate monday = kzWeekStart(today);
        KzDateEdit1->setDate(monday);
        // Six days on, because both ends count: Monday the 3rd gives Sunday the 9th, seven days in
        // all.
        KzDateEdit2->setDate(monday.addDays(6));
        break;
    }
    case 2:
        KzDateEdit1->setDate(kzMonthStart(today));
        KzDateEdit2->setDate(kzMonthEnd(today));
        break;
    // Covers index 0 and also no selection, giving a range of one day, today.
    default:
        KzDateEdit1->setDate(today);
        KzDateEdit2->setDate(today);
        break;
    }
}

// A missing date stops the search with a message and leaves the earlier result in the grid.
// Otherwise the same two dates limit activities, new customers, sales and contracts alike, each
// through its own date column.
void TUserManagerForm::Button_SearchClick()
{
    if (KzDateEdit1->isNull() || KzDateEdit2->isNull()) {
        KzClientMessages::showInformation(kzUiText(formKey("NotSelect")));
        return;
    }
    const QDate from = KzDateEdit1->date();
    const QDate to = KzDateEdit2->date();
    // Names and values are matched by position, so they must be kept in the same order and number.
    // Some names differ from the column they limit: &Reg_Date works on Cust_RegTime and
    // &Contract_Date on Contract_SignDate.
    QString names = QStringLiteral("&Cust_Active_Start,&Reg_Date,&User_ID,&Right_Module_ID,&Sale_Date,&Contract_Date");
    QVariantList values = {dayRange("Cust_Active_Start", from, to),   dayRange("Cust_RegTime", from, to),
                           kzQuotedLiteral(DM_ClientForm->User_ID()), kzQuotedLiteral(DM_ClientForm->Right_Module_ID()),
                           dayRange("Sale_Order_Date", from, to),     dayRange("Contract_SignDate", from, to)};
    QString query = QStringLiteral("UserManagerForm");
    // The query name, the extra name and the extra value change together: with several currencies
    // there are seven pairs instead of six.
    if (kzUseMoneyType()) {
        query = QStringLiteral("UserManagerForm_1");
        names += QStringLiteral(",&CurrencyFormat");
        values << kzQuotedLiteral(cxComboBox2->currentText());
    }
    KzDataPacket packet = DM_DataAccessForm->GetData(query, QVariantList{}, QVariantList{QVariant()}, names, values);
    // Has to run on the packet before the data set takes it in the next line.
    TAnalyseDM_Form::SettleResultTypes(packet);
    ClientDataSet1.setData(packet);
}
