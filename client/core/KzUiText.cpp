#include "client/core/KzUiText.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include "common/schema/KzSchema.h"

namespace {

// Read and written on the main thread only: the source is installed and
// removed by the UI-text module, which lives there.
KzUiTextSource &installedSource()
{
    static KzUiTextSource source;
    return source;
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

void kzSetUiTextSource(KzUiTextSource source)
{
    installedSource() = std::move(source);
}

bool kzHasUiTextSource()
{
    return bool(installedSource());
}

QString kzDefaultUiText(const QString &key)
{
    static const QHash<QString, QString> defaults = [] {
        QHash<QString, QString> map;
        for (const KzUiText &t : kzDefaultUiTexts())
            map.insert(t.key.toLower(), t.text);
        return map;
    }();
    return defaults.value(key.toLower());
}

QString kzUiText(const QString &key)
{
    // The source may query the database, which belongs to the main thread:
    // long work on a worker thread gets the built-in default.
    if (onMainThread()) {
        if (const KzUiTextSource &source = installedSource())
            return source(key);
    }
    return kzDefaultUiText(key);
}

QString kzFormatS(QString pattern, const QStringList &args)
{
    qsizetype from = 0;
    for (const QString &arg : args) {
        const qsizetype at = pattern.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        pattern.replace(at, 2, arg);
        from = at + arg.size();
    }
    return pattern;
}
