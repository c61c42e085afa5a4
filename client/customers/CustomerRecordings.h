#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The player of call recordings behind the customer window (and the modules
// that reuse its playback): one file at a time, local files only. Errors of
// the player are not reported; a recording that cannot be played is silent.
class KzRecordPlayer
{
public:
    virtual ~KzRecordPlayer() = default;
    // Lets go of the file played before.
    virtual void Close() = 0;
    // Takes a local file to play.
    virtual void Open(const QString &FileName) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
};

// The player of the program: Qt Multimedia's media player on the default
// audio output, from the library `kzMediaPlayerLibrary` loaded on the first
// call; without it, or where the library finds the machine cannot play, a
// silent player (and a warning in the log).
std::unique_ptr<KzRecordPlayer> kzMakeMediaRecordPlayer();
inline constexpr char kzMediaPlayerLibrary[] = "libkzmediaplayer.so";
// Where the library is looked for, in order.
QStringList kzMediaPlayerFolders();

// Where a recording is saved, asked for (kzModuleDialogs().ask); an empty
// name means cancelled.
struct KzRecordFileChoosing
{
    QString fileName;
};

// The name a saved recording gets: ".wav" appended unless the chosen name
// already ends so (in any case).
QString kzRecordFileName(const QString &chosen);
