#pragma once

#include <QString>

#include <functional>

// What the client core needs of the office module: the bulletin pop-up. The
// office module installs it; without one (the tests of callers), a bulletin
// is not shown and stays unread.
namespace KzOfficeServices {

// Shows the bulletin modally; its OK marks the user's row read.
using ReadBulletinFn = std::function<void(const QString &ABulletin_ID)>;
void setReadBulletin(ReadBulletinFn fn);
// False when nobody installed the pop-up.
bool ReadBulletin(const QString &ABulletin_ID);

} // namespace KzOfficeServices
