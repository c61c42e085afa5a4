/*
 * Reads report templates from XML and writes them back. Reading is strict: the size is checked
 * first, then a streaming reader walks the elements once and raises KzError at the first unknown
 * element, value out of range or exceeded limit, so a caller gets a complete template or none.
 * Expressions in texts are checked and pictures decoded during that walk. Writing leaves out
 * several values that the reader would fill in by itself, so the defaults on both sides must stay
 * in step. The name tables are shared by both directions.
 */
#include "client/report/KzReportTemplate.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

#include "client/core/KzUiText.h"
#include "client/report/KzReportExpression.h"
#include "common/types/KzError.h"

namespace {

// Indexed by KzBandKind, so the order must follow the enum. The names stand in stored templates:
// renaming one makes those templates unreadable.
const char *const kBandNames[] = {"Title", "PageHeader", "ColumnHeader", "MasterData", "PageFooter", "Summary"};
// Indexed by KzReportObjectKind in the same way; readObject casts the position found here back to
// the kind.
const char *const kObjectNames[] = {"Text", "Line", "Frame", "Image"};

// Paper sizes in millimetres, upright; applyPaper swaps the sides for landscape.
struct Paper
{
    const char *name;
    double width, height;
};
const Paper kPapers[] = {
    {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"B5", 176, 250}, {"Letter", 215.9, 279.4}};

// Puts the reason into the general bad template message. Being noreturn, it lets checks end in a
// refusal without a return value after it.
[[noreturn]] void refuse(const QString &reason)
{
    throw KzError(kzUiText(QStringLiteral("KzReport_BadTemplate")).arg(reason));
}

// Up to ten significant digits, with "." in any locale: 215.9 stays "215.9", and a computed
// 0.30000000000000004 is written as "0.3".
QString num(double v)
{
    return QString::number(v, 'g', 10);
}

// A reader for one pass over one document. Each read function starts with the stream on the start
// tag of its element and leaves it on the matching end tag; nextChild depends on this. Attributes
// must be fetched before stepping on, since they belong to the current start tag. Elements that
// are not known are refused, while unknown attributes go unnoticed.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_xml(bytes) {}

    KzReportTemplate read()
    {
        KzReportTemplate t;
        nextElement();
        if (m_xml.name() != QLatin1String("KzReport"))
            bad(QStringLiteral("KzReport"));
        // A missing version is refused like a wrong one.
        if (m_xml.attributes().value(QLatin1String("version")) != QLatin1String("1"))
            bad(QStringLiteral("version"));
        t.type = m_xml.attributes().value(QLatin1String("type")).toString();
        // The children may come in any order, and bands keep the order of the file. Without a Page
        // element the template keeps its default page setup.
        while (nextChild()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("Page"))
                readPage(t.page);
            else if (name == QLatin1String("Dictionary"))
                readDictionary(t);
            else if (name == QLatin1String("Band"))
                t.bands.append(readBand(t));
            else
                bad(name.toString());
        }
        // Reads on to the end of the input, so that broken or extra content after the root element
        // is still refused by token().
        while (!m_xml.atEnd())
            token();
        return t;
    }

