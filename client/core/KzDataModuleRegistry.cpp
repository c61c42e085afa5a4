/*
 * Finds, makes and frees the login's data modules under lower-cased names, through guarded
 * pointers that turn null when a module is deleted elsewhere.
 */
#include "client/core/KzDataModuleRegistry.h"

#include "client/core/DM_Root.h"

KzDataModuleRegistry::~KzDataModuleRegistry()
{
    clear();
}

TDM_RootForm *KzDataModuleRegistry::find(const QString &name) const
{
    return m_modules.value(name.toLower()).data();
}

TDM_RootForm *KzDataModuleRegistry::get(const QString &name, const std::function<TDM_RootForm *()> &create)
{
    if (TDM_RootForm *module = find(name))
        return module;
    TDM_RootForm *module = create();
    // Registered after create() returns, so find() does not see a module under construction. The
    // insert also replaces an entry whose module was freed.
    m_modules.insert(name.toLower(), module);
    return module;
}

void KzDataModuleRegistry::clear()
{
    // Taken out first: a module's destructor may look into the registry.
    const QMap<QString, QPointer<TDM_RootForm>> modules = std::exchange(m_modules, {});
    for (const QPointer<TDM_RootForm> &module : modules)
        delete module.data();
}

int KzDataModuleRegistry::count() const
{
    int live = 0;
    // Entries of freed modules stay in the map, so its size may exceed this count.
    for (const QPointer<TDM_RootForm> &module : m_modules)
        live += module ? 1 : 0;
    return live;
}
