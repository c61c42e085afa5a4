/*
 * Keeps a single bulletin pop-up for the whole program in a function-local static; a later install
 * replaces it, and an empty function removes it.
 */
#include "client/faces/KzOfficeServices.h"

namespace {

KzOfficeServices::ReadBulletinFn &readBulletinFn()
{
    static KzOfficeServices::ReadBulletinFn fn;
    return fn;
}

} // namespace

void KzOfficeServices::setReadBulletin(ReadBulletinFn fn)
{
    readBulletinFn() = std::move(fn);
}

bool KzOfficeServices::ReadBulletin(const QString &ABulletin_ID)
{
    const ReadBulletinFn &fn = readBulletinFn();
    if (!fn)
        return false;
    fn(ABulletin_ID);
    return true;
}
