#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"

// The base of every data module of the client.
class TDM_RootForm : public QObject
{
    Q_OBJECT
public:
    // Writes one system-log entry; installed by the data-access module while
    // it lives.
    using SystemLogWriter = std::function<void(const QString &Logname)>;

    explicit TDM_RootForm(QObject *owner = nullptr);
    ~TDM_RootForm() override;

    // Writes one system-log entry named by one of the engine's "InsertLog_"
    // names, through the data-access module.
    virtual void SetSystemLog(const QString &Logname);
    // Loads the module's initial data; nothing in the base.
    virtual void InitData();
    // Yes/No question, No preselected, caption "RootForm_QueryMessageCaption".
    KzClientMessages::Answer QueryMessage(const QString &Msg) const;

    static void setSystemLogWriter(SystemLogWriter writer);
};
