#include "client/widgets/KzWebAddress.h"

QUrl kzWebAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A typed path would become a file link: it never opens from here.
    if (trimmed.startsWith(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('~'))
        || trimmed.startsWith(QLatin1Char('.')) || trimmed.startsWith(QLatin1Char('\\')))
        return {};
    QUrl url = QUrl::fromUserInput(trimmed);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url;
}
