// Build step: reads the catalogue files compiled into the programs, checks
// them as KzCatalogue::parse does (a malformed file fails the build, naming
// its file and line) and writes the packed form the programs load at start.
#include <QFile>
#include <QSaveFile>

#include <cstdio>

#include "common/sql/KzCatalogue.h"
#include "common/types/KzError.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: kz_catalogue_pack OUTPUT\n", stderr);
        return 2;
    }
    try {
        const KzCatalogue catalogue = KzCatalogue::parseBuiltInFiles();
        QSaveFile out(QFile::decodeName(argv[1]));
        if (!out.open(QIODevice::WriteOnly)
            || out.write(KzCatalogue::pack(catalogue.entries(), catalogue.version())) < 0 || !out.commit()) {
            std::fprintf(stderr, "kz_catalogue_pack: cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const KzError &e) {
        std::fprintf(stderr, "kz_catalogue_pack: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
