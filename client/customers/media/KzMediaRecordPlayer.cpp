// The call-recording player on Qt Multimedia, in a library of its own that
// the client loads the first time a recording plays: Qt Multimedia and the
// sound libraries it brings are not loaded at every start for a command few
// users run.
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include <dlfcn.h>

#include "client/customers/CustomerRecordings.h"

namespace {

// Qt's GStreamer back end builds its pipeline from these elements without
// checking that it got them, and dies when one is missing (GStreamer
// installed without its plug-in packages).
constexpr const char *kPipelineElements[] = {"uridecodebin", "audioconvert", "audioresample", "volume",
                                             "autoaudiosink"};

// GStreamer is asked through the loader rather than linked: where it is not
// installed at all, Qt does not use it either, and there is nothing to check.
bool gstreamerCanPlay()
{
    void *gstreamer = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!gstreamer)
        return true;
    using InitCheck = int (*)(int *, char ***, void **);
    using FactoryFind = void *(*)(const char *);
    using Unref = void (*)(void *);
    const auto initCheck = reinterpret_cast<InitCheck>(dlsym(gstreamer, "gst_init_check"));
    const auto factoryFind = reinterpret_cast<FactoryFind>(dlsym(gstreamer, "gst_element_factory_find"));
    const auto unref = reinterpret_cast<Unref>(dlsym(gstreamer, "gst_object_unref"));
    if (!initCheck || !factoryFind || !unref || !initCheck(nullptr, nullptr, nullptr)) {
        qWarning("KzClient: GStreamer does not start, recordings stay silent");
        return false;
    }
    for (const char *element : kPipelineElements) {
        void *factory = factoryFind(element);
        if (!factory) {
            qWarning("KzClient: GStreamer lacks its element %s (a plug-in package), recordings stay silent", element);
            return false;
        }
        unref(factory);
    }
    return true;
}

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

// Null where no player can play here.
extern "C" Q_DECL_EXPORT KzRecordPlayer *kzNewMediaRecordPlayer()
{
    static const bool canPlay = gstreamerCanPlay();
    return canPlay ? new KzMediaRecordPlayer : nullptr;
}
