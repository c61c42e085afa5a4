/*
 * Builds the common parts of an edit dialog in two stages. Buttons and labels are made first
 * without their texts, and setCaptions fills these in later, so makeButtons has to run before
 * buttonRow and setCaptions.
 */
#include "client/office/OfficeEditForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormUtils.h"
#include "common/dataset/KzDataSet.h"

namespace {

const char *const kCaptionKey = "captionKey";

} // namespace

void TOfficeEditForm::makeButtons()
{
    Button_OK = kzNewNamed<QPushButton>(this, "Button_OK");
    Button_Cancel = kzNewNamed<QPushButton>(this, "Button_Cancel");
    connect(Button_OK, &QPushButton::clicked, this, [this] { kzRunCommand([this] { DoAction(); }); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { reject(); });
}

QHBoxLayout *TOfficeEditForm::buttonRow() const
{
    // The row has no parent yet; the caller must add it to the dialog's layout.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Button_OK);
    row->addWidget(Button_Cancel);
    return row;
}

QLabel *TOfficeEditForm::captionLabel(const char *key)
{
    auto *label = new QLabel(this);
    // Only the key is kept, as a dynamic property; the label stays empty until setCaptions.
    label->setProperty(kCaptionKey, QString::fromLatin1(key));
    return label;
}

void TOfficeEditForm::setCaptions(const char *titleKey, const char *okKey, const char *cancelKey)
{
    setWindowTitle(kzUiText(titleKey));
    // The search covers nested children too. A label without the property yields an empty key and
    // keeps its text.
    for (QLabel *label : findChildren<QLabel *>())
        if (const QString key = label->property(kCaptionKey).toString(); !key.isEmpty())
            label->setText(kzUiText(key));
    Button_OK->setText(kzUiText(okKey));
    Button_Cancel->setText(kzUiText(cancelKey));
}

void TOfficeEditForm::acceptSaved()
{
    // Set before accept(), whose signals may already lead a listener to read Saved().
    m_saved = true;
    accept();
}

void TOfficeEditForm::discardUnsaved(KzDataSet &rows)
{
    if (rows.Active())
        rows.CancelUpdates();
}
