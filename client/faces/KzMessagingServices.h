#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What other modules call of the communication module to write to people:
// the mail composer on a new mail to given addresses and the short-message
// window on one address-book entry. The module installs its implementation
// when it lands; until then the stand-in answers: it keeps the recipients it
// was given and shows them through its presenter.

class IKzMessagingServices
{
public:
    virtual ~IKzMessagingServices() = default;
    // Opens the mail composer on a new mail to the addresses.
    virtual void CreateByMailAddress(const QStringList &MailAddress) = 0;
    // Opens the short-message window with the address-book entry as its only
    // recipient.
    virtual void CreateByAddress_List_ID(const QString &List_ID) = 0;
};

class KzMessagingServicesStandIn : public IKzMessagingServices
{
public:
    enum class Kind { Mail, Note };
    struct Call
    {
        Kind kind;
        QStringList recipients;
    };
    // Shows what a call was given (the program installs a message box).
    using Presenter = std::function<void(Kind kind, const QStringList &recipients)>;

    void CreateByMailAddress(const QStringList &MailAddress) override;
    void CreateByAddress_List_ID(const QString &List_ID) override;

    QList<Call> calls;
    Presenter presenter;
};

// The installed implementation, or the process's stand-in.
IKzMessagingServices &kzMessagingServices();
KzMessagingServicesStandIn &kzMessagingServicesStandIn();
// Installs an implementation (null: the stand-in again). Not owned.
void kzSetMessagingServices(IKzMessagingServices *services);
