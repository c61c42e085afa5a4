#pragma once

#include <QString>

#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzProductLineKinds.h"
#include "client/widgets/KzFieldForm.h"
#include "client/widgets/KzStoragePicker.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TKzComboBox;
class TKzDBButtonEdit;
class TKzDBCurrencyEdit;
class TKzDBDateEdit;
class TKzDBEdit;
class TKzDBMemo;
class TKzGrid;

// The quotation editor: a modal dialog on the caller's quotation row
// (appended with its defaults, or existing) for a customer's, a supplier's
// or a channel's quotation, as the row's Quote_Type says. It edits the lines,
// keeps the quotation's money the sum of the line totals, numbers a new
// quotation, checks and saves head and lines in one call, prints and puts a
// reminder into the calendar. A reviewed quotation opens read-only.
class TSetQuoteForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TSetQuoteForm(QWidget *AOwner = nullptr);
    ~TSetQuoteForm() override;

    TQuoteType QuoteType = QTNew;
    TQuoteEditType QuoteEditType = qetCustomer;
    QString ReNewID;
    QString FStorageID;
    QString Logname;
    bool Inited = false;
    // Lines the caller prepared (taken instead of the stored ones); may be null.
    KzDataSet *PreparedLines = nullptr;

    // The caller's quotation dataset is attached here.
    KzDataSource *QuoteDataSource = nullptr;
    KzDataSet Detail_DataSet;
    KzDataSource *Detail_DataSource = nullptr;
    KzDataSet TempDataSet;

    void InitUI() override;
    void InitData() override;
    void FormShow(QObject *Sender) override;
    void StoreUI() override;
    void RestoreUI() override;
    void DoAction() override;
    void CancelAction() override;
    void OKClick() override;

    // A reviewed quotation: nothing of it can change.
    void SetEnabled();
    void SetReadOnly();

    // ---- handlers
    void AddProductClick();
    void EditProductClick();
    void DeleteProductClick();
    void SetGridClick();
    void Button_SchedulerClick();
    void KzDBButtonEdit5PropertiesButtonClick();
    void Edit_Quote_CustomerPropertiesChange();
    void KzDBButtonEdit5PropertiesEditValueChanged();
    void Edit_Quote_ContactPropertiesEditValueChanged();
    void KzDBButtonEdit1PropertiesButtonClick(TKzDBButtonEdit *box);
    void SpeedButton2Click();

    // The next number of the series, prefix included.
    static QString NewSerialNO();
    // Quote_Money := the sum of the lines; the warehouse stays while there
    // are lines.
    void RecountMoney();

    // ---- controls bound to the quotation row
    TKzDBEdit *Edit_Quote_Title = nullptr;
    TKzDBDateEdit *Edit_Quote_Date = nullptr;
    TKzDBDateEdit *Edit_Quote_ValidDate = nullptr;
    TKzDBButtonEdit *Edit_Quote_Customer = nullptr;
    TKzComboBox *Edit_Quote_Contact = nullptr;
    TKzDBEdit *Edit_Quote_Phone = nullptr;
    TKzDBEdit *Edit_Quote_Fax = nullptr;
    TKzDBButtonEdit *Edit_Quote_State = nullptr;
    TKzDBButtonEdit *Edit_Quote_Phase = nullptr;
    TKzDBButtonEdit *Edit_Quote_Competitor = nullptr;
    TKzDBButtonEdit *Edit_Quote_Odds = nullptr;
    TKzDBDateEdit *Edit_Quote_SendDate = nullptr;
    TKzDBMemo *Edit_Quote_Memo = nullptr;
    TKzDBCurrencyEdit *Edit_Money = nullptr;
    TKzDBCurrencyEdit *Edit_PayMoney = nullptr;
    TKzDBEdit *Edit_Quote_UserName = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    TKzDBEdit *Edit_Quote_CreateDate = nullptr;
    TKzDBEdit *KzDBEdit2 = nullptr; // Quote_Maker
    TKzDBEdit *KzDBEdit3 = nullptr; // Quote_SerialNO
    TKzComboBox *Edit_CurrencyFormat = nullptr;
    // Unbound: the warehouse of the lines; its key rides with it.
    TKzComboBox *Edit_StorageName = nullptr;
    QLabel *Label_StorageName = nullptr;

    // ---- the lines
    TKzGrid *KzGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *AddProduct = nullptr;
    QAction *EditProduct = nullptr;
    QAction *DeleteProduct = nullptr;
    QAction *SetGrid = nullptr;

    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;
    QPushButton *Button_Print = nullptr;
    QPushButton *Button_Scheduler = nullptr;
    QMenu *dxBarPopupMenu2 = nullptr;

private:
    KzDataSet *quote() const { return DataSet(); }
    QString quoteText(const QString &field) const;
    bool reviewed() const;
    TSelect_ProductType productKind() const;
    // The row in insert or edit state, so that a field can be written.
    bool editable();
    void setQuoteField(const QString &field, const QVariant &value);
    void loadLines();
    void appendLine(const KzDataSet &source, const QStringList &fields, bool keepKey);

    QLabel *m_partyLabel = nullptr;
    QLabel *m_currencyLabel = nullptr;
    bool m_pickerOpen = false;
    KzStoragePicker m_storagePicker;
};

// The face's ShowQuoteEditor: the editor on the request's dataset, shown
// modally.
void kzShowQuoteEditor(const KzQuoteEditorRequest &request);
