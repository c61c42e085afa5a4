/*
 * Loads the SelfInfo row into a local data set, binds one edit to each name in Fields() and stores
 * the result. The constructor walks that list to build labels, edits and bindings, so its order
 * decides the layout as well. OK runs DoAction and closes the dialog only when no exception came
 * out of it. The save does not send the bound data set itself: it takes the trimmed values, locks,
 * reads the table again into a second data set, writes that one and finally loads it back into the
 * form.
 */
#include "client/admin/SelfInfo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormUtils.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

const QLatin1String kSelfInfoLogName("InsertLog_Self");

} // namespace

// Each name serves as field name, object name of the edit and caption key, and its position links
// label and edit. Moving a name therefore moves its place in the grid; the first three positions
// get the full width.
const QStringList &TSelfInfoForm::Fields()
{
    static const QStringList fields{"SelfInfo_Name",  "SelfInfo_Address",     "SelfInfo_HomePage",
                                    "SelfInfo_Agent", "SelfInfo_Corporation", "SelfInfo_Back_Open",
                                    "SelfInfo_Back",  "SelfInfo_TaxNo",       "SelfInfo_Phone",
                                    "SelfInfo_Fax",   "SelfInfo_PostCode",    "SelfInfo_Email"};
    return fields;
}

TSelfInfoForm::TSelfInfoForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("SelfInfoForm"));
    resize(600, 300);
    DataSource1 = new KzDataSource(&ClientDataSet1, this);
    auto *grid = new QGridLayout;
    // name, address and home page take the full width, the others pairs
    int row = 0, column = 0;
    for (int i = 0; i < Fields().size(); ++i) {
        auto *label = new TKzLabel(this);
        label->setObjectName(QStringLiteral("lb_") + Fields().at(i));
        auto *edit = new TKzDBEdit(this);
        edit->setObjectName(Fields().at(i));
        edit->setMinimumWidth(150);
        m_labels << label;
        Edits << edit;
        if (i < 3) {
            grid->addWidget(label, row, 0);
            grid->addWidget(edit, row, 1, 1, 3);
            ++row;
            continue;
        }
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
        // The column swings between 0 and 2, and the row advances after the second pair. Field 3
        // goes to row 3 on the left, field 4 to row 3 on the right, field 5 opens row 4, and the
        // last one, field 11, stands alone in row 7.
        column = column == 0 ? 2 : 0;
        if (column == 0)
            ++row;
    }
    kzMakeOkCancel(this, KzButton1, KzButton2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(KzButton1);
    buttons->addWidget(KzButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);
    InitUI();

    // the first row; on an empty table a new one, open for editing
    ClientDataSet1.setData(DM_DataAccessForm->GetData(QStringLiteral("SelfInfoForm_GetSelfInfo"), {}, {}));
    ClientDataSet1.First();
    if (ClientDataSet1.RecordCount() == 0) {
        ClientDataSet1.Append();
        // The key is made here and not at the save, so DoAction can look for the row under the
        // same key each time it runs.
        ClientDataSet1.FieldByName(QStringLiteral("SelfInfo_ID")).setValue(NewGUIDText());
    }
    for (int i = 0; i < Edits.size(); ++i)
        Edits.at(i)->setDataBinding(DataSource1, Fields().at(i));
}

void TSelfInfoForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SelfInfo_Caption")));
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels.at(i)->setText(kzUiText(Fields().at(i)));
    KzButton1->setText(kzUiText(QStringLiteral("SelfInfo_OK")));
    KzButton2->setText(kzUiText(QStringLiteral("SelfInfo_Cancel")));
}

void TSelfInfoForm::FormCreate(QObject *Sender)
{
    TSetForm::FormCreate(Sender);
    // The opening is logged after the base class has set up; FormDestroy mirrors this and logs the
    // closing before the base class tears down.
    SetSystemLogByOpen(kSelfInfoLogName);
}

void TSelfInfoForm::FormDestroy(QObject *Sender)
{
    SetSystemLogByClose(kSelfInfoLogName);
    TSetForm::FormDestroy(Sender);
}

void TSelfInfoForm::DoAction()
{
    TSetForm::DoAction();
    // Checked before the post, so a refusal leaves the row as it was being edited.
    if (!DM_ClientForm->HasRight(QStringLiteral("rcSelf"), rtSystem, roReadOnly))
        throw KzError(kzUiText(QStringLiteral("MainForm_NotRight")));
    KzDataSet &ds = ClientDataSet1;
    if (ds.State() == KzDataSetState::Insert || ds.State() == KzDataSetState::Edit)
        ds.Post(); // what was typed stays shown, also when the save fails
    const QString key = ds.FieldByName(QStringLiteral("SelfInfo_ID")).AsString();
    QVariantMap values;
    for (const QString &f : Fields()) {
        const QVariant v = ds.FieldByName(f).Value();
        // A null stays null; turning it into text would store an empty string instead. Other
        // values lose their outer blanks, so " 12345 " is saved as "12345".
        values.insert(f, kzIsNull(v) ? v : QVariant(v.toString().trimmed()));
    }
    // Under the table's lock row, read again: the row may have been stored
    // by another user's first save meanwhile, which ours then edits.
    KzUnitOfWork work(*DM_DataAccessForm);
    DM_DataAccessForm->ExecSQL(QStringLiteral("DM_Client_LockSerialSeries"), {}, {}, QStringLiteral("&Series"),
                               {kzQuotedLiteral(QStringLiteral("SelfInfo"))}, QString());
    KzDataSet saved;
    saved.setData(DM_DataAccessForm->GetData(QStringLiteral("SelfInfoForm_GetSelfInfo"), {}, {}));
    // Three cases: our key is stored, so that row is edited; only a row with another key exists,
    // so that one is edited and keeps its key; the table is empty, so a row with our key is
    // appended.
    if (saved.Locate(QStringLiteral("SelfInfo_ID"), key)) {
        saved.Edit();
    } else if (saved.RecordCount() > 0) {
        saved.First();
        saved.Edit();
    } else {
        saved.Append();
        saved.FieldByName(QStringLiteral("SelfInfo_ID")).setValue(key);
    }
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        saved.FieldByName(it.key()).setValue(it.value());
    saved.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("SelfInfo"), QStringLiteral("SelfInfo_ID"), {&saved}, QString());
    work.commit();
    // Reached only after the commit. The form takes over the stored row with its key, which may be
    // another user's, and a further save then finds it by that key.
    ds.setData(saved.data());
    ds.First();
}

void TSelfInfoForm::KzButton1Click()
{
    DoAction();
    accept();
}
