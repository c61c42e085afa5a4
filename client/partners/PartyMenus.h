#pragma once

// Building blocks of the party windows' tab menus (the commands themselves
// are the kit's kzTabCommand rows): the grid commands every menu ends with,
// the rules, and the menus both party windows have, built from a row of
// the names each kind gives them.
#include <utility>

#include "client/kit/KzTabMenus.h"
#include "client/partners/PartnersCommandNames.h"
#include "common/util/KzUtils.h"

namespace kzPartyMenus {

// Print, export and the layout commands of the tab's grid.
inline QList<KzTabMenuCommand> grid(const char *suffix)
{
    return kzGridMenuCommands(QString::fromLatin1(suffix), "MainForm_Print", "MainForm_Export",
                              QStringLiteral("SetGrid") + QString::fromLatin1(suffix));
}

inline KzMenuStateEntry when(const QStringList &commands, unsigned conditions, QList<KzRightNeed> rights = {})
{
    return KzMenuStateEntry{commands, conditions, std::move(rights)};
}

inline QStringList names(std::initializer_list<const char *> list)
{
    return kzLatin1List(list);
}

inline KzRightNeed edit(const char *rightClass, TUserRightOper oper)
{
    return KzRightNeed{QString::fromLatin1(rightClass), rtEdit, oper};
}

inline KzRightNeed module(const char *rightClass)
{
    return KzRightNeed{QString::fromLatin1(rightClass), rtSystem, roReadOnly};
}

// A menu whose commands the window's rights enable, then narrowed: the
// commands needing a row only on a row.
template <typename DM>
KzTabMenuRow<DM> simple(const char *name, KzDataSet DM::*dataSet, QList<KzTabMenuCommand> commands, const char *suffix,
                        const QStringList &needRows, const char *doubleClick)
{
    KzTabMenuRow<DM> row;
    row.name = QString::fromLatin1(name);
    row.dataSet = dataSet;
    row.commands = std::move(commands);
    row.commands << grid(suffix);
    row.applyRight = true;
    row.narrowRules = {when(needRows, KzMenuState::Rows)};
    row.doubleClick = doubleClick ? QString::fromLatin1(doubleClick) : QString();
    return row;
}

// A menu of the grid commands only.
template <typename DM>
KzTabMenuRow<DM> gridOnly(const char *name, KzDataSet DM::*dataSet, const char *suffix)
{
    KzTabMenuRow<DM> row;
    row.name = QString::fromLatin1(name);
    row.dataSet = dataSet;
    row.commands = grid(suffix);
    return row;
}

// The command names and caption keys a party kind gives the menus both
// windows have (contacts, activities, documents, quotes, contracts).
struct Names
{
    const char *newContact, *editContact, *deleteContact;
    const char *phoneCommand, *phoneCaption, *qqCaption, *msnCaption;
    const char *noteCaption, *mailCaption, *searchMailCaption, *eventCaption, *remindCaption;
    const char *newActive, *editActive, *deleteActive, *doneCommand, *doneCaption;
    const char *editActived, *deleteActived;
    const char *newDocument, *viewDocumentCommand, *viewDocumentCaption, *deleteDocument;
    const char *newQuote, *editQuote, *deleteQuote;
    // The command that makes a document of the current (reviewed) quote,
    // and the right it needs besides.
    const char *convertQuoteCommand, *convertQuoteCaption;
    QList<KzRightNeed> convertQuoteRights;
    const char *newContract, *editContract, *deleteContract;
    // Whether a reviewed contract disables its deletion in the menu (else
    // only the deletion itself refuses it).
    bool contractDeleteNeedsUnreviewed;
};

// The contact, pending-activity and past-activity menus.
template <typename DM>
QList<KzTabMenuRow<DM>> contactAndActivities(const Names &n)
{
    namespace S = KzMenuState;
    KzTabMenuRow<DM> contact =
        simple<DM>("MenuContact", &DM::ContactDataSet,
                   {kzTabCommand(KzPartnersCommand::NewContact, n.newContact),
                    kzTabCommand(KzPartnersCommand::EditContact, n.editContact),
                    kzTabCommand(KzPartnersCommand::DeleteContact, n.deleteContact),
                    kzAfterSeparator(kzTabCommand(n.phoneCommand, n.phoneCaption)),
                    kzAfterSeparator(kzTabCommand(KzPartnersCommand::Contact_QQ, n.qqCaption)),
                    kzTabCommand(KzPartnersCommand::Contact_MSN, n.msnCaption),
                    kzAfterSeparator(kzTabCommand(KzPartnersCommand::SendNote_1, n.noteCaption)),
                    kzTabCommand(KzPartnersCommand::SendMail_1, n.mailCaption),
                    kzAfterSeparator(kzTabCommand(KzPartnersCommand::SearchMail_1, n.searchMailCaption)),
                    kzAfterSeparator(kzTabCommand(KzPartnersCommand::AddSchedulerEvent_1, n.eventCaption)),
                    kzTabCommand(KzPartnersCommand::AddSchedulerEvent_2, n.remindCaption)},
                   "Contact",
                   QStringList{QString::fromLatin1(KzPartnersCommand::EditContact),
                               QString::fromLatin1(KzPartnersCommand::DeleteContact),
                               QString::fromLatin1(n.phoneCommand), QString::fromLatin1(KzPartnersCommand::Contact_QQ),
                               QString::fromLatin1(KzPartnersCommand::Contact_MSN),
                               QString::fromLatin1(KzPartnersCommand::SendMail_1),
                               QString::fromLatin1(KzPartnersCommand::SearchMail_1)},
                   KzPartnersCommand::EditContact);
    contact.narrowRules << when(names({KzPartnersCommand::SendNote_1}), S::Rows, {module("rcNoteSend")})
                        << when(names({KzPartnersCommand::SendMail_1, KzPartnersCommand::SearchMail_1}), S::Rows,
                                {module("rcMail")});
    KzTabMenuRow<DM> active = simple<DM>(
        "MenuActive", &DM::ActiveDataSet,
        {kzTabCommand(KzPartnersCommand::NewActive, n.newActive),
         kzTabCommand(KzPartnersCommand::EditActive, n.editActive),
         kzTabCommand(KzPartnersCommand::DeleteActive, n.deleteActive), kzTabCommand(n.doneCommand, n.doneCaption),
         kzAfterSeparator(kzTabCommand(KzPartnersCommand::RecordPlay, "IncomingForm_PlayRecord")),
         kzTabCommand(KzPartnersCommand::RecordStop, "IncomingForm_StopRecord"),
         kzTabCommand(KzPartnersCommand::RecordSave, "IncomingForm_SaveRecord")},
        "Active",
        QStringList{
            QString::fromLatin1(KzPartnersCommand::EditActive), QString::fromLatin1(KzPartnersCommand::DeleteActive),
            QString::fromLatin1(n.doneCommand), QString::fromLatin1(KzPartnersCommand::RecordPlay),
            QString::fromLatin1(KzPartnersCommand::RecordStop), QString::fromLatin1(KzPartnersCommand::RecordSave)},
        KzPartnersCommand::EditActive);
    KzTabMenuRow<DM> actived = simple<DM>(
        "MenuActived", &DM::ActivedDataSet,
        {kzTabCommand(KzPartnersCommand::EditActived, n.editActived),
         kzTabCommand(KzPartnersCommand::DeleteActived, n.deleteActived),
         kzAfterSeparator(kzTabCommand(KzPartnersCommand::RecordPlay_1, "IncomingForm_PlayRecord")),
         kzTabCommand(KzPartnersCommand::RecordStop_1, "IncomingForm_StopRecord"),
         kzTabCommand(KzPartnersCommand::RecordSave_1, "IncomingForm_SaveRecord")},
        "Actived",
        names({KzPartnersCommand::EditActived, KzPartnersCommand::DeleteActived, KzPartnersCommand::RecordPlay_1,
               KzPartnersCommand::RecordStop_1, KzPartnersCommand::RecordSave_1}),
        KzPartnersCommand::EditActived);
    return {contact, active, actived};
}

// The documents' menu.
template <typename DM>
KzTabMenuRow<DM> documents(const Names &n)
{
    return simple<DM>(
        "MenuDocument", &DM::DocumentDataSet,
        {kzTabCommand(KzPartnersCommand::NewDocument, n.newDocument),
         kzTabCommand(n.viewDocumentCommand, n.viewDocumentCaption),
         kzTabCommand(KzPartnersCommand::DeleteDocument, n.deleteDocument)},
        "Document",
        QStringList{QString::fromLatin1(n.viewDocumentCommand), QString::fromLatin1(KzPartnersCommand::DeleteDocument)},
        n.viewDocumentCommand);
}

// The quotes' menu: deletion of an unreviewed quote, the conversion of a
// reviewed one, the jump for a user with the quote window.
template <typename DM>
KzTabMenuRow<DM> quotes(const Names &n)
{
    namespace S = KzMenuState;
    KzTabMenuRow<DM> row = simple<DM>(
        "MenuQuote", &DM::QuoteDataSet,
        {kzTabCommand(KzPartnersCommand::NewQuote, n.newQuote), kzTabCommand(KzPartnersCommand::EditQuote, n.editQuote),
         kzTabCommand(KzPartnersCommand::DeleteQuote, n.deleteQuote),
         kzAfterSeparator(kzTabCommand(n.convertQuoteCommand, n.convertQuoteCaption)),
         kzAfterSeparator(kzTabCommand(KzPartnersCommand::ToQuote, "MainForm_NavigationQuote"))},
        "Quote", names({KzPartnersCommand::EditQuote}), KzPartnersCommand::EditQuote);
    row.reviewField = QStringLiteral("Quote_Review");
    row.narrowRules << when(names({KzPartnersCommand::DeleteQuote}), S::Rows | S::NotReviewed)
                    << when(QStringList{QString::fromLatin1(n.convertQuoteCommand)}, S::Rows | S::Reviewed,
                            n.convertQuoteRights)
                    << when(names({KzPartnersCommand::ToQuote}), S::Rows, {module("rcQuote")});
    return row;
}

// The contracts' menu; the jump for a user who may read contracts.
template <typename DM>
KzTabMenuRow<DM> contracts(const Names &n)
{
    namespace S = KzMenuState;
    const bool guard = n.contractDeleteNeedsUnreviewed;
    KzTabMenuRow<DM> row = simple<DM>(
        "MenuContract", &DM::ContractDataSet,
        {kzTabCommand(KzPartnersCommand::NewContract, n.newContract),
         kzTabCommand(KzPartnersCommand::EditContract, n.editContract),
         kzTabCommand(KzPartnersCommand::DeleteContract, n.deleteContract),
         kzAfterSeparator(kzTabCommand(KzPartnersCommand::ToContract, "MainForm_NavigationContractManager"))},
        "Contract",
        guard ? names({KzPartnersCommand::EditContract})
              : names({KzPartnersCommand::EditContract, KzPartnersCommand::DeleteContract}),
        KzPartnersCommand::EditContract);
    if (guard) {
        row.reviewField = QStringLiteral("Contract_Reviewed");
        row.narrowRules << when(names({KzPartnersCommand::DeleteContract}), S::Rows | S::NotReviewed);
    }
    row.narrowRules << when(names({KzPartnersCommand::ToContract}), S::Rows, {edit("rcContract", roReadOnly)});
    return row;
}

// The share and hand-over lists' menus.
template <typename DM>
QList<KzTabMenuRow<DM>> shareAndMove()
{
    return {gridOnly<DM>("MenuShare", &DM::ShareDataSet, "Share"), gridOnly<DM>("MenuMove", &DM::MoveDataSet, "Move")};
}

} // namespace kzPartyMenus
