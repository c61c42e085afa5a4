// The quotes and contracts every party has, and the idioms of the rows of a
// party's tabs: a new row with the party's values, an editor that leaves
// nothing pending, a deletion a refusal undoes.
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/partners/PartyManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

QString TPartyManagerDMForm::PartyName() const
{
    return kzFieldText(PartyDataSet, m_names.NameField);
}

void TPartyManagerDMForm::newTabRow(KzDataSet &rows, const std::function<KzPartyRowValues()> &values,
                                    const std::function<void()> &editor)
{
    // Without a current party there is nothing to attach the row to, so neither values nor editor
    // is called.
    if (!kzHasRows(PartyDataSet))
        return;
    // A tab not loaded yet is opened with a fresh GUID as the party key. No stored party has that
    // key, so the set opens without rows, ready to take the new one.
    if (!rows.Active())
        LoadTabOf(rows, NewGUIDText());
    // Ends an edit still open on another row, so the append starts from a settled state.
    rows.CheckBrowseMode();
    rows.Append();
    // values() is called only now, after the append, so an id is made only for a row that is
    // really added.
    for (const auto &[field, value] : values())
        kzSetIfPresent(rows, field, value);
    editor();
    // Still being in edit state means the editor closed without posting; Cancel then discards the
    // new row.
    if (kzEditing(rows))
        rows.Cancel();
}

void TPartyManagerDMForm::editTabRow(KzDataSet &rows, bool startEdit, const std::function<void()> &editor)
{
    if (!kzHasRows(rows))
        return;
    // Contracts pass true and have the row in edit state before their editor opens; quotes pass
    // false and leave that to the editor.
    if (startEdit)
        rows.Edit();
    editor();
    if (kzEditing(rows))
        rows.Cancel();
}

void TPartyManagerDMForm::deleteTabRow(KzDataSet &rows, const QString &questionKey, const QString &table,
                                       const QString &key, const QString &log)
{
    if (QueryMessage(kzUiText(questionKey)) != KzClientMessages::Yes)
        return;
    // Drops changes left over from before, so that the update below carries this deletion alone.
    if (rows.ChangeCount() > 0)
        rows.CancelUpdates();
    rows.Delete();
    // The guard must be declared before UpdateData, because it acts when an exception from that
    // call leaves this scope.
    const KzRestoreOnFailure onFailure([&] {
        // A refused deletion brings the row back and leaves nothing pending.
        rows.CancelUpdates();
    });
    DM_DataAccessForm->UpdateData(table, key, {&rows}, log);
}

// False tells the caller to stop, so that no search is sent to a window that was not opened.
bool TPartyManagerDMForm::openCommandWindow(int command)
{
    // A jump opens the owning window only for a user who has its command.
    if (!KzMainWindowServices::CommandShown(command))
        return false;
    KzMainWindowServices::ClickCommand(command);
    return true;
}

// ------------------------------------------------------------------ quotes

void TPartyManagerDMForm::NewQuote()
{
    newTabRow(
        QuoteDataSet,
        [this] {
            // Read once, so the creation date and the quote date of a new row are the same.
            const QDate today = DM_ClientForm->GetDate();
            return KzPartyRowValues{{QStringLiteral("Quote_ID"), NewGUIDText()},
                                    {QStringLiteral("Quote_UserName"), DM_ClientForm->User_Name()},
                                    {QStringLiteral("Quote_CustID"), CurrentPartyID()},
                                    {QStringLiteral("Quote_Customer"), PartyName()},
                                    {QStringLiteral("Quote_CreateDate"), today},
                                    {QStringLiteral("Quote_Date"), today},
                                    {QStringLiteral("Quote_Review"), false},
                                    {QStringLiteral("Quote_Type"), m_names.Deals.QuoteType}};
        },
        [this] { showQuoteEditor(QTNew); });
}

