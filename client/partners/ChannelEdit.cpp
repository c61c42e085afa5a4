/*
 * Puts two modal dialogs on the current row of a caller's data set: one edits a channel, the other
 * a market activity of a channel. The channel dialog is mostly data, a table of names and a list
 * of fields that the constructor hands to TPartyEditForm, which does the rest. The market activity
 * form lays out its own page, and its OK checks the row, posts it and sends it to storage. Each
 * kzShow function attaches the data set to the form's DataSource1 before exec() and detaches it
 * afterwards, so the row itself carries the input in and the result out.
 */
#include "client/partners/ChannelEdit.h"

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzTextLengths.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/LookupForm.h"
#include "client/widgets/TRootForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

const KzPartyEditNames &channelNames()
{
    // The order of Pages counts, because channelFields() puts a field on a page by position: 0 is
    // TabMainBase, 1 TabMainDetail and 2 TabMainCustom. Insert a page in the middle and those
    // numbers have to move with it.
    static const KzPartyEditNames names{
        .ObjectName = QStringLiteral("ChannelEditForm"),
        .CaptionKey = QStringLiteral("ChannelEditForm_Caption"),
        .Table = QStringLiteral("Channel"),
        .KeyField = QStringLiteral("Channel_ID"),
        .NameField = QStringLiteral("Channel_Name"),
        .SerialField = QStringLiteral("Channel_SerialNO"),
        .SerialKind = QStringLiteral("ChannelNO"),
        .FieldCaptionPrefix = QStringLiteral("ChannelManagerForm_"),
        .OkKey = QStringLiteral("ChannelEditForm_OK"),
        .CancelKey = QStringLiteral("ChannelEditForm_Cancel"),
        .Pages = {{QStringLiteral("TabMainBase"), QStringLiteral("ChannelEditForm_TabMain"),
                   QStringLiteral("rcChannelBase")},
                  {QStringLiteral("TabMainDetail"), QStringLiteral("ChannelEditForm_TabDetail"),
                   QStringLiteral("rcChannelDetail")},
                  {QStringLiteral("TabMainCustom"), QStringLiteral("ChannelEditForm_TabCustom"),
                   QStringLiteral("rcChannelCustom")}},
        .ExistedQuery = QStringLiteral("ChannelManagerDMForm_ChannelExisted"),
        .EmptyNameKey = QStringLiteral("ChannelEditForm_EmptyChannelName"),
        .NameExistsKey = QStringLiteral("ChannelEdit_ChannelIsExisted"),
        .SerialExistsKey = QStringLiteral("ChannelEdit_SerialNOIsExisted"),
    };
    return names;
}

QList<KzPartyEditField> channelFields()
{
    using F = KzPartyEditField;
    // The last argument names the list a lookup draws on when it is not the field's own: country,
    // province and city pass the customers' Cust_ names, the other lookups leave it out.
    const auto f = [](int page, const char *field, F::Kind kind, const char *list = "") {
        return F{page, QString::fromLatin1(field), kind, QString::fromLatin1(list)};
    };
    QList<F> fields = {
        f(0, "Channel_SerialNO", F::Text),
        f(0, "Channel_Name", F::Text),
        f(0, "Channel_PostCode", F::Text),
        f(0, "Channel_Country", F::Lookup, "Cust_Country"),
        f(0, "Channel_Province", F::Lookup, "Cust_Province"),
        f(0, "Channel_City", F::Lookup, "Cust_City"),
        f(0, "Channel_RegTime", F::Date),
        f(0, "Channel_NextTime", F::Date),
        f(0, "Channel_LastTime", F::Date),
        f(0, "Channel_Address", F::Text),
        f(0, "Channel_HomePage", F::HomePage),
    };
    for (const char *field :
         {"Channel_Rate", "Channel_Habit", "Channel_Type", "Channel_Source", "Channel_Trade", "Channel_Credit"})
        fields << f(1, field, F::Lookup);
    fields << f(1, "Channel_Memo", F::Memo);
    // Numbering starts at 1, so i = 1 to 6 gives Channel_TextChannel1 to Channel_TextChannel6. The
    // counts here (6, 6, 3, 3) match those of the rcChannelCustom columns in the channel window's
    // list; change them together.
    for (int i = 1; i <= 6; ++i)
        fields << F{2, QStringLiteral("Channel_TextChannel%1").arg(i), F::Text};
    for (int i = 1; i <= 6; ++i)
        fields << F{2, QStringLiteral("Channel_Select%1").arg(i), F::Lookup};
    for (int i = 1; i <= 3; ++i)
        fields << F{2, QStringLiteral("Channel_NumberChannel%1").arg(i), F::Number};
    for (int i = 1; i <= 3; ++i)
        fields << F{2, QStringLiteral("Channel_DateChannel%1").arg(i), F::Date};
    return fields;
}

} // namespace

TChannelEditForm::TChannelEditForm(QWidget *AOwner) : TPartyEditForm(channelNames(), channelFields(), AOwner)
{
}

bool TChannelEditForm::AutoNumber() const
{
    // Without loaded options the answer is false, so the number is then not treated as automatic.
    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    return options && options->AutoCreateChannel_SerialNO;
}

