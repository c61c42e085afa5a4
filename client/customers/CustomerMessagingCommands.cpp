// Mail, short messages and the telephone for the current customer or contact,
// through the communication module's services.
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/faces/KzMessagingServices.h"
#include "client/kit/KzMailAddresses.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

void showMailNotFound()
{
    KzClientMessages::showInformation(kzUiText(QStringLiteral("CustomerForm_MailNotFound")));
}

} // namespace

// Loads the contacts through GetDetailData, then scans them and joins the addresses found. Without
// a customer row it returns empty before that, and then no message is shown.
QString TCustomerManagerDMForm::GetContactMailList()
{
    if (!kzHasRows(CustomerDataSet))
        return QString();
    // A failed query raises its error here, before the scan has disabled any controls.
    GetDetailData(ctsContact);
    // Only this customer's contacts: while the detail may not load (a save
    // in progress) the list can still hold the previous customer's.
    const QString Cust_ID = kzFieldText(CustomerDataSet, "Cust_ID");
    QStringList mails;
    if (kzHasRows(ContactDataSet)) {
        // The scan leaves the dataset at its end, so the row number is kept to return the user to
        // the same contact.
        const int recNo = ContactDataSet.RecNo();
        ContactDataSet.DisableControls();
        for (ContactDataSet.First(); !ContactDataSet.Eof(); ContactDataSet.Next()) {
            if (kzFieldText(ContactDataSet, "Cust_ID") != Cust_ID)
                continue;
            if (const QString mail = kzFieldText(ContactDataSet, "Contact_Mail"); !mail.isEmpty())
                mails << mail;
        }
        // The position goes back while the controls are still disabled, so attached views do not
        // follow the scan.
        ContactDataSet.setRecNo(recNo);
        ContactDataSet.EnableControls();
    }
    if (mails.isEmpty())
        showMailNotFound();
    // Two contacts with the addresses m1 and m2 give m1, a carriage return, then m2, with no
    // separator at the end.
    return mails.join(QLatin1Char('\r'));
}

void TCustomerManagerDMForm::SendMail()
{
    // Empty needs no message here, since GetContactMailList has already shown the one that
    // applies.
    const QString mails = GetContactMailList();
    if (!mails.isEmpty())
        KzMessagingFace::get().CreateByMailAddress(kzAddressLines(mails));
}

void TCustomerManagerDMForm::SearchMail()
{
    const QString mails = GetContactMailList();
    if (!mails.isEmpty())
        kzSearchMailFrom(mails);
}

void TCustomerManagerDMForm::SendNote()
{
    if (kzHasRows(CustomerDataSet))
        KzMessagingFace::get().CreateByCust_ID(kzFieldText(CustomerDataSet, "Cust_ID"));
}

void TCustomerManagerDMForm::SendMail_1()
{
    // Takes only the current contact row as it stands; unlike SendMail, nothing is loaded first.
    const QString mail = kzFieldText(ContactDataSet, "Contact_Mail");
    // An address of nothing but spaces counts as missing; any other is passed on untrimmed.
    if (mail.trimmed().isEmpty()) {
        showMailNotFound();
        return;
    }
    KzMessagingFace::get().CreateByMailAddress(kzAddressLines(mail));
}

void TCustomerManagerDMForm::SearchMail_1()
{
    const QString mail = kzFieldText(ContactDataSet, "Contact_Mail");
    // A blank address ends the command silently, where SendMail_1 shows a message.
    if (!mail.trimmed().isEmpty())
        kzSearchMailFrom(mail);
}

void TCustomerManagerDMForm::SendNote_1()
{
    if (kzHasRows(ContactDataSet))
        KzMessagingFace::get().CreateByContact_ID(kzFieldText(ContactDataSet, "Contact_ID"));
}

void TCustomerManagerDMForm::ToPhone()
{
    IKzMessagingServices::PhoneRequest request;
    request.Cust_Type = kzUiText(QStringLiteral("IncomingForm_Customer"));
    request.Contact_Name = kzFieldText(ContactDataSet, "Contact_Name");
    request.Cust_Name = kzFieldText(CustomerDataSet, "Cust_Name");
    // The request points at the module's own dataset, and its callback captures this, so both are
    // usable only while the module exists.
    request.ContactDataSet = &ContactDataSet;
    request.AddActive = [this](const QString &Subject, const QString &Content, const QString &Shorthand_Record_ID) {
        AddCallActive(Subject, Content, Shorthand_Record_ID);
    };
    KzMessagingFace::get().ToPhone(request);
}
