/*
 * Finds the program's display name and its help page at run time. Both go through their sources in
 * order: the name comes from DM_CustomFieldForm once that exists and holds one, and the help page
 * is the first candidate path that is an existing file.
 */
#include "client/frame/KzFrameSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "client/core/DM_CustomField.h"
#include "client/core/KzUiText.h"

QString kzApplicationName()
{
    if (DM_CustomFieldForm && !DM_CustomFieldForm->ApplicationName.isEmpty())
        return DM_CustomFieldForm->ApplicationName;
    return QCoreApplication::applicationName();
}

QString kzHelpPagePath()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QStringList candidates{
        programDir.filePath(QStringLiteral("help/index.html")),
        programDir.filePath(QStringLiteral("../share/kzcrm/help/index.html")),
        // A test program in the build folder's client/<module>/ beside the program's client/help/.
        programDir.filePath(QStringLiteral("../help/index.html")),
    };
    for (const QString &path : candidates)
        if (QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    return QString();
}
