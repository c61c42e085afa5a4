#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QStringList>

// A report template: the page, the bands and their objects, and the
// dictionary (dataset and field aliases, variable names) it was designed
// with. Stored as XML of our own (docs/report-template-format.md). Lengths are
// millimetres; a band's objects are placed relative to the band's top-left
// corner, which sits on the page's left margin.

enum class KzBandKind { Title, PageHeader, ColumnHeader, MasterData, PageFooter, Summary };
enum class KzReportObjectKind { Text, Line, Frame, Image };

struct KzReportFont
{
    QString family = QStringLiteral("宋体");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const KzReportFont &) const = default;
};

struct KzReportObject
{
    KzReportObjectKind kind = KzReportObjectKind::Text;
    // Text, frame and image: the box. Line: from the top-left to the
    // bottom-right corner (a zero height is a horizontal line, a zero width a
    // vertical one).
    QRectF rect;
    QString text; // Text: literal text with expressions in [ ]
    KzReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QString format;         // display format of numbers and dates
    QString borders;        // Text: the ruled sides, any of "LTRB"
    double lineWidth = 0.2; // mm: lines, frames and text borders
    QByteArray imageData;   // Image: PNG or JPEG bytes as stored
    QImage image;           // Image: decoded when the template was read
};

struct KzReportBand
{
    KzBandKind kind = KzBandKind::MasterData;
    double height = 10;
    // MasterData: the dataset alias (or link name) whose rows it prints, and
    // the rows per page (0: as many as fit).
    QString dataSet;
    int rowsPerPage = 0;
    QList<KzReportObject> objects;
};

struct KzReportPageSetup
{
    QString paper = QStringLiteral("A4"); // A3 A4 A5 B5 Letter, or Custom with width and height
    bool landscape = false;
    double width = 210, height = 297; // mm, as the paper and orientation make it
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    // Width and height from the paper name and orientation (Custom keeps them).
    void applyPaper();
    double printableWidth() const { return width - marginLeft - marginRight; }
    double printableHeight() const { return height - marginTop - marginBottom; }
};

// Bounds that every stored template must keep, so that a damaged or hostile
// blob cannot exhaust the program.
struct KzReportLimits
{
    static constexpr qsizetype MaxBytes = 4 * 1024 * 1024;
    static constexpr int MaxBands = 32;
    static constexpr int MaxObjects = 4000;
    static constexpr int MaxTextLength = 4000;
    static constexpr int MaxExpressionLength = 1000;
    static constexpr int MaxExpressionDepth = 16;
    static constexpr int MaxImagePixels = 2048; // per side
    // Decoded pixels of all the template's pictures together (four of the
    // largest): each costs four bytes once decoded, whatever its file size.
    static constexpr qint64 MaxTotalImagePixels = 4LL * MaxImagePixels * MaxImagePixels;
    static constexpr qsizetype MaxImageBytes = 1024 * 1024;
    static constexpr int MaxAliases = 4000;
    static constexpr int MaxVariables = 200;
    static constexpr int MaxRowsPerPage = 10000;
    static constexpr double MaxLength = 2000; // mm
};

class KzReportTemplate
{
public:
    KzReportPageSetup page;
    QList<KzReportBand> bands; // in the order they were designed
    // The dictionary it was designed with: "DataSet" and "DataSet.Field" keys
    // with their alias texts (an empty text hides the field), and the names of
    // the report variables.
    QList<QPair<QString, QString>> aliases;
    QStringList variables;
    QString type; // the report type name, informative

    // Reads a stored template. KzError with the reason on anything outside
    // the format or its limits; nothing is kept from a refused template.
    static KzReportTemplate fromXml(const QByteArray &bytes);
    QByteArray toXml() const;

    int objectCount() const;
    // Decoded pixels of all its pictures (what MaxTotalImagePixels bounds).
    qint64 imagePixels() const;
    // The first band of a kind, or null.
    const KzReportBand *band(KzBandKind kind) const;
};

QString kzBandKindName(KzBandKind kind);
bool kzBandKindFromName(const QString &name, KzBandKind *kind);
