#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class KzDataSet;

// The managers whose tree shows groups and queries.
enum TGroupType { GTCustomer, GTChannel, GTProvide };

// What the groups editor needs of a manager (customers, channels,
// suppliers): the dataset holding its three tree rows, the catalogues of the
// entries each branch can show ("name=value" lines in display order), the
// FieldValue of each row, and the rebuild of its tree. Each manager module
// installs a maker for its type; the editor needs nothing else of it.
class IKzGroupTreeHost
{
public:
    virtual ~IKzGroupTreeHost() = default;

    virtual KzDataSet &GroupDataSet() = 0;
    // The FieldName of the three rows ("Customer_GroupInfo").
    virtual QString GroupFieldName() const = 0;
    virtual QStringList MyGroupList() const = 0;
    virtual QStringList MyQueryList() const = 0;
    virtual QStringList SystemQueryList() const = 0;
    virtual QString MyGroupName() const = 0;
    virtual QString MyQueryName() const = 0;
    virtual QString SystemQueryName() const = 0;
    // Builds the manager's tree again from the saved rows.
    virtual void RebuildTree() = 0;
};

namespace KzGroupTreeHosts {

using MakeFn = std::function<std::unique_ptr<IKzGroupTreeHost>()>;
// Installs (an empty function removes) the maker of a type.
void setMaker(TGroupType type, MakeFn fn);
// A new host of the type; null while no module installed a maker.
std::unique_ptr<IKzGroupTreeHost> make(TGroupType type);

} // namespace KzGroupTreeHosts
