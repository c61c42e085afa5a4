#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "client/report/KzReportTemplate.h"

class KzDataSet;

// The field dictionary of a report: "DataSet" and "DataSet.Field" names (the
// component names of the datasets and their fields, and the report links'
// names) with the alias texts templates use. An empty alias hides a field.
class KzReportDictionary
{
public:
    void clear();
    void setAlias(const QString &name, const QString &alias);
    // The alias of a name; `found` tells an empty alias from none.
    QString alias(const QString &name, bool *found = nullptr) const;
    const QList<QPair<QString, QString>> &entries() const { return m_entries; }
    void setEntries(const QList<QPair<QString, QString>> &entries);
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QList<QPair<QString, QString>> m_entries;
    QHash<QString, int> m_index; // lower-cased name -> entry
};

// One thing drawn on a prepared page, in millimetres from the paper's corner.
struct KzReportItem
{
    KzReportObjectKind kind = KzReportObjectKind::Text;
    QRectF rect;
    QString text;                           // Text: the evaluated content
    const KzReportObject *object = nullptr; // style; owned by the document's template
};

// A prepared report: the pages with everything on them.
struct KzReportDocument
{
    std::shared_ptr<const KzReportTemplate> source;
    QSizeF pageSize; // mm
    QList<QList<KzReportItem>> pages;
    int pageCount() const { return int(pages.size()); }
};

// The report engine: a template, the datasets it prints from (under their
// component names and report-link names), the dictionary, the variables, and
// the prepared pages.
class KzReport : public QObject
{
    Q_OBJECT
public:
    struct DataSetLink
    {
        QString name; // the dataset's component name ("Redressal_DetailDataSet")
        QString link; // the report link's name ("fr_Redressal_DetailDataSet"), may be empty
        KzDataSet *dataSet = nullptr;
    };

    explicit KzReport(QObject *parent = nullptr);
    ~KzReport() override;

    // Reads a template and takes its dictionary. A refused template leaves
    // the report empty (nothing to show) and raises KzError.
    void LoadFromStream(const QByteArray &bytes);
    void LoadFromFile(const QString &fileName);
    // The template with the current dictionary.
    QByteArray SaveToStream() const;
    // Written whole or not at all; KzError on failure.
    void SaveToFile(const QString &fileName) const;
    bool isLoaded() const { return m_loaded; }
    const KzReportTemplate &reportTemplate() const { return m_template; }
    // For the designer: replaces the template as edited (the dictionary stays).
    void setReportTemplate(const KzReportTemplate &t);

    void addDataSet(const QString &name, KzDataSet *dataSet, const QString &link = QString());
    void clearDataSets();
    const QList<DataSetLink> &dataSets() const { return m_dataSets; }

    // frReport1.Dictionary.FieldAliases
    KzReportDictionary FieldAliases;

    // The template's variables; a value is a value, never read as an
    // expression.
    bool hasVariable(const QString &name) const;
    void setVariable(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const { return m_variables.value(name); }

    // The modified mark that the preview's save and close look at.
    bool Modified = false;

    // Lays the pages out. KzError (a name that is not in the dictionary, a
    // value a function refuses) leaves nothing prepared.
    void PrepareReport();
    bool isPrepared() const { return m_prepared != nullptr; }
    const KzReportDocument &prepared() const;
    void clearPrepared();

    // The dataset and field a template's Alias."Field" names; false when none.
    bool resolveField(const QString &alias, const QString &field, int *dataSetIndex, int *fieldIndex) const;
    int resolveDataSet(const QString &alias) const;
    // The alias a designer offers for a dataset and for one of its fields
    // (empty for a hidden field).
    QString dataSetAlias(int dataSetIndex) const;
    QString fieldAlias(int dataSetIndex, int fieldIndex, bool *hidden) const;

private:
    KzReportTemplate m_template;
    bool m_loaded = false;
    QList<DataSetLink> m_dataSets;
    QHash<QString, QVariant> m_variables;
    std::unique_ptr<KzReportDocument> m_prepared;
};

// The text a value prints as: the display format for numbers and dates, a
// date without one in the program's date format.
QString kzReportDisplayText(const QVariant &value, const QString &format);