QString TChannelEditForm::GetMaxSerialNO()
{
    return DM_ClientForm->GetNextSerialNO(QStringLiteral("ChannelNO"));
}

void kzShowChannelEditor(KzDataSet &ChannelDataSet)
{
    TChannelEditForm *form = CreateForm<TChannelEditForm>();
    form->DataSource1->setDataSet(&ChannelDataSet);
    form->exec();
    // deleteLater() only queues the deletion, so the form outlives this call for a while, whereas
    // the data set belongs to the caller. Detaching first keeps the form from holding on to it in
    // between.
    form->DataSource1->setDataSet(nullptr);
    form->deleteLater();
}

// ------------------------------------------------------- market activities

TSetChannel_MarketActiveForm::TSetChannel_MarketActiveForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
    setObjectName(QStringLiteral("SetChannel_MarketActiveForm"));
    setButtonKeys(QStringLiteral("SetChannel_MarketActiveForm_ButtonOK"),
                  QStringLiteral("SetChannel_MarketActiveForm_ButtonCanel"));
    QWidget *page = addPage(QStringLiteral("TabMain"));
    // Every field's caption key is its name.
    const auto field = [this](const char *name, QWidget *box, int columnSpan = 1) {
        return labelled(QString::fromLatin1(name), box, QString::fromLatin1(name), 0, columnSpan);
    };
    // The field name is copied into the handler as a QString, since the handler runs long after
    // this lambda's own arguments are gone.
    const auto lookupBox = [this](const char *objectName, const char *field) {
        auto *button = kzNamed(new TKzDBButtonEdit, objectName);
        const QString name = QString::fromLatin1(field);
        kzConnectCommand(button, &TKzButtonEdit::ButtonClick, this, [this, name] { openLookup(name); });
        return button;
    };
    using namespace KzLayouting;
    // A row holds four columns. A label plus a box spanning three fills one (1 + 3), and so do two
    // plain pairs (2 + 2): region sits beside principal, and start date beside end date.
    layOutPage(
        page,
        Grid{field("Channel_MarketActive_Title", kzNamed(new TKzDBEdit, "KzDBEdit1"), 3),
             field("Channel_MarketActive_Region", lookupBox("KzDBButtonEdit1", "Channel_MarketActive_Region")),
             field("Channel_MarketActive_Principal", lookupBox("KzDBButtonEdit2", "Channel_MarketActive_Principal")),
             field("Channel_MarketActive_StartDate", kzNamed(new TKzDBDateEdit, "KzDBDateEdit1")),
             field("Channel_MarketActive_EndDate", kzNamed(new TKzDBDateEdit, "KzDBDateEdit2")),
             field("Channel_MarketActive_Describing", kzNamed(new TKzDBMemo, "KzDBMemo1"), 3),
             field("Channel_MarketActive_Effect", kzNamed(new TKzDBMemo, "KzDBMemo2"), 3)}
            .wrap(4));
    bindFields();
    KzButton1->setDefault(true);
    resize(560, 420);
}

void TSetChannel_MarketActiveForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SetChannel_MarketActiveForm_Caption")));
}

void TSetChannel_MarketActiveForm::openLookup(const QString &field)
{
    KzDataSet *ds = DataSet();
    QWidget *editor = editorOf(field);
    // A read-only box still has its button, so the click is turned away here rather than letting
    // the list write into the field.
    if (!ds || !editor || editorReadOnly(editor))
        return;
    std::unique_ptr<TLookupForm> form(CreateForm<TLookupForm>());
    form->setLookupFieldName(field);
    form->setLookupField(&ds->FieldByName(field));
    form->exec();
}

// The checks run before Post, so a refused title leaves the row in edit mode with the typed text
// still there for the user to correct.
void TSetChannel_MarketActiveForm::DoAction()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    if (!kzEditing(*ds))
        ds->Edit();
    // Blanks do not count as a title: three spaces trim to nothing and raise the error.
    if (kzFieldText(*ds, QStringLiteral("Channel_MarketActive_Title")).trimmed().isEmpty())
        throw KzError(kzUiText(QStringLiteral("Channel_MarketActive_TitleIsEmpty")));
    checkTextLengths();
    kzCheckTextLengths(*ds);
    ds->Post();
    // Set up only after Post, so that a failed check above does not throw the user's input away;
    // from here on it covers the sending.
    const KzRestoreOnFailure onFailure([&] {
        // A refused save leaves nothing pending; the row shows again as it
        // was stored.
        ds->CancelUpdates();
    });
    DM_DataAccessForm->UpdateData(QStringLiteral("Channel_MarketActive"), QStringLiteral("Channel_MarketActive_ID"),
                                  {ds}, QString());
}

void TSetChannel_MarketActiveForm::CancelAction()
{
    if (KzDataSet *ds = DataSet())
        kzDiscardChanges(*ds);
}

void kzShowMarketActiveEditor(KzDataSet &MarketActiveDataSet)
{
    auto *form = CreateForm<TSetChannel_MarketActiveForm>();
    form->DataSource1->setDataSet(&MarketActiveDataSet);
    form->exec();
    form->DataSource1->setDataSet(nullptr);
    form->deleteLater();
}
