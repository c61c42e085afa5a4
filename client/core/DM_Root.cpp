/*
 * Keeps one system-log writer for the whole process: setSystemLogWriter replaces it, and
 * SetSystemLog on any module calls it, or raises KzError while none is installed.
 */
#include "client/core/DM_Root.h"

#include "common/types/KzError.h"

namespace {

// The function-local static is built at the first call, so the writer exists whichever module asks
// for it first.
TDM_RootForm::SystemLogWriter &systemLogWriter()
{
    static TDM_RootForm::SystemLogWriter writer;
    return writer;
}

} // namespace

TDM_RootForm::TDM_RootForm(QObject *owner) : QObject(owner)
{
}

TDM_RootForm::~TDM_RootForm() = default;

void TDM_RootForm::setSystemLogWriter(SystemLogWriter writer)
{
    systemLogWriter() = std::move(writer);
}

void TDM_RootForm::SetSystemLog(const QString &Logname)
{
    const SystemLogWriter &writer = systemLogWriter();
    if (!writer)
        throw KzError(kzUiText(QStringLiteral("DM_RootForm_NoDataAccess")));
    writer(Logname);
}

void TDM_RootForm::InitData()
{
}

KzDataSet *TDM_RootForm::FindDataSet(const QString &)
{
    return nullptr;
}

KzClientMessages::Answer TDM_RootForm::QueryMessage(const QString &Msg) const
{
    return KzClientMessages::ask(Msg, kzUiText(QStringLiteral("RootForm_QueryMessageCaption")));
}
