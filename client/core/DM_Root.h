#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"

class KzDataSet;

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
    // The module's dataset of the component name ("Cust_ActiveDataSet"),
    // compared ignoring case; null when it has none of that name. Record
    // mirroring finds the partners' lists by it; each module that lists
    // mirrored records answers for those datasets, the base for none.
    virtual KzDataSet *FindDataSet(const QString &Name);
    // Yes/No question, No preselected, caption "RootForm_QueryMessageCaption".
    KzClientMessages::Answer QueryMessage(const QString &Msg) const;

    static void setSystemLogWriter(SystemLogWriter writer);
};
