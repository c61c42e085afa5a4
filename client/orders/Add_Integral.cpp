/*
 * Edits one points level in place: the two boxes are bound to the current row of a data set that
 * the caller owns, so there is no copy of the values to carry back. OK checks the value, posts the
 * row, moves the default mark if the level is ticked and merges the change log. Closing then runs
 * CancelAction, which drops whatever is still in that log, so the merge has to come before
 * accept(). setLevels must be called before the dialog is of use; without an open data set OK
 * merely closes it.
 */
#include "client/orders/Add_Integral.h"

#include <QDoubleValidator>
#include <QLabel>
#include <QPushButton>

#include <limits>

#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

TAdd_IntegralForm::TAdd_IntegralForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("Add_IntegralForm"));
    KzDBCheckBox1 = new TKzDBCheckBox(this);
    KzDBCheckBox1->setObjectName(QStringLiteral("KzDBCheckBox1"));
    Label_IntegralValue = new QLabel(this);
    Label_IntegralValue->setObjectName(QStringLiteral("Label_IntegralValue"));
    KzDBCurrencyEdit1 = new TKzDBCurrencyEdit(this);
    KzDBCurrencyEdit1->setObjectName(QStringLiteral("KzDBCurrencyEdit1"));
    // Typing a minus sign is refused: the value is never below 0.
    auto *atLeastZero = new QDoubleValidator(0.0, std::numeric_limits<double>::max(), 4, KzDBCurrencyEdit1);
    // Standard notation refuses exponents such as 1e5, which the validator would accept by
    // default.
    atLeastZero->setNotation(QDoubleValidator::StandardNotation);
    // The C locale fixes the point as decimal separator, so 12.5 is valid whatever the system's
    // regional settings are.
    atLeastZero->setLocale(QLocale::c());
    KzDBCurrencyEdit1->setValidator(atLeastZero);
    KzDBCurrencyEdit1->setMinimumWidth(140);
    Label_IntegralValue->setBuddy(KzDBCurrencyEdit1);

    // Both buttons must exist before the layout, the connections and InitUI use them.
    kzMakeOkCancel(this, KzButton1, KzButton2);

    using namespace KzLayouting;
    Column{
        Grid{Field(Label_IntegralValue, KzDBCurrencyEdit1), br, Stretch{}, KzDBCheckBox1},
        Row{Stretch{}, KzButton1, KzButton2},
    }
        .attachTo(this);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    kzConnectCommand(KzButton2, &QPushButton::clicked, this, [this] { KzButton2Click(); });
    // textEdited fires only for the user's typing, so the red mark stays after a refusal until the
    // value is really being changed.
    connect(KzDBCurrencyEdit1, &QLineEdit::textEdited, this, [this] { markValueInvalid(false); });

    InitUI();
}

void TAdd_IntegralForm::setLevels(KzDataSource *levels)
{
    m_levels = levels;
    KzDBCurrencyEdit1->setDataBinding(levels, QStringLiteral("IntegralValue"));
    KzDBCheckBox1->setDataBinding(levels, QStringLiteral("IsDefault"));
}

void TAdd_IntegralForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SystemOptionsForm_Add_IntegralForm_Caption")));
    KzDBCheckBox1->setText(kzUiText(QStringLiteral("SystemOptionsForm_SetIntegralForm_IsDefault")));
    Label_IntegralValue->setText(kzUiText(QStringLiteral("SystemOptionsForm_SetIntegralForm_IntegralValue")));
    KzButton1->setText(kzUiText(QStringLiteral("SystemOptionsForm_Add_IntegralForm_OK")));
    KzButton2->setText(kzUiText(QStringLiteral("SystemOptionsForm_Add_IntegralForm_Cancel")));
}

// Reads the field of the row, not the text of the box, so a negative value that was already in the
// row is caught too. A missing data set or field and a null value pass: null and 0 are accepted,
// -5 is marked and refused.
bool TAdd_IntegralForm::valueAccepted()
{
    KzDataSet *levels = m_levels ? m_levels->DataSet() : nullptr;
    const KzField *value = levels ? levels->FindField(QStringLiteral("IntegralValue")) : nullptr;
    if (!value || value->IsNull() || value->AsFloat() >= 0)
        return true;
    markValueInvalid(true);
    KzDBCurrencyEdit1->setFocus();
    return false;
}

void TAdd_IntegralForm::markValueInvalid(bool invalid)
{
    KzDBCurrencyEdit1->setProperty("invalid", invalid);
    KzDBCurrencyEdit1->setStyleSheet(invalid ? QStringLiteral("background-color: #ffd6d6;") : QString());
}

// Expects an open data set with no edit pending; KzButton1Click sees to both. The walk clears the
// mark on every level, the ticked one included, and the mark is then set again on that one. With A
// as the old default and B just ticked, both are cleared and B alone is marked at the end.
void TAdd_IntegralForm::makeOnlyDefault()
{
    KzDataSet &levels = *m_levels->DataSet();
    // The key is kept because the walk ends behind the last row; Locate needs it to return to the
    // edited level.
    const QString id = levels.FieldByName(QStringLiteral("ID")).AsString();
    for (levels.First(); !levels.Eof(); levels.Next()) {
        if (levels.FieldByName(QStringLiteral("IsDefault")).AsBoolean()) {
            levels.Edit();
            levels.FieldByName(QStringLiteral("IsDefault")).setValue(false);
            levels.Post();
        }
    }
    levels.Locate(QStringLiteral("ID"), id);
    levels.Edit();
    levels.FieldByName(QStringLiteral("IsDefault")).setValue(true);
    levels.Post();
}

void TAdd_IntegralForm::KzButton1Click()
{
    KzDataSet *levels = m_levels ? m_levels->DataSet() : nullptr;
    if (!levels || !levels->Active()) {
        accept();
        return;
    }
    if (!valueAccepted())
        return;
    // Keeps the bound controls from following the cursor through all the rows during the walk. The
    // guard switches them on again even if a post throws.
    levels->DisableControls();
    {
        const KzRestoreOnExit onExit([&] { levels->EnableControls(); });
        // Ends the pending edit of the row first, since makeOnlyDefault moves the cursor and edits
        // other rows.
        levels->CheckBrowseMode();
        if (KzDBCheckBox1->isChecked())
            makeOnlyDefault();
        // Makes the changes the new base state, so that the CancelUpdates of the closing dialog
        // finds nothing to undo.
        levels->MergeChangeLog();
    }
    accept();
}

void TAdd_IntegralForm::KzButton2Click()
{
    reject();
}

void TAdd_IntegralForm::CancelAction()
{
    TSetForm::CancelAction();
    // Runs on every close: after OK the change log is merged and nothing is
    // left to drop.
    if (m_levels && m_levels->DataSet() && m_levels->DataSet()->Active())
        m_levels->DataSet()->CancelUpdates();
}