private:
    // The next token; refuses DTDs (and with them every entity declaration)
    // and anything that is not well-formed.
    QXmlStreamReader::TokenType token()
    {
        const auto type = m_xml.readNext();
        if (type == QXmlStreamReader::DTD || type == QXmlStreamReader::EntityReference)
            refuse(kzUiText(QStringLiteral("KzReport_NoEntities")));
        if (m_xml.hasError())
            refuse(kzUiText(QStringLiteral("KzReport_BadXml")).arg(m_xml.lineNumber()).arg(m_xml.errorString()));
        return type;
    }
    // Finds the root element; input that ends before any start tag is refused.
    void nextElement()
    {
        while (!m_xml.atEnd())
            if (token() == QXmlStreamReader::StartElement)
                return;
        refuse(kzUiText(QStringLiteral("KzReport_BadXml")).arg(m_xml.lineNumber()).arg(QStringLiteral("KzReport")));
    }
    // Steps to the next child element of the current one; false at its end.
    bool nextChild()
    {
        // Comments and white space between elements are passed over, other text is refused. The
        // child returned last must have been read to its end, or its end tag would be taken for
        // the end of the parent.
        while (!m_xml.atEnd()) {
            const auto type = token();
            if (type == QXmlStreamReader::StartElement)
                return true;
            if (type == QXmlStreamReader::EndElement)
                return false;
            if (type == QXmlStreamReader::Characters && !m_xml.isWhitespace())
                bad(QStringLiteral("text"));
        }
        return false;
    }
    // Finishes an element that may have no children: moves to its end tag and refuses any child on
    // the way.
    void skipToEnd()
    {
        while (nextChild())
            bad(m_xml.name().toString());
    }
    // Names the offending attribute or element together with the line the reader has reached.
    [[noreturn]] void bad(const QString &what)
    {
        refuse(kzUiText(QStringLiteral("KzReport_BadValue")).arg(m_xml.lineNumber()).arg(what));
    }
    // A missing attribute reads as an empty string, so callers treat both alike. Exactly maxLength
    // characters still pass.
    QString text(const char *name, qsizetype maxLength = 200)
    {
        const QString v = m_xml.attributes().value(QLatin1String(name)).toString();
        if (v.size() > maxLength)
            bad(QLatin1String(name));
        return v;
    }
    // The fallback is returned unchecked; a value that is present must be a number from min to
    // max, both included.
    double length(const char *name, double fallback, double min = 0, double max = KzReportLimits::MaxLength)
    {
        const auto raw = m_xml.attributes().value(QLatin1String(name));
        if (raw.isNull())
            return fallback;
        bool ok = false;
        const double v = raw.toDouble(&ok);
        // NaN would slip through both range comparisons, so it needs the finite test.
        if (!ok || !std::isfinite(v) || v < min || v > max)
            bad(QLatin1String(name));
        return v;
    }
    // Like length(), but for whole numbers: "12.5" is refused, not rounded.
    int integer(const char *name, int fallback, int min, int max)
    {
        const auto raw = m_xml.attributes().value(QLatin1String(name));
        if (raw.isNull())
            return fallback;
        bool ok = false;
        const int v = raw.toInt(&ok);
        if (!ok || v < min || v > max)
            bad(QLatin1String(name));
        return v;
    }
    // Absent means false; anything but "0" and "1" is refused, "true" as well.
    bool flag(const char *name)
    {
        const auto raw = m_xml.attributes().value(QLatin1String(name));
        if (raw.isNull() || raw == QLatin1String("0"))
            return false;
        if (raw == QLatin1String("1"))
            return true;
        bad(QLatin1String(name));
    }

    // The order matters: orientation and sizes are read first, then applyPaper replaces the sizes
    // of a named paper. A4 in landscape ends as 297 x 210, whatever width and height the file
    // gives. Custom keeps its own sizes, which landscape does not swap.
    void readPage(KzReportPageSetup &p)
    {
        p.paper = text("paper");
        if (p.paper.isEmpty())
            p.paper = QStringLiteral("A4");
        const QString orientation = text("orientation");
        if (!orientation.isEmpty() && orientation != QLatin1String("portrait")
            && orientation != QLatin1String("landscape"))
            bad(QStringLiteral("orientation"));
        p.landscape = orientation == QLatin1String("landscape");
        p.width = length("width", p.width, 20);
        p.height = length("height", p.height, 20);
        p.applyPaper();
        // applyPaper marks an unknown paper with width 0, and it is refused here.
        if (p.width < 20 && p.paper != QLatin1String("Custom"))
            bad(QStringLiteral("paper"));
        p.marginLeft = length("marginLeft", p.marginLeft, 0, 200);
        p.marginTop = length("marginTop", p.marginTop, 0, 200);
        p.marginRight = length("marginRight", p.marginRight, 0, 200);
        p.marginBottom = length("marginBottom", p.marginBottom, 0, 200);
        // One margin alone may be 200 mm, nearly the whole width of A4, so the area that is left
        // needs its own check.
        if (p.printableWidth() < 10 || p.printableHeight() < 10)
            bad(QStringLiteral("margin"));
        skipToEnd();
    }

    void readDictionary(KzReportTemplate &t)
    {
        while (nextChild()) {
            if (m_xml.name() == QLatin1String("Alias")) {
                // Checked before appending, so exactly MaxAliases entries are allowed.
                if (t.aliases.size() >= KzReportLimits::MaxAliases)
                    tooMany(QStringLiteral("Alias"));
                const QString name = text("name");
                if (name.isEmpty())
                    bad(QStringLiteral("name"));
                // The name is required, while a missing alias attribute is kept as an empty
                // string.
                t.aliases.append({name, text("alias")});
            } else if (m_xml.name() == QLatin1String("Variable")) {
                if (t.variables.size() >= KzReportLimits::MaxVariables)
                    tooMany(QStringLiteral("Variable"));
                const QString name = text("name");
                if (!kzIsReportVariableName(name))
                    bad(QStringLiteral("name"));
                t.variables.append(name);
            } else {
                bad(m_xml.name().toString());
            }
            // Moves to the end tag of the entry. Without this the next nextChild() would meet that
            // tag and end the dictionary after its first entry.
            skipToEnd();
        }
    }

    KzReportBand readBand(KzReportTemplate &t)
    {
        if (t.bands.size() >= KzReportLimits::MaxBands)
            tooMany(QStringLiteral("Band"));
        KzReportBand band;
        // A missing kind reads as empty, matches no name and is refused.
        if (!kzBandKindFromName(text("kind"), &band.kind))
            bad(QStringLiteral("kind"));
        band.height = length("height", band.height, 0, 1000);
        band.dataSet = text("dataSet");
        // Absent gives 0, and toXml leaves a 0 out again.
        band.rowsPerPage = integer("rowsPerPage", 0, 0, KzReportLimits::MaxRowsPerPage);
        // Only this kind of band must name a data set.
        if (band.kind == KzBandKind::MasterData && band.dataSet.isEmpty())
            bad(QStringLiteral("dataSet"));
        while (nextChild()) {
            // Counts over all bands, so the limit holds for the template as a whole and not per
            // band.
            if (++m_objects > KzReportLimits::MaxObjects)
                tooMany(QStringLiteral("Object"));
            band.objects.append(readObject());
        }
        return band;
    }

    // Position and line width are read for all kinds first, while the stream is still on the start
    // tag; the switch then reads what belongs to the kind and moves to the end tag.
    KzReportObject readObject()
    {
        KzReportObject o;
        const auto name = m_xml.name();
        int kind = 0;
        // Ends with the index of the name in kObjectNames, or with 4 when the name is unknown.
        while (kind < 4 && name != QLatin1String(kObjectNames[kind]))
            ++kind;
        if (kind == 4)
            bad(name.toString());
        o.kind = KzReportObjectKind(kind);
        // Missing sides become 0, negative ones are refused. Zero width or height is allowed, as
        // upright and level lines need it.
        o.rect = QRectF(length("left", 0), length("top", 0), length("width", 0), length("height", 0));
        o.lineWidth = length("lineWidth", o.lineWidth, 0, 10);
        switch (o.kind) {
        case KzReportObjectKind::Text: {
            o.font.family = text("font");
            if (o.font.family.isEmpty())
                o.font.family = QStringLiteral("宋体");
            o.font.size = length("size", o.font.size, 1, 144);
            const QString style = text("style");
            // The letters may come in any order: "UB" is bold and underlined.
            for (const QChar c : style) {
                if (c == u'B')
                    o.font.bold = true;
                else if (c == u'I')
                    o.font.italic = true;
                else if (c == u'U')
                    o.font.underline = true;
                else
                    bad(QStringLiteral("style"));
            }
            o.align = alignment();
            o.wrap = flag("wrap");
            o.format = text("format");
            o.borders = text("borders");
            for (const QChar c : o.borders)
                if (!QStringLiteral("LTRB").contains(c))
                    bad(QStringLiteral("borders"));
            // From here the attributes are out of reach, so they are all read above. A child
            // element inside the text is an error.
            o.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            // readElementText does not go through token(), so its errors have to be looked for
            // here.
            if (m_xml.hasError())
                bad(QStringLiteral("Text"));
            if (o.text.size() > KzReportLimits::MaxTextLength)
                tooMany(QStringLiteral("Text"));
            try {
                // Parsed just for its errors: a bad expression is refused on loading, not when the
                // report is prepared.
                kzCheckReportText(o.text);
            } catch (const KzError &e) {
                // Thrown again through refuse(), so the message says that the template is at
                // fault.
                refuse(e.message());
            }
            return o;
        }
        case KzReportObjectKind::Image: {
            const QString data = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            // Base64 takes 4 characters for 3 bytes, so a limit of 300 bytes would allow 400
            // characters, plus 8 to spare for padding. The check comes before decoding.
            if (m_xml.hasError() || data.size() > KzReportLimits::MaxImageBytes * 4 / 3 + 8)
                badImage();
            // With this option a wrong character, a line break included, gives an empty result
            // instead of being skipped.
            o.imageData = QByteArray::fromBase64(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            // An empty element is valid and gives an image object without a picture, which the
            // painter passes over.
            if (!data.isEmpty() && o.imageData.isEmpty())
                badImage();
            if (!o.imageData.isEmpty())
                o.image = decodeImage(o.imageData);
            return o;
        }
        // Lines and frames have no content.
        default: skipToEnd(); return o;
        }
    }

    // Reads the header before decoding, so a huge picture is refused unread.
    QImage decodeImage(const QByteArray &bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format();
        if (format != "png" && format != "jpeg")
            badImage();
        // A size the decoder cannot tell from the header is invalid and refused too.
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > KzReportLimits::MaxImagePixels
            || size.height() > KzReportLimits::MaxImagePixels)
            badImage();
        // Many small files can still decode to gigabytes: the template's
        // pictures share one budget, counted before each is decoded.
        m_imagePixels += qint64(size.width()) * size.height();
        if (m_imagePixels > KzReportLimits::MaxTotalImagePixels)
            badImage();
        // The header may be fine and the data after it damaged; then read() gives a null image.
        QImage image = reader.read();
        if (image.isNull())
            badImage();
        return image;
    }
    [[noreturn]] void badImage() { refuse(kzUiText(QStringLiteral("KzReport_BadImage"))); }
    [[noreturn]] void tooMany(const QString &what) { refuse(kzUiText(QStringLiteral("KzReport_TooMany")).arg(what)); }

    // Absent attributes mean left and vertically centred, the two values writeObject leaves out.
    Qt::Alignment alignment()
    {
        Qt::Alignment a;
        const QString h = text("align");
        if (h.isEmpty() || h == QLatin1String("left"))
            a |= Qt::AlignLeft;
        else if (h == QLatin1String("center"))
            a |= Qt::AlignHCenter;
        else if (h == QLatin1String("right"))
            a |= Qt::AlignRight;
        else
            bad(QStringLiteral("align"));
        const QString v = text("valign");
        if (v.isEmpty() || v == QLatin1String("center"))
            a |= Qt::AlignVCenter;
        else if (v == QLatin1String("top"))
            a |= Qt::AlignTop;
        else if (v == QLatin1String("bottom"))
            a |= Qt::AlignBottom;
        else
            bad(QStringLiteral("valign"));
        return a;
    }

    QXmlStreamReader m_xml;
    // Running totals over the whole template; they are never reset, so a Reader serves for one
    // read() only.
    int m_objects = 0;
    qint64 m_imagePixels = 0;
};

