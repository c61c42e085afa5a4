/*
 * Shows one lookup list, lets those with the right maintain it, and writes the chosen value into
 * the caller's field. The rows live in the data module's shared LookupDataSet, which the edit
 * dialog works on too, so a row is handed over simply by being current. Showing the form loads the
 * list, applies rights, finds the field's present value and then picks the layout, in that order.
 * New, changed and deleted values are saved at once, while ranges typed into the grid are saved
 * when the form closes.
 */
#include "client/widgets/LookupForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/LookupEdit.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

// The small view of an ordinary list.
constexpr int kSmallWidth = 270;
constexpr int kSmallHeight = 307;
// The ratings with their points ranges: three columns.
constexpr int kRangesWidth = 460;
constexpr int kRangesHeight = 340;

// Reads a whole number from a field's text, ignoring spaces around it: " 100 " gives 100, while an
// empty text or "12.5" returns false and leaves 0 in `out`.
bool readInteger(const QVariant &value, qint64 *out)
{
    bool ok = false;
    *out = value.toString().trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

TLookupForm::TLookupForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("LookupForm"));
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setNavigatorVisible(false);
    KzGrid1->setNewItemRowVisible(false);
    // Values are read-only in the grid; they change through the edit dialog, which checks for
    // empty and duplicate ones.
    KzGrid1->addColumn(QStringLiteral("FieldValue")).readOnly = true;
    KzGrid1->addColumn(QStringLiteral("Entry"), QString(), KzGridEditor::Digits,
                       QStringLiteral("Column_IntegralStart"));
    KzGrid1->addColumn(QStringLiteral("U_Entry"), QString(), KzGridEditor::Digits,
                       QStringLiteral("Column_IntegralEnd"));
    KzGrid1->columnChanged(QStringLiteral("Column_FieldValue"));
    KzGrid1->setMinimumSize(150, 200);

    KzButton1 = new QPushButton(this);
    KzButton2 = new QPushButton(this);
    KzButton3 = new QPushButton(this);
    Button_Refresh = new QPushButton(this);
    Button_Apply = new QPushButton(this);
    KzButton4 = new QPushButton(this);
    KzButton5 = new QPushButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton2->setObjectName(QStringLiteral("KzButton2"));
    KzButton3->setObjectName(QStringLiteral("KzButton3"));
    KzButton4->setObjectName(QStringLiteral("KzButton4"));
    KzButton5->setObjectName(QStringLiteral("KzButton5"));
    Button_Refresh->setObjectName(QStringLiteral("Button_Refresh"));
    Button_Apply->setObjectName(QStringLiteral("Button_Apply"));
    // Enter picks the current row, as a double click does.
    KzButton4->setDefault(true);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {KzButton1, KzButton2, KzButton3, Button_Refresh, Button_Apply})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(KzButton4);
    buttons->addWidget(KzButton5);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(KzGrid1, 1);
    layout->addLayout(buttons);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { NewClick(); });
    kzConnectCommand(KzButton2, &QPushButton::clicked, this, [this] { EditClick(); });
    kzConnectCommand(KzButton3, &QPushButton::clicked, this, [this] { DeleteClick(); });
    kzConnectCommand(Button_Refresh, &QPushButton::clicked, this, [this] { RefreshClick(); });
    kzConnectCommand(Button_Apply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    kzConnectCommand(KzButton4, &QPushButton::clicked, this, [this] { SelectClick(); });
    kzConnectCommand(KzButton5, &QPushButton::clicked, this, [this] { CancelClick(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { SelectClick(); });

    InitUI();
}

// Hands out the shared list itself, not a copy: moving or editing it here shows wherever else it
// is used.
KzDataSet &TLookupForm::LookupDataSet() const
{
    return DM_ClientForm->LookupDataSet;
}

void TLookupForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("LookupForm_Caption")));
    KzButton1->setText(kzUiText(QStringLiteral("LookupForm_Button1Caption")));
    KzButton2->setText(kzUiText(QStringLiteral("LookupForm_Button2Caption")));
    KzButton3->setText(kzUiText(QStringLiteral("LookupForm_Button3Caption")));
    KzButton4->setText(kzUiText(QStringLiteral("LookupForm_Button4Caption")));
    KzButton5->setText(kzUiText(QStringLiteral("LookupForm_Button5Caption")));
    Button_Refresh->setText(kzUiText(QStringLiteral("LookupForm_Refresh")));
    Button_Apply->setText(kzUiText(QStringLiteral("LookupForm_Apply")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_FieldValue"), kzUiText(QStringLiteral("LookupForm_FieldCaption")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_IntegralStart"),
                              kzUiText(QStringLiteral("LookupForm_IntegralStart")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_IntegralEnd"), kzUiText(QStringLiteral("LookupForm_IntegralEnd")));
}

// The list is loaded by FLookupFieldName, so that name must be set before the form is shown.
void TLookupForm::InitData()
{
    TSetForm::InitData();
    DM_ClientForm->GetLookupdata(FLookupFieldName);
    KzGrid1->setDataSource(DM_ClientForm->LookupDataSource);
}

// One right, inserting base data, governs adding, changing and deleting alike. ChooseView later
// reads the visibility of KzButton1 as the answer to this check.
void TLookupForm::ApplyRight()
{
    TSetForm::ApplyRight();
    const bool canMaintain = DM_ClientForm->CheckRight(QStringLiteral("rcBaseData"), rtSystem, roInsert);
    KzButton1->setVisible(canMaintain);
    KzButton2->setVisible(canMaintain);
    KzButton3->setVisible(canMaintain);
}

void TLookupForm::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    // ApplyRight must come before ChooseView, which looks at KzButton1->isVisible(). Qt reports a
    // button as visible only while its window is shown too, so this cannot move into the
    // constructor.
    kzRunCommand([this] {
        InitData();
        ApplyRight();
        // The grid lets go of the list while it moves to the field's value.
        KzDataSource *source = DM_ClientForm->LookupDataSource;
        source->setDataSet(nullptr);
        source->setDataSet(&LookupDataSet());
        // When the field's value is not in the list, the first row becomes current; an empty list
        // or a missing field skips the search.
        if (FLookupField && LookupDataSet().Active() && !LookupDataSet().IsEmpty()) {
            if (!LocateRecord(QStringLiteral("FieldValue"), FLookupField->AsString(), kzMatchEqual, LookupDataSet()))
                LookupDataSet().First();
        }
        ChooseView();
    });
}