void TPartyManagerDMForm::EditQuote()
{
    editTabRow(QuoteDataSet, false, [this] { showQuoteEditor(QTEdit); });
}

void TPartyManagerDMForm::showQuoteEditor(TQuoteType type)
{
    KzQuoteEditorRequest request;
    // The editor gets a pointer to the tab's own rows, not a copy, which is why the callers can
    // check afterwards for an edit left open.
    request.DataSet = &QuoteDataSet;
    request.QuoteType = type;
    request.QuoteEditType = m_names.Deals.QuoteEditType;
    request.Logname = m_names.Deals.QuoteEditLog;
    KzQuoteContractFace::get().ShowQuoteEditor(request);
}

void TPartyManagerDMForm::DeleteQuote()
{
    if (!kzHasRows(QuoteDataSet))
        return;
    // Quotes are deleted through the customers face, not through deleteTabRow; the party adds only
    // its own log name.
    KzCustomersFace::get().DeleteQuoteByID(QuoteDataSet, m_names.Deals.QuoteDeleteLog);
}

void TPartyManagerDMForm::ToQuote()
{
    // The order of the two tests matters: with no quote in the tab, the quote window is not opened
    // at all.
    if (!kzHasRows(QuoteDataSet) || !openCommandWindow(KzMainWindowServices::QuoteWindowCommand))
        return;
    KzQuoteContractFace::get().SearchQuotes(m_names.Deals.QuoteSearchSource,
                                            kzFieldText(QuoteDataSet, QStringLiteral("Quote_SerialNO")));
}

// --------------------------------------------------------------- contracts

void TPartyManagerDMForm::NewContract()
{
    newTabRow(
        ContractDataSet,
        [this] {
            return KzPartyRowValues{{QStringLiteral("Contract_ID"), NewGUIDText()},
                                    {QStringLiteral("User_Name"), DM_ClientForm->User_Name()},
                                    {QStringLiteral("Contract_Reviewed"), false},
                                    {QStringLiteral("Cust_ID"), CurrentPartyID()},
                                    {QStringLiteral("Contract_Cust_Name"), PartyName()},
                                    {QStringLiteral("Contract_SType"), m_names.Deals.ContractSType}};
        },
        [this] {
            KzQuoteContractFace::get().ShowContractEditor(ContractDataSet, m_names.Deals.ContractType, cetNew,
                                                          m_names.Deals.ContractLog);
        });
}

void TPartyManagerDMForm::EditContract()
{
    // If the editor is closed without posting, editTabRow cancels the edit it started here.
    editTabRow(ContractDataSet, true, [this] {
        KzQuoteContractFace::get().ShowContractEditor(ContractDataSet, m_names.Deals.ContractType, cetEdit,
                                                      m_names.Deals.ContractLog);
    });
}

void TPartyManagerDMForm::DeleteContract()
{
    if (!kzHasRows(ContractDataSet))
        return;
    // A reviewed contract is refused with an exception before the user is asked to confirm
    // anything.
    if (ContractDataSet.FieldByName(QStringLiteral("Contract_Reviewed")).AsBoolean())
        throw KzError(kzUiText(QStringLiteral("ContractManagerForm_ContractReviewed")));
    deleteReviewableDocument(ContractDataSet, QStringLiteral("Contract"), QStringLiteral("Contract_Reviewed"),
                             QStringLiteral("ContractManagerForm_DeleteContractQuestion"),
                             QStringLiteral("ContractManager_DeleteContract"), m_names.Deals.ContractLog);
}

void TPartyManagerDMForm::ToContract()
{
    if (!kzHasRows(ContractDataSet) || !openCommandWindow(KzMainWindowServices::ContractWindowCommand))
        return;
    // The search uses the serial number of the tab's current contract, so the window shows the one
    // the user came from.
    KzQuoteContractFace::get().SearchContracts(kzFieldText(ContractDataSet, QStringLiteral("Contract_SerialNO")));
}