// The counterpart of readObject. All attributes must be written before the content, because
// QXmlStreamWriter closes the start tag at the first characters.
void writeObject(QXmlStreamWriter &w, const KzReportObject &o)
{
    w.writeStartElement(QLatin1String(kObjectNames[int(o.kind)]));
    w.writeAttribute(QStringLiteral("left"), num(o.rect.left()));
    w.writeAttribute(QStringLiteral("top"), num(o.rect.top()));
    w.writeAttribute(QStringLiteral("width"), num(o.rect.width()));
    w.writeAttribute(QStringLiteral("height"), num(o.rect.height()));
    if (o.kind != KzReportObjectKind::Image)
        w.writeAttribute(QStringLiteral("lineWidth"), num(o.lineWidth));
    if (o.kind == KzReportObjectKind::Text) {
        w.writeAttribute(QStringLiteral("font"), o.font.family);
        w.writeAttribute(QStringLiteral("size"), num(o.font.size));
        QString style;
        if (o.font.bold)
            style += u'B';
        if (o.font.italic)
            style += u'I';
        if (o.font.underline)
            style += u'U';
        if (!style.isEmpty())
            w.writeAttribute(QStringLiteral("style"), style);
        // Left and vertical centre are not written: the reader takes them when the attributes are
        // absent.
        if (o.align & Qt::AlignHCenter)
            w.writeAttribute(QStringLiteral("align"), QStringLiteral("center"));
        else if (o.align & Qt::AlignRight)
            w.writeAttribute(QStringLiteral("align"), QStringLiteral("right"));
        if (o.align & Qt::AlignTop)
            w.writeAttribute(QStringLiteral("valign"), QStringLiteral("top"));
        else if (o.align & Qt::AlignBottom)
            w.writeAttribute(QStringLiteral("valign"), QStringLiteral("bottom"));
        if (o.wrap)
            w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("1"));
        if (!o.format.isEmpty())
            w.writeAttribute(QStringLiteral("format"), o.format);
        if (!o.borders.isEmpty())
            w.writeAttribute(QStringLiteral("borders"), o.borders);
        w.writeCharacters(o.text);
    } else if (o.kind == KzReportObjectKind::Image) {
        // Writes the bytes that were loaded, not the decoded picture, so repeated saving costs a
        // JPEG no quality. Whoever changes image must change imageData with it, or the change is
        // lost on saving.
        w.writeCharacters(QString::fromLatin1(o.imageData.toBase64()));
    }
    w.writeEndElement();
}

} // namespace

