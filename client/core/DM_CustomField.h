#pragma once

#include <QString>

#include <functional>

#include "client/core/DM_Root.h"

class QObject;

// Serves the UI texts (captions, hints, messages, formats) by key. The texts
// come from the lookup its creator gives it (the data-access module's cache);
// while it lives it is the source of kzUiText. One instance for the whole run.
class TDM_CustomFieldForm : public TDM_RootForm
{
    Q_OBJECT
public:
    // The text of a key; raises KzError on a key that stays missing.
    using Lookup = std::function<QString(const QString &CustomFieldName)>;
    // Puts a caption into an object the generic rule would get wrong (a
    // window's caption is its title); false leaves it to the generic rule.
    using CaptionWriter = std::function<bool(QObject *object, const QString &text)>;

    explicit TDM_CustomFieldForm(Lookup lookup, QObject *owner = nullptr);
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

    // Installed by the widget side at start.
    static void setCaptionWriter(CaptionWriter writer);
    // The product's caption, the title of every message box (before the UI
    // texts exist, too).
    static QString productCaption();

private:
    Lookup m_lookup;
};

// The one instance, while it exists.
extern TDM_CustomFieldForm *DM_CustomFieldForm;
