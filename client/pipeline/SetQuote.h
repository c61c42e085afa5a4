#pragma once

#include <QString>

#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzProductLineKinds.h"
#include "client/kit/KzDocumentEditor.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TKzComboBox;
class TKzDBButtonEdit;
class TKzDBCurrencyEdit;
class TKzDBDateEdit;
class TKzDBEdit;
class TKzDBMemo;

// The quotation editor: a modal dialog on the caller's quotation row
// (appended with its defaults, or existing) for a customer's, a supplier's
// or a channel's quotation, as the row's Quote_Type says; a kind of the
// kit's document editor. It edits the lines, keeps the quotation's money the
// sum of the line totals, numbers a new quotation, checks and saves head and
// lines in one call, prints and puts a reminder into the calendar. A
// reviewed quotation opens read-only.
class TSetQuoteForm : public KzDocumentEditor
{
    Q_OBJECT
public:
    explicit TSetQuoteForm(QWidget *AOwner = nullptr);

    KzDocumentModeAs<TQuoteType> QuoteType{Mode};
    TQuoteEditType QuoteEditType = qetCustomer;
    QString FStorageID;
    QString Logname;
    // Lines the caller prepared (taken instead of the stored ones); may be null.
    KzDataSet *PreparedLines = nullptr;

    void FormShow(QObject *Sender) override;
    // OK: the quotation's checks, then its save in one unit of work.
    void DoAction() override;
    // The calendar entry takes the title, the memo, the party and contact.
    void SchedulerClick() override;

    // The next number of the series, prefix included.
    static QString NewSerialNO();

    // ---- the editor's boxes under the quotation's own names
    KzDataSource *&QuoteDataSource = OrderDataSource;
    TKzDBButtonEdit *&Edit_Quote_Customer = Edit_Party;
    TKzComboBox *&Edit_Quote_Contact = Edit_Contact;
    TKzDBEdit *&Edit_Quote_Phone = Edit_Phone;
    TKzDBEdit *&Edit_Quote_Fax = Edit_Fax;
    TKzDBDateEdit *&Edit_Quote_Date = Edit_Date;
    TKzDBMemo *&Edit_Quote_Memo = Edit_Memo;
    TKzDBEdit *&Edit_Quote_UserName = Edit_Owner;
    TKzDBEdit *&KzDBEdit2 = Edit_Maker;    // Quote_Maker
    TKzDBEdit *&KzDBEdit3 = Edit_SerialNO; // Quote_SerialNO
    QPushButton *&Button_Print = PrintButton;
    QPushButton *&Button_Scheduler = SchedulerButton;
    QMenu *&dxBarPopupMenu2 = PrintMenu;
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;
    QMenu *PopupMenu1 = nullptr;

    // ---- the quotation's own boxes
    TKzDBEdit *Edit_Quote_Title = nullptr;
    TKzDBDateEdit *Edit_Quote_ValidDate = nullptr;
    TKzDBButtonEdit *Edit_Quote_State = nullptr;
    TKzDBButtonEdit *Edit_Quote_Phase = nullptr;
    TKzDBButtonEdit *Edit_Quote_Competitor = nullptr;
    TKzDBButtonEdit *Edit_Quote_Odds = nullptr;
    TKzDBDateEdit *Edit_Quote_SendDate = nullptr;
    TKzDBEdit *Edit_Quote_CreateDate = nullptr;

protected:
    FoundParty lookUpParty(const QString &name) override;
    PartyContact partyContact(const QString &partyName, const QString &contactName) override;
    bool pickParty(KzDataSet &document) override;
    TFastLookupType partyLookup() const override;
    KzSchedulerServices::PartyKind calendarParty() const override;
    QString partyCaptionKey() const override;
    void fillNewHead() override;
    void lockHead() override;
    void readLines() override;
    void shapePick(KzProductPickRequest &request) override;
    void shapeLineRequest(KzProductLineRequest &request) override;
    QStringList pickedLineFields() const override;

private:
    // A state, phase, competitor or odds box: its field's lookup list.
    void LookupButtonClick(TKzDBButtonEdit *box);
    TSelect_ProductType productKind() const;
    void appendLine(const KzDataSet &source, const QStringList &fields, bool keepKey);
};

// The face's ShowQuoteEditor: the editor on the request's dataset, shown
// modally.
void kzShowQuoteEditor(const KzQuoteEditorRequest &request);
