// Feeds arbitrary text to the HTML bound the mail preview, the knowledge
// viewer and every other view of outside HTML use, then lets Qt lay out what
// it returns. The bound must return a page Qt reads with the structure it
// counted (every element closed, nesting within the bounds) or the page's
// text, never crash; and what it returns must lay out in bounded time, which
// libFuzzer's -timeout watches (seeds: the mail of 25 nested tables, the UI
// text of 30, huge paddings, a long word).
#include "client/widgets/KzHtmlBound.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *why)
{
    std::fprintf(stderr, "html bound: %s\n", why);
    std::abort();
}

// The bound writes every element closed: the nesting of its output is
// counted from its tags alone.
void checkNesting(const QString &html, const KzHtmlBounds &bounds)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-z][a-z0-9:._-]*)[^>]*>"));
    static const QStringList voids{QStringLiteral("area"),   QStringLiteral("base"),    QStringLiteral("basefont"),
                                   QStringLiteral("br"),     QStringLiteral("col"),     QStringLiteral("embed"),
                                   QStringLiteral("frame"),  QStringLiteral("hr"),      QStringLiteral("img"),
                                   QStringLiteral("input"),  QStringLiteral("isindex"), QStringLiteral("keygen"),
                                   QStringLiteral("link"),   QStringLiteral("meta"),    QStringLiteral("param"),
                                   QStringLiteral("source"), QStringLiteral("track"),   QStringLiteral("wbr")};
    int depth = 0;
    int tables = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (voids.contains(m.captured(2)))
            continue;
        const int step = m.captured(1).isEmpty() ? 1 : -1;
        depth += step;
        if (m.captured(2) == QLatin1String("table"))
            tables += step;
        if (depth < 0 || tables < 0)
            fail("an end tag without its start");
        if (depth > bounds.maxDepth || tables > bounds.maxTableDepth)
            fail("nesting over the bound");
    }
    if (depth != 0)
        fail("an element left open");
}

} // namespace

// Fontconfig keeps its caches to the end of the process; they are not ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const KzHtmlBounds bounds;
    const KzBoundedHtml bounded = kzBoundHtml(page, bounds);
    if (bounded.asText) {
        if (!bounded.html.isEmpty() || bounded.text.size() > bounds.maxTextCharacters)
            fail("a text answer out of its bound");
        return 0;
    }
    checkNesting(bounded.html, bounds);
    // A second pass changes nothing: what Qt reads is what was counted.
    const KzBoundedHtml again = kzBoundHtml(bounded.html, bounds);
    if (!again.asText && again.html != bounded.html)
        fail("bounding the bounded page changed it");
    QTextDocument document;
    document.setHtml(bounded.html);
    document.setTextWidth(800);
    (void)document.size();
    (void)kzHtmlText(page, bounds);
    return 0;
}
