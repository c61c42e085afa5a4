#pragma once

#include <QString>

#include "client/core/DM_Root.h"

class QObject;

// Serves the UI texts (captions, hints, messages, formats) by key from the
// data-access module's cache. One instance for the whole run.
class TDM_CustomFieldForm : public TDM_RootForm
{
    Q_OBJECT
public:
    explicit TDM_CustomFieldForm(QObject *owner = nullptr);
    ~TDM_CustomFieldForm() override;

    // The product's name, shown in titles and the welcome line.
    QString ApplicationName;

    // The text of a key (case ignored); a key missing even after a refetch
    // raises KzError with the miss message.
    QString GetCustomValue(const QString &CustomFieldName) const;
    // Puts the text of the key into the component's caption: the window title
    // of a window, the text of a label, button, action or item. Nothing at all
    // (no lookup either) without a component.
    void SetCustomValue(QObject *ACustom, const QString &CustomFieldName) const;
};

// The one instance, while it exists.
extern TDM_CustomFieldForm *DM_CustomFieldForm;