// The kind is used as an index without a check, so it must be one of the enum's values.
QString kzBandKindName(KzBandKind kind)
{
    return QLatin1String(kBandNames[int(kind)]);
}

// Upper and lower case count. When no name matches, *kind is left untouched. The 6 is the length
// of kBandNames and must grow with it.
bool kzBandKindFromName(const QString &name, KzBandKind *kind)
{
    for (int i = 0; i < 6; ++i) {
        if (name == QLatin1String(kBandNames[i])) {
            *kind = KzBandKind(i);
            return true;
        }
    }
    return false;
}

// Must run again whenever paper or landscape changes, since width and height are derived from
// them. A5 gives 148 x 210 upright and 210 x 148 in landscape; Custom leaves both sizes alone.
void KzReportPageSetup::applyPaper()
{
    for (const Paper &p : kPapers) {
        if (paper == QLatin1String(p.name)) {
            width = landscape ? p.height : p.width;
            height = landscape ? p.width : p.height;
            return;
        }
    }
    if (paper != QLatin1String("Custom"))
        width = 0; // unknown paper: the reader refuses it
}

KzReportTemplate KzReportTemplate::fromXml(const QByteArray &bytes)
{
    // The size is checked before any parsing, and blank input gets a message of its own instead of
    // an XML error.
    if (bytes.size() > KzReportLimits::MaxBytes)
        refuse(kzUiText(QStringLiteral("KzReport_TooLarge")));
    if (bytes.trimmed().isEmpty())
        refuse(kzUiText(QStringLiteral("KzReport_Empty")));
    return Reader(bytes).read();
}