void TLookupForm::ChooseView()
{
    // The ranges show only for the ratings list, in whatever case its name is written, and only
    // when points are in use.
    m_integralView =
        FLookupFieldName.compare(QLatin1String("cust_rate"), Qt::CaseInsensitive) == 0 && DM_ClientForm->UseIntegral();
    KzGrid1->setColumnVisible(QStringLiteral("Column_IntegralStart"), m_integralView);
    KzGrid1->setColumnVisible(QStringLiteral("Column_IntegralEnd"), m_integralView);
    // Applying the ranges rewrites the ratings of every customer in them:
    // those who maintain base data do it (the server refuses anybody else).
    Button_Apply->setVisible(m_integralView && KzButton1->isVisible());
    if (m_integralView) {
        // Ranges are edited in place by those who maintain base data; the
        // others pick whole rows.
        KzGrid1->setCellSelect(KzButton1->isVisible());
        KzGrid1->setColumnReadOnly(QStringLiteral("Column_IntegralStart"), !KzButton1->isVisible());
        KzGrid1->setColumnReadOnly(QStringLiteral("Column_IntegralEnd"), !KzButton1->isVisible());
        // A layout constrained to a fixed size would force its own size hint on the dialog; the
        // default constraint lets the size set below hold.
        if (layout())
            layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        setFixedSize(kRangesWidth, kRangesHeight);
    } else {
        KzGrid1->setCellSelect(false);
        if (layout())
            layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        setFixedSize(kSmallWidth, kSmallHeight);
    }
}

// The current row must already be in insert or edit state. The result of exec() is not needed,
// because the edit dialog itself saves or cancels the row.
void TLookupForm::ShowEditForm()
{
    TLookupEditForm *form = CreateForm<TLookupEditForm>(this);
    form->setLookupFieldName(FLookupFieldName);
    form->exec();
    form->deleteLater();
}

// The row gets its ID here, before any save, because the duplicate check uses it to exclude the
// row and UpdateData uses it as the key. A null `entry` leaves the Entry field untouched, whereas
// an empty but non-null one is written.
void TLookupForm::AppendAndEdit(const QString &entry)
{
    KzDataSet &list = LookupDataSet();
    list.Append();
    list.FieldByName(QStringLiteral("Lookup_ID")).setAsString(NewGUIDText());
    list.FieldByName(QStringLiteral("FieldName")).setAsString(FLookupFieldName);
    if (!entry.isNull())
        list.FieldByName(QStringLiteral("Entry")).setAsString(entry);
    ShowEditForm();
}

void TLookupForm::NewClick()
{
    AppendAndEdit(QString());
}

void TLookupForm::EditClick()
{
    KzDataSet &list = LookupDataSet();
    if (!list.Active() || list.IsEmpty())
        return;
    list.Edit();
    ShowEditForm();
}

// Looks in the list `fieldName` for rows tied to `lookupId` through their entry. It uses the same
// stored query as the edit dialog's duplicate check, with other criteria.
bool TLookupForm::HasChildren(const QString &fieldName, const QString &lookupId) const
{
    KzDataSet found;
    found.setData(DM_DataAccessForm->GetData(QStringLiteral("Lookup_CustomFieldIsExist"),
                                             {QStringLiteral("fieldname"), QStringLiteral("%entry%")},
                                             {fieldName, lookupId}));
    return !found.IsEmpty();
}

