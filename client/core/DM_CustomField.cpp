#include "client/core/DM_CustomField.h"

#include <QMetaProperty>
#include <QWidget>

#include "client/core/DM_DataAccess.h"
#include "common/types/KzError.h"

TDM_CustomFieldForm *DM_CustomFieldForm = nullptr;

TDM_CustomFieldForm::TDM_CustomFieldForm(QObject *owner) : TDM_RootForm(owner)
{
    ApplicationName = QStringLiteral("澄岚启明客户关系管理系统");
    DM_CustomFieldForm = this;
}

TDM_CustomFieldForm::~TDM_CustomFieldForm()
{
    if (DM_CustomFieldForm == this)
        DM_CustomFieldForm = nullptr;
}

QString TDM_CustomFieldForm::GetCustomValue(const QString &CustomFieldName) const
{
    if (!DM_DataAccessForm)
        throw KzError(kzUiText(QStringLiteral("DM_RootForm_NoDataAccess")));
    return DM_DataAccessForm->GetCustomFieldValue(CustomFieldName);
}

void TDM_CustomFieldForm::SetCustomValue(QObject *ACustom, const QString &CustomFieldName) const
{
    if (!ACustom)
        return;
    const QString text = GetCustomValue(CustomFieldName);
    // Windows show their caption as the title; labels, buttons, actions and
    // items as their text.
    if (auto *widget = qobject_cast<QWidget *>(ACustom); widget && widget->isWindow()) {
        widget->setWindowTitle(text);
        return;
    }
    const QMetaObject *meta = ACustom->metaObject();
    for (const char *name : {"text", "title", "windowTitle"}) {
        const int index = meta->indexOfProperty(name);
        if (index >= 0 && meta->property(index).isWritable()) {
            meta->property(index).write(ACustom, text);
            return;
        }
    }
    ACustom->setProperty("Caption", text);
}
