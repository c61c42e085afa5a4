/*
 * Both packet kinds look up a field's position by name through one shared linear search.
 */
#include "common/packet/DataPacket.h"

namespace {
int indexOfField(const QList<KzFieldDef> &fields, const QString &name)
{
    // When names differ only in case, the first one wins.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

int KzDataPacket::fieldIndex(const QString &name) const
{
    return indexOfField(fields, name);
}
int KzDeltaPacket::fieldIndex(const QString &name) const
{
    return indexOfField(fields, name);
}
