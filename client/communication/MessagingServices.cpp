#include "client/communication/MessagingServices.h"

#include "client/communication/ToPhoneForm.h"

void KzMessagingServices::CreateByMailAddress(const QStringList &MailAddress)
{
    KzMessagingFace::standIn().CreateByMailAddress(MailAddress);
}
void KzMessagingServices::CreateByAddress_List_ID(const QString &List_ID)
{
    KzMessagingFace::standIn().CreateByAddress_List_ID(List_ID);
}
void KzMessagingServices::SearchMail(const QList<MailSearchCondition> &Conditions)
{
    KzMessagingFace::standIn().SearchMail(Conditions);
}
void KzMessagingServices::CreateByCust_ID(const QString &Cust_ID)
{
    KzMessagingFace::standIn().CreateByCust_ID(Cust_ID);
}
void KzMessagingServices::CreateByContact_ID(const QString &Contact_ID)
{
    KzMessagingFace::standIn().CreateByContact_ID(Contact_ID);
}
void KzMessagingServices::CreateByChannel_ID(const QString &Channel_ID)
{
    KzMessagingFace::standIn().CreateByChannel_ID(Channel_ID);
}
void KzMessagingServices::CreateByProvide_ID(const QString &Provide_ID)
{
    KzMessagingFace::standIn().CreateByProvide_ID(Provide_ID);
}
void KzMessagingServices::SendNote(const QString &Numbers, const QString &Content, const QString &PartyName,
                                   const QString &ContactName)
{
    KzMessagingFace::standIn().SendNote(Numbers, Content, PartyName, ContactName);
}

void KzMessagingServices::ToPhone(const PhoneRequest &Request)
{
    if (showToPhone)
        showToPhone(Request);
    else
        kzRunToPhone(Request);
}
