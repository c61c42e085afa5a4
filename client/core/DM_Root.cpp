#include "client/core/DM_Root.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include "client/core/DM_CustomField.h"
#include "client/core/DM_DataAccess.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

TDM_RootForm::TDM_RootForm(QObject *owner) : QObject(owner)
{
}

TDM_RootForm::~TDM_RootForm() = default;

void TDM_RootForm::SetSystemLog(const QString &Logname)
{
    if (!DM_DataAccessForm)
        throw KzError(kzUiText(QStringLiteral("DM_RootForm_NoDataAccess")));
    DM_DataAccessForm->UpdateData(Logname, QString(), {}, QString());
}

void TDM_RootForm::InitData()
{
}

KzClientMessages::Answer TDM_RootForm::QueryMessage(const QString &Msg) const
{
    return KzClientMessages::ask(Msg, kzUiText(QStringLiteral("RootForm_QueryMessageCaption")));
}

QString kzUiText(const QString &key)
{
    // The module answers from the data-access module's list, which may query
    // the database: only on the main thread, and only while it can answer.
    // Long work on a worker thread gets the built-in default.
    const QCoreApplication *app = QCoreApplication::instance();
    const bool mainThread = !app || QThread::currentThread() == app->thread();
    if (DM_CustomFieldForm && DM_DataAccessForm && mainThread)
        return DM_CustomFieldForm->GetCustomValue(key);
    static const QHash<QString, QString> defaults = [] {
        QHash<QString, QString> map;
        for (const KzUiText &t : kzDefaultUiTexts())
            map.insert(t.key.toLower(), t.text);
        return map;
    }();
    return defaults.value(key.toLower());
}
