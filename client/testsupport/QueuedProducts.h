#pragma once

#include <QList>
#include <QString>

#include "client/faces/KzProductsServices.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzMoney.h"

// The products face as the document editors' tests drive it: the picker
// answers the lines queued, the line dialog the result queued; both keep the
// requests. Each picked line is product <id> ("NO-<id>", "商品<id>") at
// 100 % with its quantity, price and their total, not serial-tracked; what a
// kind's tests need beyond that (unit, text, cost) a subclass adds.
class KzQueuedProducts : public KzProductsServicesStandIn
{
public:
    struct Line
    {
        QString product;
        KzMoney num;
        KzMoney price;
        KzMoney cost = {};
        QString text1 = {};
    };
    QList<Line> nextPick;
    KzProductLineResult nextEdit;
    QList<KzProductPickRequest> picks;
    QList<KzProductLineRequest> edits;

    void CheckProductStateEx(bool) override {}
    bool SelectProducts(const KzProductPickRequest &request, KzDataSet &Lines) override
    {
        picks << request;
        QList<KzFieldDef> fields = {{QStringLiteral("Product_ID"), KzFieldType::String, 36},
                                    {QStringLiteral("Product_SerialNO"), KzFieldType::String, 50},
                                    {QStringLiteral("Product_Name"), KzFieldType::String, 200},
                                    {QStringLiteral("Product_Price"), KzFieldType::Currency},
                                    {QStringLiteral("Product_Agio"), KzFieldType::Currency},
                                    {QStringLiteral("Product_Num"), KzFieldType::Currency},
                                    {QStringLiteral("Product_Total"), KzFieldType::Currency},
                                    {QStringLiteral("Product_UseSerial"), KzFieldType::Boolean},
                                    {QStringLiteral("Product_Serial"), KzFieldType::Memo}};
        fields << extraFields();
        Lines.CreateDataSet(fields);
        for (const Line &l : std::as_const(nextPick)) {
            Lines.Append();
            Lines.FieldByName(QStringLiteral("Product_ID")).setValue(l.product);
            Lines.FieldByName(QStringLiteral("Product_SerialNO")).setValue(QStringLiteral("NO-") + l.product);
            Lines.FieldByName(QStringLiteral("Product_Name")).setValue(QStringLiteral("商品") + l.product);
            Lines.FieldByName(QStringLiteral("Product_Price")).setAsCurrency(l.price);
            KzMoney full;
            KzMoney::fromString(QStringLiteral("100"), &full);
            Lines.FieldByName(QStringLiteral("Product_Agio")).setAsCurrency(full);
            Lines.FieldByName(QStringLiteral("Product_Num")).setAsCurrency(l.num);
            Lines.FieldByName(QStringLiteral("Product_Total")).setAsCurrency((l.num * l.price).rounded());
            Lines.FieldByName(QStringLiteral("Product_UseSerial")).setAsBoolean(false);
            fillExtras(Lines, l);
            Lines.Post();
        }
        Lines.MergeChangeLog();
        return !nextPick.isEmpty();
    }
    KzProductLineResult EditProductLine(const KzProductLineRequest &request) override
    {
        edits << request;
        return nextEdit;
    }

protected:
    // The kind's own columns of a picked line, and their values.
    virtual QList<KzFieldDef> extraFields() const { return {}; }
    virtual void fillExtras(KzDataSet &lines, const Line &line) const
    {
        Q_UNUSED(lines);
        Q_UNUSED(line);
    }
};