// Writes what the template holds without checking it; limits and ranges are enforced when it is
// read again.
QByteArray KzReportTemplate::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // The indentation adds white space between elements, which nextChild passes over.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("KzReport"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (!type.isEmpty())
        w.writeAttribute(QStringLiteral("type"), type);
    w.writeStartElement(QStringLiteral("Page"));
    w.writeAttribute(QStringLiteral("paper"), page.paper);
    w.writeAttribute(QStringLiteral("orientation"),
                     page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    // Named papers need no sizes in the file, as applyPaper derives them on reading.
    if (page.paper == QLatin1String("Custom")) {
        w.writeAttribute(QStringLiteral("width"), num(page.width));
        w.writeAttribute(QStringLiteral("height"), num(page.height));
    }
    w.writeAttribute(QStringLiteral("marginLeft"), num(page.marginLeft));
    w.writeAttribute(QStringLiteral("marginTop"), num(page.marginTop));
    w.writeAttribute(QStringLiteral("marginRight"), num(page.marginRight));
    w.writeAttribute(QStringLiteral("marginBottom"), num(page.marginBottom));
    w.writeEndElement();
    // A template without aliases and variables gets no Dictionary element.
    if (!aliases.isEmpty() || !variables.isEmpty()) {
        w.writeStartElement(QStringLiteral("Dictionary"));
        for (const auto &[name, alias] : aliases) {
            // An empty element still takes the attributes written right after it.
            w.writeEmptyElement(QStringLiteral("Alias"));
            w.writeAttribute(QStringLiteral("name"), name);
            w.writeAttribute(QStringLiteral("alias"), alias);
        }
        for (const QString &v : variables) {
            w.writeEmptyElement(QStringLiteral("Variable"));
            w.writeAttribute(QStringLiteral("name"), v);
        }
        w.writeEndElement();
    }
    for (const KzReportBand &b : bands) {
        w.writeStartElement(QStringLiteral("Band"));
        w.writeAttribute(QStringLiteral("kind"), kzBandKindName(b.kind));
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        // Other kinds of band are written without data set and rows per page.
        if (b.kind == KzBandKind::MasterData) {
            w.writeAttribute(QStringLiteral("dataSet"), b.dataSet);
            if (b.rowsPerPage > 0)
                w.writeAttribute(QStringLiteral("rowsPerPage"), QString::number(b.rowsPerPage));
        }
        for (const KzReportObject &o : b.objects)
            writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Counts over all bands, the same total that the reader holds against MaxObjects.
int KzReportTemplate::objectCount() const
{
    int n = 0;
    for (const KzReportBand &b : bands)
        n += int(b.objects.size());
    return n;
}

// The pixels of all decoded pictures; an image object without a picture adds 0. The product is
// taken in 64 bits, since 50000 x 50000 is 2,500,000,000 and would overflow an int.
qint64 KzReportTemplate::imagePixels() const
{
    qint64 n = 0;
    for (const KzReportBand &b : bands)
        for (const KzReportObject &o : b.objects)
            if (o.kind == KzReportObjectKind::Image)
                n += qint64(o.image.width()) * o.image.height();
    return n;
}

// The first band of the kind, or null; the reader accepts several of one kind, and later ones are
// not found here. The pointer leads into bands and is good only until that list changes.
const KzReportBand *KzReportTemplate::band(KzBandKind kind) const
{
    for (const KzReportBand &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}
