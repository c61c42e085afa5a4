#pragma once

#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>

class TDM_RootForm;

// The data modules of the login, by name ignoring case. The registry owns
// them: clear() frees them all.
class KzDataModuleRegistry
{
public:
    KzDataModuleRegistry() = default;
    ~KzDataModuleRegistry();
    KzDataModuleRegistry(const KzDataModuleRegistry &) = delete;
    KzDataModuleRegistry &operator=(const KzDataModuleRegistry &) = delete;

    TDM_RootForm *find(const QString &name) const;
    // The module under the name, else the one `create` makes, registered.
    TDM_RootForm *get(const QString &name, const std::function<TDM_RootForm *()> &create);
    // Frees every module and empties the registry.
    void clear();
    int count() const;

private:
    // lower-case name -> module; a module freed elsewhere drops out
    QMap<QString, QPointer<TDM_RootForm>> m_modules;
};
