#pragma once

#include "client/faces/KzMessagingServices.h"

// The communication module's side of the messaging face: the dial dialog,
// the short-message window's recipients and sending without the window.
class KzMessagingServices : public IKzMessagingServices
{
public:
    void CreateByMailAddress(const QStringList &MailAddress) override;
    void CreateByAddress_List_ID(const QString &List_ID) override;
    void SearchMail(const QList<MailSearchCondition> &Conditions) override;
    void CreateByCust_ID(const QString &Cust_ID) override;
    void CreateByContact_ID(const QString &Contact_ID) override;
    void CreateByChannel_ID(const QString &Channel_ID) override;
    void CreateByProvide_ID(const QString &Provide_ID) override;
    void CreateByProvideContact_ID(const QString &Contact_ID) override;
    void CreateByChannelContact_ID(const QString &Contact_ID) override;
    void CreateByRecipients(const NoteRecipients &Recipients) override;
    void CreateByService_ID(const QString &Service_ID) override;
    void CreateByServiceUser_ID(const QString &User_ID) override;
    void ToPhone(const PhoneRequest &Request) override;
    void SendNote(const QString &Numbers, const QString &Content, const QString &PartyName,
                  const QString &ContactName) override;

    // The dialog ToPhone shows (tests put a recorder here).
    static inline std::function<void(const PhoneRequest &)> showToPhone;
};
