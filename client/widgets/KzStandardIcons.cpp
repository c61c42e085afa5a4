#include "client/widgets/KzStandardIcons.h"

#include <QApplication>
#include <QHash>
#include <QObject>

namespace {

// Lives as a child of its style, so that its icons go with the style and a
// later style never finds them.
class KzStandardIconCache : public QObject
{
public:
    explicit KzStandardIconCache(QStyle *style) : QObject(style) {}
    QHash<int, QIcon> icons;
};

} // namespace

QIcon kzStandardIcon(QStyle::StandardPixmap which, const QStyle *style)
{
    if (!style)
        style = QApplication::style();
    auto *cache = style->findChild<KzStandardIconCache *>(QString(), Qt::FindDirectChildrenOnly);
    if (!cache)
        cache = new KzStandardIconCache(const_cast<QStyle *>(style));
    auto it = cache->icons.constFind(int(which));
    if (it == cache->icons.cend())
        it = cache->icons.insert(int(which), style->standardIcon(which));
    return *it;
}
