/*
 * Forwards a dataset's observer callbacks as Qt signals through one relay object that lives as
 * long as the source. Attaching, replacing or detaching moves that relay from the old dataset to
 * the new one and then announces the change, so bound widgets need to follow only the source.
 */
#include "client/core/KzDataSource.h"

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetObserver.h"

class KzDataSource::Relay : public KzDataSetObserver
{
public:
    explicit Relay(KzDataSource *source) : m_source(source) {}
    void dataSetChanged() override { Q_EMIT m_source->dataSetChanged(); }
    void rowInserted(int row) override { Q_EMIT m_source->rowInserted(row); }
    void rowRemoved(int row) override { Q_EMIT m_source->rowRemoved(row); }
    void rowMoved(int from, int to) override { Q_EMIT m_source->rowMoved(from, to); }
    void recordChanged(int row) override { Q_EMIT m_source->recordChanged(row); }
    void currentChanged(int row) override { Q_EMIT m_source->currentChanged(row); }
    void stateChanged() override { Q_EMIT m_source->stateChanged(); }
    void dataSetDestroyed() override { m_source->dataSetGone(); }

private:
    KzDataSource *m_source;
};

KzDataSource::KzDataSource(QObject *parent) : QObject(parent), m_relay(std::make_unique<Relay>(this))
{
}

KzDataSource::KzDataSource(KzDataSet *dataSet, QObject *parent) : KzDataSource(parent)
{
    setDataSet(dataSet);
}

KzDataSource::~KzDataSource()
{
    if (m_dataSet)
        m_dataSet->removeObserver(m_relay.get());
}

void KzDataSource::setDataSet(KzDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeObserver(m_relay.get());
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addObserver(m_relay.get());
    Q_EMIT dataSetReplaced();
}

void KzDataSource::dataSetGone()
{
    // Nothing is unregistered here, since the dataset is already going away; clearing the pointer
    // before the signal keeps listeners and the destructor from reaching it.
    m_dataSet = nullptr;
    Q_EMIT dataSetReplaced();
}
