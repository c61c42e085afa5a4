/*
 * Keeps server time by adding elapsed time to one fetched value, fetching again whenever the sum
 * falls before 2008 or is invalid; estimates never fetch.
 */
#include "client/core/KzServerClock.h"

QDateTime KzServerClock::read(const Fetch &fetch)
{
    if (m_valid) {
        const QDateTime now = m_serverTime.addMSecs(m_since.elapsed());
        if (now.date().year() >= 2008)
            return now;
    }
    const QDateTime fetched = fetch();
    m_serverTime = fetched;
    m_since.start();
    m_valid = true;
    m_known = fetched.isValid();
    return fetched;
}

QDateTime KzServerClock::estimate() const
{
    if (!m_known)
        return QDateTime();
    return m_serverTime.addMSecs(m_since.elapsed());
}
