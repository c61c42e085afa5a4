#include "client/faces/KzFormRegistry.h"

void KzFormRegistry::registerForm(const QString &className, KzFormKind kind,
                                  std::function<QWidget *(QWidget *owner)> create)
{
    m_entries.insert(className, KzFormEntry{className, kind, std::move(create)});
}

const KzFormEntry *KzFormRegistry::find(const QString &className) const
{
    const auto it = m_entries.constFind(className);
    return it == m_entries.cend() ? nullptr : &*it;
}

KzFormRegistry &kzFormRegistry()
{
    static KzFormRegistry registry;
    return registry;
}

QString kzComponentName(const QString &className)
{
    return className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
}
