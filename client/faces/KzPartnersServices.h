#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "client/faces/KzFace.h"

class KzField;
class QWidget;

// What other modules call of the suppliers and channels module: the dialog
// that sets one column over many rows of a grid. The suppliers and channels
// module installs it; without an installed dialog the call does nothing.
namespace KzPartnersServices {

struct BatchUpdateRequest
{
    // The grid whose visible, editable columns the dialog offers.
    QWidget *GridView = nullptr;
    // Fields never offered.
    QStringList DeleteFieldList;
    QString UpdateTableName;
    QString PrimaryKey;
    // The lookup of a lookup-button column: lets the user pick a value of the
    // column's list into `target`. Without it such a column is typed.
    std::function<void(const QString &fieldName, KzField &target)> Lookup = {};
};

using BatchUpdateFn = std::function<void(const BatchUpdateRequest &request)>;
void setBatchUpdateDialog(BatchUpdateFn fn);
// Shows the dialog modally; errors of the dialog pass on.
void ShowBatchUpdate(const BatchUpdateRequest &request);

} // namespace KzPartnersServices

// ---- the suppliers' and channels' pickers, windows and data module
// Editors of orders, returns, quotations, expenses, payments and consignments
// choose a supplier or a channel, and one of its contacts, through these; the
// windows of those documents show a party's window by its name. The supplier
// and channel module installs its implementation when it registers; the
// stand-in below answers the tests of callers.

// Which of the two the suppliers and channels module keeps.
enum class KzPartnerKind { Provide, Channel };

// A party chosen in a list picker: empty when the user cancelled or chose
// from an empty list.
struct KzPartyChoice
{
    QString ID;
    QString Name;
    bool chosen() const { return !ID.isEmpty(); }
};

// What a contact picker (TSelect_ProvideContactForm, TSelect_ChannelContactForm)
// is opened with. Every field is optional. The party is found by the ID
// field's value when one is bound, else by the name field's text, else by
// PartyName (a caller without fields).
struct KzPartyContactRequest
{
    // Provide_ID or Channel_ID, Provide_Name or Channel_Name.
    KzField *Party_ID = nullptr;
    KzField *Party_Name = nullptr;
    KzField *Contact_ID = nullptr;
    KzField *Contact_Name = nullptr;
    QString PartyName;
};

// What the contact picker ended with: the party's name its box showed and
// the contact chosen (empty when none).
struct KzPartyContactChoice
{
    bool Chosen = false;
    QString PartyName;
    QString Contact_Name;
};

class IKzPartnersServices
{
public:
    virtual ~IKzPartnersServices() = default;

    // ---- list pickers (TSelect_ProvideForm, TSelect_ChannelForm): the
    // parties the user may see, at most SelectNum of them, searchable by part
    // of the name. OK writes the chosen party's ID and name into the caller's
    // fields that are set (either may be null) and returns them; Cancel
    // writes nothing and returns an empty choice.
    virtual KzPartyChoice SelectProvide(KzField *Provide_ID, KzField *Provide_Name) = 0;
    virtual KzPartyChoice SelectChannel(KzField *Channel_ID, KzField *Channel_Name) = 0;

    // ---- contact pickers: the contacts of one party; choosing one writes it
    // into the caller's contact fields at once.
    virtual KzPartyContactChoice SelectProvideContact(const KzPartyContactRequest &request) = 0;
    virtual KzPartyContactChoice SelectChannelContact(const KzPartyContactRequest &request) = 0;

    // ---- the party's window (TProvideManagerForm, TChannelManagerForm),
    // opened through the main window's command when the user has it, listing
    // only the party of that name.
    virtual void ShowProvideByProvide_Name(const QString &Provide_Name) = 0;
    virtual void ShowChannelByChannel_Name(const QString &Channel_Name) = 0;

    // ---- the data modules' class operations
    // TChannelManagerDMForm.UpdateChannel_LastTime: the channel's last
    // contact date becomes the server's date; an unknown ID changes nothing.
    virtual void UpdateChannel_LastTime(const QString &Channel_ID) = 0;
    // TProvideManagerDMForm.UpdateProvide_LastTime: the supplier's last
    // contact date becomes the server's date; an unknown ID creates nothing.
    virtual void UpdateProvide_LastTime(const QString &Provide_ID) = 0;

    // ---- deleting a channel or supplier with what hangs on it, in one unit
    // of its own under the module's checks (which raise their message).
    // False where nothing deletes (a recorder in a test): nothing is deleted
    // and the caller keeps the party listed.
    virtual bool DeletePartyByID(KzPartnerKind, const QString &) { return false; }
};

// Answers until the suppliers and channels module registers: keeps a line per
// call. Its pickers choose nothing; the party windows are opened through the
// main window's commands, which show their placeholders.
class KzPartnersServicesStandIn : public IKzPartnersServices
{
public:
    KzPartyChoice SelectProvide(KzField *Provide_ID, KzField *Provide_Name) override;
    KzPartyChoice SelectChannel(KzField *Channel_ID, KzField *Channel_Name) override;
    KzPartyContactChoice SelectProvideContact(const KzPartyContactRequest &request) override;
    KzPartyContactChoice SelectChannelContact(const KzPartyContactRequest &request) override;
    void ShowProvideByProvide_Name(const QString &Provide_Name) override;
    void ShowChannelByChannel_Name(const QString &Channel_Name) override;
    void UpdateChannel_LastTime(const QString &Channel_ID) override;
    void UpdateProvide_LastTime(const QString &Provide_ID) override;
    bool DeletePartyByID(KzPartnerKind kind, const QString &id) override;

    QStringList calls;

private:
    void showPartyWindow(int command);
};

// The installed implementation, or the stand-in (see KzFace).
using KzPartnersFace = KzFace<IKzPartnersServices, KzPartnersServicesStandIn>;
