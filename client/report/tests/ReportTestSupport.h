/*
 * Supplies data and helper functions for tests that print a storage transfer or inspect a report
 * window. The fixture fills two in-memory datasets and registers them with a report, so no
 * database is needed for them. The two output helpers read the same environment variable: with it
 * unset, one copies nothing and the other still returns its picture without saving it.
 */
#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>
#include <ostream>

#include "client/report/KzReport.h"
#include "client/testsupport/PdfText.h"
#include "client/testsupport/QStringPrinter.h"
#include "common/dataset/KzDataSet.h"
#include "common/engine/KzDefaultReport.h"
#include "common/types/KzMoney.h"

inline QVariant qty(qint64 whole)
{
    return QVariant::fromValue(KzMoney::fromInteger(whole));
}

// A storage transfer as the transfer window holds it: the head list (the
// document to print current) and its lines.
struct TransferFixture
{
    KzDataSet head;
    KzDataSet lines;

    // Builds two heads, R1 and R2, and puts each generated line under R1. A count of 0 leaves the
    // line dataset with its fields but no rows.
    explicit TransferFixture(int lineCount)
    {
        KzDataPacket h;
        h.fields = {{"Product_Redressal_ID", KzFieldType::String, 36},
                    {"Product_Redressal_NO", KzFieldType::String, 50},
                    {"Product_Redressal_Date", KzFieldType::DateTime},
                    {"Product_Redressal_From", KzFieldType::String, 100},
                    {"Product_Redressal_To", KzFieldType::String, 100},
                    {"Product_Redressal_User", KzFieldType::String, 50},
                    {"Product_Redressal_Maker", KzFieldType::String, 50},
                    {"Product_Redressal_ReviewUser", KzFieldType::String, 50},
                    {"Product_Redressal_ReviewDate", KzFieldType::DateTime},
                    {"Product_Redressal_Memo", KzFieldType::Memo},
                    {"Product_Redressal_Review", KzFieldType::Boolean}};
        // R1 is a reviewed transfer with reviewer and review date. R2 has null in both and false
        // in the review flag, which covers the unreviewed case.
        h.rows = {{"R1", "DB-0001", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), "总仓", "北仓", "张三", "李四", "王五",
                   QDateTime(QDate(2026, 3, 2), QTime(9, 30)), QVariant(), true},
                  {"R2", "DB-0002", QDateTime(QDate(2026, 3, 5), QTime(0, 0)), "北仓", "总仓", "赵六", "李四",
                   QVariant(), QVariant(), QVariant(), false}};
        head.setData(h);
        KzDataPacket l;
        l.fields = {{"Product_Redressal_Detail_ID", KzFieldType::String, 36},
                    {"Product_Redressal_ID", KzFieldType::String, 36},
                    {"Product_SerialNO", KzFieldType::String, 50},
                    {"Product_Name", KzFieldType::String, 200},
                    {"Product_Spec", KzFieldType::String, 100},
                    {"Product_Unit", KzFieldType::String, 20},
                    {"Product_Num", KzFieldType::Currency},
                    {"Product_Price", KzFieldType::Currency}};
        // For i = 7 the line gets key D7, serial SP0007 and quantity 7. The price is 1234500
        // units, which is 123.45 at 10000 units to the whole.
        for (int i = 1; i <= lineCount; ++i)
            l.rows.append({QStringLiteral("D%1").arg(i), "R1", QStringLiteral("SP%1").arg(i, 4, 10, QChar(u'0')),
                           QStringLiteral("商品%1号").arg(i), QStringLiteral("规格%1").arg(i), "台", qty(i),
                           QVariant::fromValue(KzMoney::fromUnits(1234500))});
        lines.setData(l);
    }

    // The datasets as the transfer's print module registers them.
    void attach(KzReport &report)
    {
        // The report is given the addresses of the members, so keep the fixture alive and in place
        // while the report uses them.
        report.addDataSet(QStringLiteral("RedressalDataSet"), &head, QStringLiteral("fr_RedressalDataSet"));
        report.addDataSet(QStringLiteral("Redressal_DetailDataSet"), &lines,
                          QStringLiteral("fr_Redressal_DetailDataSet"));
    }
};

// Keeps a copy of a produced file in $KZ_TEST_ARTIFACTS when that is set.
inline void keepArtifact(const QString &file, const QString &name)
{
    const QString folder = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(name);
    // QFile::copy refuses to overwrite an existing file, so the copy left by an earlier run has to
    // go first.
    QFile::remove(target);
    QFile::copy(file, target);
}

// Grabs a window as a user would see it, keeping the picture in
// $KZ_TEST_ARTIFACTS when that is set.
inline QImage grabWindow(QWidget *widget, const QString &name)
{
    widget->ensurePolished();
    if (!widget->isVisible())
        widget->show();
    // Lets pending layout and paint events run before the grab, as show() alone does not complete
    // them.
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    const QString folder = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    return image;
}
