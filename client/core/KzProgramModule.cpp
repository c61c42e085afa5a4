/*
 * Finds a function in one of the program's own libraries by trying each module folder in turn.
 */
#include "client/core/KzProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

QStringList kzProgramModuleFolders()
{
    const QString program = QCoreApplication::applicationDirPath();
    return {program, QDir(program).filePath(QStringLiteral("../lib/kzcrm"))};
}

void *kzResolveProgramModule(const QString &fileName, const char *symbol, QString *why)
{
    // Going out of scope does not unload the library, so the returned pointer stays usable.
    QLibrary library;
    for (const QString &folder : kzProgramModuleFolders()) {
        library.setFileName(QDir(folder).filePath(fileName));
        if (!library.load())
            continue;
        if (auto function = library.resolve(symbol))
            return reinterpret_cast<void *>(function);
        // A library that loads but lacks the symbol ends the search, and errorString then tells of
        // that file.
        break;
    }
    if (why)
        *why = library.errorString();
    return nullptr;
}
