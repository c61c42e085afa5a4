#include "client/faces/KzPartnersServices.h"

#include "client/faces/KzMainWindowServices.h"

namespace {

// The static is built on first use, so installing a dialog does not depend on the initialization
// order of source files.
KzPartnersServices::BatchUpdateFn &batchUpdateFn()
{
    static KzPartnersServices::BatchUpdateFn fn;
    return fn;
}

// Joins with single spaces: SelectProvideContact with the name Acme gives "SelectProvideContact
// Acme". No arguments give the bare name, but one empty argument still leaves a trailing space.
QString partnersCallLine(const char *name, const QStringList &args = {})
{
    const QString head = QString::fromLatin1(name);
    return args.isEmpty() ? head : head + QLatin1Char(' ') + args.join(QLatin1Char(' '));
}

} // namespace

void KzPartnersServices::setBatchUpdateDialog(BatchUpdateFn fn)
{
    batchUpdateFn() = std::move(fn);
}

void KzPartnersServices::ShowBatchUpdate(const BatchUpdateRequest &request)
{
    // Calling an empty std::function throws std::bad_function_call, so it is tested first.
    if (batchUpdateFn())
        batchUpdateFn()(request);
}

KzPartyChoice KzPartnersServicesStandIn::SelectProvide(KzField *Provide_ID, KzField *Provide_Name)
{
    Q_UNUSED(Provide_ID);
    Q_UNUSED(Provide_Name);
    calls.append(partnersCallLine("SelectProvide"));
    return {};
}

KzPartyChoice KzPartnersServicesStandIn::SelectChannel(KzField *Channel_ID, KzField *Channel_Name)
{
    Q_UNUSED(Channel_ID);
    Q_UNUSED(Channel_Name);
    calls.append(partnersCallLine("SelectChannel"));
    return {};
}

KzPartyContactChoice KzPartnersServicesStandIn::SelectProvideContact(const KzPartyContactRequest &request)
{
    // Only PartyName is recorded; a party given through the bound fields does not appear in the
    // line.
    calls.append(partnersCallLine("SelectProvideContact", {request.PartyName}));
    return {};
}

KzPartyContactChoice KzPartnersServicesStandIn::SelectChannelContact(const KzPartyContactRequest &request)
{
    calls.append(partnersCallLine("SelectChannelContact", {request.PartyName}));
    return {};
}

void KzPartnersServicesStandIn::ShowProvideByProvide_Name(const QString &Provide_Name)
{
    calls.append(partnersCallLine("ShowProvideByProvide_Name", {Provide_Name}));
    showPartyWindow(KzMainWindowServices::ProvideWindowCommand);
}

void KzPartnersServicesStandIn::ShowChannelByChannel_Name(const QString &Channel_Name)
{
    calls.append(partnersCallLine("ShowChannelByChannel_Name", {Channel_Name}));
    showPartyWindow(KzMainWindowServices::ChannelWindowCommand);
}

void KzPartnersServicesStandIn::UpdateChannel_LastTime(const QString &Channel_ID)
{
    calls.append(partnersCallLine("UpdateChannel_LastTime", {Channel_ID}));
}

void KzPartnersServicesStandIn::UpdateProvide_LastTime(const QString &Provide_ID)
{
    calls.append(partnersCallLine("UpdateProvide_LastTime", {Provide_ID}));
}

// A command that is not shown is not clicked, so such a call leaves only its line in calls. The
// party's name is not passed on.
void KzPartnersServicesStandIn::showPartyWindow(int command)
{
    // The window's placeholder, as the main window's item would open it.
    if (KzMainWindowServices::CommandShown(command))
        KzMainWindowServices::ClickCommand(command);
}

bool KzPartnersServicesStandIn::DeletePartyByID(KzPartnerKind kind, const QString &id)
{
    // Channel with the ID C7 gives "DeleteChannelByID C7"; Provide gives "DeleteProvideByID C7".
    calls.append(
        (kind == KzPartnerKind::Channel ? QStringLiteral("DeleteChannelByID ") : QStringLiteral("DeleteProvideByID "))
        + id);
    return false;
}