void TLookupForm::DeleteClick()
{
    KzDataSet &list = LookupDataSet();
    if (!list.Active() || list.IsEmpty())
        return;
    // Any answer other than Yes keeps the row.
    if (QueryMessage(kzUiText(QStringLiteral("LookupForm_DeleteQuestion"))) != KzClientMessages::Yes)
        return;
    // Both values are read while the row is still current; after Delete() they would come from
    // another row.
    const QString fieldName = list.FieldByName(QStringLiteral("FieldName")).AsString();
    const QString lookupId = list.FieldByName(QStringLiteral("Lookup_ID")).AsString();
    QString childList;
    // Countries are checked for provinces and provinces for cities, so a country with one province
    // left is kept. Rows of other lists, cities included, have no child list and are deleted
    // without this check.
    if (fieldName == QLatin1String("Cust_Country"))
        childList = QStringLiteral("Cust_Province_1");
    else if (fieldName == QLatin1String("Cust_Province_1"))
        childList = QStringLiteral("Cust_City_1");
    if (!childList.isEmpty() && HasChildren(childList, lookupId)) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("LookupForm_CannotDelete")));
        return;
    }
    list.Delete();
    SaveList();
}

// Only loads the list again: nothing is saved first, and the field's value is not searched for as
// in FormShow.
void TLookupForm::RefreshClick()
{
    DM_ClientForm->GetLookupdata(FLookupFieldName);
}

void TLookupForm::ApplyClick()
{
    KzDataSet &list = LookupDataSet();
    if (!list.Active())
        return;
    // The ranges on screen count, saved or not; a later row decides where
    // ranges overlap.
    list.CheckBrowseMode();
    // The walk below moves the current row, so its number is kept to return to; 0 or less means
    // there is no row to go back to.
    const int keep = list.RecNo();
    list.DisableControls();
    {
        // The guard also runs when ExecSQL throws. It moves back before enabling the controls, so
        // the grid does not show the walk and is never left switched off.
        const KzRestoreOnExit onExit([&] {
            if (keep > 0)
                list.setRecNo(keep);
            list.EnableControls();
        });
        // Rows go in list order, one statement each. With 0 to 500 in one row and 400 to 900 in a
        // later one, a customer with 450 points ends up with the later rating.
        for (list.First(); !list.Eof(); list.Next()) {
            qint64 start = 0;
            qint64 end = 0;
            // A row counts only if both ends are whole numbers; one with 100 and a blank end is
            // skipped, not taken as ending at 0.
            if (!readInteger(list.FieldByName(QStringLiteral("Entry")).Value(), &start)
                || !readInteger(list.FieldByName(QStringLiteral("U_Entry")).Value(), &end))
                continue;
            // The rating's name is text and passes through QuotedLiteral; the two ends are already
            // integers.
            DM_DataAccessForm->ExecSQL(
                QStringLiteral("LookupForm_UpdateIntegral"), {}, {}, QStringLiteral("&cust_rate,&start,&end"),
                {TDM_ClientForm::QuotedLiteral(list.FieldByName(QStringLiteral("FieldValue")).AsString()), start, end},
                QString());
        }
    }
    // Reached only when no statement threw; skipped rows are not reported.
    KzClientMessages::showInformation(kzUiText(QStringLiteral("LookupForm_ApplySuccess")));
}

// With no row to pick, the dialog stays open. Otherwise the value goes into the caller's field,
// and without a field the dialog just accepts, leaving the chosen row current in the shared list.
void TLookupForm::DoAction()
{
    TSetForm::DoAction();
    KzDataSet &list = LookupDataSet();
    if (!list.Active() || list.IsEmpty())
        return;
    if (FLookupField) {
        KzDataSet *target = FLookupField->DataSet();
        // A field can be written only while its dataset is being edited; an insert or edit already
        // under way is continued. The target is not posted here, so saving it stays with the
        // caller.
        if (target->State() != KzDataSetState::Insert && target->State() != KzDataSetState::Edit)
            target->Edit();
        FLookupField->setAsString(list.FieldByName(QStringLiteral("FieldValue")).AsString());
    }
    accept();
}

void TLookupForm::SelectClick()
{
    DoAction();
}

void TLookupForm::CancelAction()
{
    TSetForm::CancelAction();
}

// Cancelling only means that no value is written to the field; rows already added, changed or
// deleted in the list have been saved and stay so.
void TLookupForm::CancelClick()
{
    CancelAction();
    reject();
}

// Sends the list's pending changes, with lookup_id as the key that identifies each row.
void TLookupForm::SaveList()
{
    DM_DataAccessForm->UpdateData(QStringLiteral("lookup"), QStringLiteral("lookup_id"), {&LookupDataSet()}, QString());
}

// This is where ranges typed into the grid get saved, since ApplyClick uses them without storing
// them. It runs however the dialog was left, Cancel included.
void TLookupForm::FormClose(QObject *Sender, TCloseAction &Action)
{
    TSetForm::FormClose(Sender, Action);
    // A failed save shows the data layer's error; the rows stay in the list
    // unmerged, and the dialog still closes so the user is never held in it.
    kzRunCommand([this] { SaveList(); });
}
