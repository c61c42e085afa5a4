#pragma once

#include <QObject>
#include <memory>

class KzDataSet;

// Connects grids and bound editors to a dataset. The dataset may be replaced
// or detached (nullptr) at any time, as data modules do while they reload or
// mirror records; everything bound to the source follows. The source never
// owns the dataset and lets go of it when the dataset is destroyed.
class KzDataSource : public QObject
{
    Q_OBJECT
public:
    explicit KzDataSource(QObject *parent = nullptr);
    explicit KzDataSource(KzDataSet *dataSet, QObject *parent = nullptr);
    ~KzDataSource() override;

    KzDataSet *DataSet() const { return m_dataSet; }
    void setDataSet(KzDataSet *dataSet);

Q_SIGNALS:
    // The dataset was attached, detached or replaced.
    void dataSetReplaced();
    // Relayed from the dataset (rows as the dataset shows them, from 0).
    void dataSetChanged();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowMoved(int from, int to);
    void recordChanged(int row);
    void currentChanged(int row);
    void stateChanged();

private:
    class Relay;
    friend class Relay;
    void dataSetGone();

    KzDataSet *m_dataSet = nullptr;
    std::unique_ptr<Relay> m_relay;
};
