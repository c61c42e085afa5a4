/*
 * Supplies UI texts by key from the lookup given at construction and writes them into objects as
 * captions. An instance with a lookup also registers itself as the source behind kzUiText, and its
 * destructor withdraws that. The caption writer is shared by all instances and is tried before the
 * generic property rule.
 */
#include "client/core/DM_CustomField.h"

#include <QMetaProperty>

#include "client/core/KzUiText.h"
#include "common/types/KzError.h"

TDM_CustomFieldForm *DM_CustomFieldForm = nullptr;

namespace {

// A function-local static is built on first use, so a writer can be installed before any instance
// exists.
TDM_CustomFieldForm::CaptionWriter &captionWriter()
{
    static TDM_CustomFieldForm::CaptionWriter writer;
    return writer;
}

} // namespace

TDM_CustomFieldForm::TDM_CustomFieldForm(Lookup lookup, QObject *owner)
    : TDM_RootForm(owner), m_lookup(std::move(lookup))
{
    ApplicationName = productCaption();
    DM_CustomFieldForm = this;
    // The lambda captures this, so the source must not outlive the instance.
    if (m_lookup)
        kzSetUiTextSource([this](const QString &key) { return GetCustomValue(key); });
}

TDM_CustomFieldForm::~TDM_CustomFieldForm()
{
    // An older instance destroyed after a newer one registered must not detach its successor.
    if (DM_CustomFieldForm == this) {
        DM_CustomFieldForm = nullptr;
        kzSetUiTextSource({});
    }
}

QString TDM_CustomFieldForm::productCaption()
{
    return QStringLiteral("澄岚启明客户关系管理系统");
}

void TDM_CustomFieldForm::setCaptionWriter(CaptionWriter writer)
{
    captionWriter() = std::move(writer);
}

QString TDM_CustomFieldForm::GetCustomValue(const QString &CustomFieldName) const
{
    if (!m_lookup)
        throw KzError(kzDefaultUiText(QStringLiteral("DM_RootForm_NoDataAccess")));
    return m_lookup(CustomFieldName);
}

void TDM_CustomFieldForm::SetCustomValue(QObject *ACustom, const QString &CustomFieldName) const
{
    if (!ACustom)
        return;
    const QString text = GetCustomValue(CustomFieldName);
    if (const CaptionWriter &writer = captionWriter(); writer && writer(ACustom, text))
        return;
    // Labels, buttons, actions and items show their caption as their text,
    // group boxes as their title.
    const QMetaObject *meta = ACustom->metaObject();
    // Order matters: a QLabel has both text and windowTitle, and text must win.
    for (const char *name : {"text", "title", "windowTitle"}) {
        const int index = meta->indexOfProperty(name);
        if (index >= 0 && meta->property(index).isWritable()) {
            meta->property(index).write(ACustom, text);
            return;
        }
    }
    // Without a declared Caption property, Qt stores this as a dynamic one.
    ACustom->setProperty("Caption", text);
}
