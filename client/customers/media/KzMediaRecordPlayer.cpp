// The call-recording player on Qt Multimedia, in a library of its own that
// the client loads the first time a recording plays: Qt Multimedia and the
// sound libraries it brings are not loaded at every start for a command few
// users run.
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include "client/customers/CustomerRecordings.h"

namespace {

class KzMediaRecordPlayer : public KzRecordPlayer
{
public:
    KzMediaRecordPlayer() { m_player.setAudioOutput(&m_output); }
    void Close() override
    {
        m_player.stop();
        m_player.setSource(QUrl());
    }
    void Open(const QString &FileName) override { m_player.setSource(QUrl::fromLocalFile(FileName)); }
    void Play() override { m_player.play(); }
    void Stop() override { m_player.stop(); }

private:
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

} // namespace

extern "C" Q_DECL_EXPORT KzRecordPlayer *kzNewMediaRecordPlayer()
{
    return new KzMediaRecordPlayer;
}
