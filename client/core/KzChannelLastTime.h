#pragma once

class QString;

// The channel's last contact date becomes the server's date and is saved
// (table Channel); an ID that names no channel changes nothing and makes no
// row. What a channel sale's save and the mail module do until the channel
// module brings its data module.
void kzUpdateChannel_LastTime(const QString &Channel_ID);
