/*
 * Common ground for the pipeline's one-row edit dialogs, together with the list helpers their
 * combo boxes use. A derived constructor makes its editors through kindField, kindTickBox and
 * newLookupBox, which record what later calls depend on: the unsuffixed caption keys for InitUI
 * and the lookup key for LookupButtonClick. A change of kind goes through InitUI, which rewrites
 * the recorded captions. The dataset belongs to the caller; postRow commits its row, and
 * CancelAction drops the changes.
 */
#include "client/pipeline/ProjectDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include "client/core/DM_Client.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldBinding.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

const char *const kLookupKeyProperty = "kzLookupKey";

} // namespace

KzProjectDialog::KzProjectDialog(QWidget *AOwner) : KzFieldForm(AOwner)
{
}

QString KzProjectDialog::KindSuffix(TManagerType type)
{
    // mtChance leaves the switch instead of returning, so a value outside the three kinds also
    // gets the opportunity texts.
    switch (type) {
    case mtProject: return QStringLiteral("_Project");
    case mtSaleAfter: return QStringLiteral("_SaleAfter");
    case mtChance: break;
    }
    return QStringLiteral("_Chance");
}

void KzProjectDialog::setManagerType(TManagerType value)
{
    FManagerType = value;
    InitUI();
}

void KzProjectDialog::InitUI()
{
    const QString suffix = KindSuffix(FManagerType);
    // The recorded key carries no suffix, so a second change of kind replaces the first suffix
    // instead of adding to it.
    for (const KindCaption &c : std::as_const(m_kindCaptions))
        setCaptionKey(c.editor, c.baseKey + suffix);
    KzFieldForm::InitUI();
}

void KzProjectDialog::CancelAction()
{
    KzFieldForm::CancelAction();
    if (KzDataSet *ds = DataSet())
        kzDiscardChanges(*ds);
}

KzLayouting::Item KzProjectDialog::kindField(const QString &field, QWidget *editor, const QString &baseKey,
                                             int columnSpan, Qt::Alignment captionAlignment)
{
    // InitUI walks these plain pointers at every change of kind, so an editor recorded here must
    // live as long as the dialog.
    m_kindCaptions.append({editor, baseKey});
    return labelled(field, editor, baseKey + KindSuffix(FManagerType), 0, columnSpan, captionAlignment);
}

KzLayouting::Item KzProjectDialog::kindTickBox(const QString &field, QWidget *box, const QString &baseKey)
{
    m_kindCaptions.append({box, baseKey});
    return tickBox(field, box, baseKey + KindSuffix(FManagerType));
}

TKzDBButtonEdit *KzProjectDialog::newLookupBox(const QString &objectName, const QString &lookupKey)
{
    auto *box = new TKzDBButtonEdit;
    box->setObjectName(objectName);
    box->setProperty(kLookupKeyProperty, lookupKey);
    // Each box captures itself, which lets one handler serve them all. EditLookup is read at the
    // click, so it may be assigned after the boxes are made.
    kzConnectCommand(box, &TKzButtonEdit::ButtonClick, this, [this, box] { LookupButtonClick(box); });
    return box;
}

QString KzProjectDialog::LookupKeyOf(const QWidget *box)
{
    return box ? box->property(kLookupKeyProperty).toString() : QString();
}

void KzProjectDialog::LookupButtonClick(TKzDBButtonEdit *Sender)
{
    if (EditLookup)
        EditLookup(Sender, LookupKeyOf(Sender));
}

void KzProjectDialog::postRow()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    checkTextLengths();
    if (kzEditing(*ds))
        ds->Post();
}

QStringList kzPercentTexts()
{
    QStringList texts;
    for (int p = 10; p <= 90; p += 10)
        texts << QString::number(p) + QLatin1Char('%');
    return texts;
}

void kzMakePercentBox(QComboBox *box)
{
    box->setEditable(true);
    box->addItems(kzPercentTexts());
    box->setMaxVisibleItems(9);
    // lineEdit() is null until the box is editable, so setEditable must come first. The pattern
    // also takes an empty text or a number without the sign: "75" and " 5%" pass, "7.5" and "1000"
    // do not.
    box->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*\\d{0,3}%?")), box));
}

bool kzMoneyTypesInUse()
{
    const TSystemOptions *options = DM_ClientForm ? DM_ClientForm->SystemOptions() : nullptr;
    return options && options->UseMoneyType;
}

QStringList kzMoneyTypeLines()
{
    const TSystemOptions *options = DM_ClientForm ? DM_ClientForm->SystemOptions() : nullptr;
    QStringList lines;
    if (!options)
        return lines;
    // A run of line breaks counts as one separator and blank lines are dropped: "A\r\n\r\n B "
    // gives "A" and "B".
    for (const QString &line : options->MoneyTypeList.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

void kzRefillItems(QComboBox *box, const QStringList &items)
{
    const QString typed = box->currentText();
    // The box stays silent while its list is swapped, so listeners do not take the passing states
    // for a choice by the user. The text is read beforehand because clear() empties it.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(typed);
    // A bound box shows its field's value among the new items.
    if (auto *binding = box->findChild<KzFieldBinding *>(QString(), Qt::FindDirectChildrenOnly))
        binding->refresh();
}

QStringList kzUserNameList()
{
    return DM_ClientForm ? DM_ClientForm->UserNames() : QStringList();
}
