/*
 * Keeps one maker per TGroupType in a function-local array built on first use, so setMaker works
 * even during static initialisation; other values throw std::out_of_range.
 */
#include "client/faces/KzGroupTreeHost.h"

#include <array>

namespace {

std::array<KzGroupTreeHosts::MakeFn, 3> &makers()
{
    static std::array<KzGroupTreeHosts::MakeFn, 3> fns;
    return fns;
}

} // namespace

void KzGroupTreeHosts::setMaker(TGroupType type, MakeFn fn)
{
    makers().at(std::size_t(type)) = std::move(fn);
}

std::unique_ptr<IKzGroupTreeHost> KzGroupTreeHosts::make(TGroupType type)
{
    const MakeFn &fn = makers().at(std::size_t(type));
    return fn ? fn() : nullptr;
}
