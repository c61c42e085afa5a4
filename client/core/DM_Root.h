#pragma once

#include <QObject>
#include <QString>

#include "client/core/KzClientMessages.h"

// The base of every data module of the client.
class TDM_RootForm : public QObject
{
    Q_OBJECT
public:
    explicit TDM_RootForm(QObject *owner = nullptr);
    ~TDM_RootForm() override;

    // Writes one system-log entry named by one of the engine's "InsertLog_"
    // names, through the data-access module.
    virtual void SetSystemLog(const QString &Logname);
    // Loads the module's initial data; nothing in the base.
    virtual void InitData();
    // Yes/No question, No preselected, caption "RootForm_QueryMessageCaption".
    KzClientMessages::Answer QueryMessage(const QString &Msg) const;
};

// The text of a UI-text key while the UI-text module may not exist yet (at
// start-up, before the first fetch): the module's text when it exists and
// can answer (a data-access module, the main thread), otherwise the program's
// built-in default; empty when the default texts lack the key.
QString kzUiText(const QString &key);
