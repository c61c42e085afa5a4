/*
 * Keeps forms in a hash by class name, and data module names in two lists, made and looked up.
 * Registering only records; the lists are compared when unknownDataModules runs, so modules may
 * register in any order.
 */
#include "client/faces/KzFormRegistry.h"

void KzFormRegistry::registerForm(const QString &className, KzFormKind kind,
                                  std::function<QWidget *(QWidget *owner)> create)
{
    m_entries.insert(className, KzFormEntry{className, kind, std::move(create)});
}

const KzFormEntry *KzFormRegistry::find(const QString &className) const
{
    const auto it = m_entries.constFind(className);
    // Points into the hash, so a later registration or clear() can leave it dangling.
    return it == m_entries.cend() ? nullptr : &*it;
}

KzFormRegistry &KzFormRegistry::dataModule(const QString &registryName)
{
    if (!m_dataModules.contains(registryName))
        m_dataModules.append(registryName);
    return *this;
}

KzFormRegistry &KzFormRegistry::looksUpDataModule(const QString &registryName, const QString &module)
{
    m_lookUps.append({registryName, module});
    return *this;
}

QStringList KzFormRegistry::unknownDataModules() const
{
    QStringList unknown;
    for (const auto &[name, module] : m_lookUps) {
        const QString item = name + QStringLiteral(" (") + module + QLatin1Char(')');
        // Two modules missing the same name give two items; one module asking twice gives one.
        if (!m_dataModules.contains(name) && !unknown.contains(item))
            unknown.append(item);
    }
    return unknown;
}

KzFormRegistry &kzFormRegistry()
{
    static KzFormRegistry registry;
    return registry;
}

QString kzComponentName(const QString &className)
{
    // Expects a class name: an already shortened "TaskForm" would become "askForm".
    return className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
}
