#pragma once

#include <QByteArray>
#include <QtGlobal>

// The 11-byte header that starts every datagram of the UDP road, little-endian:
// PackCount u16, PackSize u16, PackCurrentCount u16, ThreadID u32, Command u8,
// then PackSize bytes of Data.
class TDataHead
{
public:
    static constexpr int HeadSize = 11;
    static constexpr int MaxData = 1439;                   // data bytes of one chunk
    static constexpr int MaxDatagram = HeadSize + MaxData; // 1450

    enum Command : quint8 {
        Connect = 1,    // client -> listener: open a session (data: new client ID)
        Close = 2,      // client -> session thread
        FirstChunk = 4, // first (or only) chunk of a record
        MiddleChunk = 5,
        LastChunk = 6,   // last chunk; as an empty answer: the record arrived
        Acknowledge = 7, // empty: the chunk named in PackCurrentCount arrived
        Hello = 8,
        HelloAnswer = 9, // its ThreadID names the session
        Address = 10,    // address exchange of the handshake
        RegisterIM = 11, // message socket registration / user list
        InstantMessage = 12,
        KeepAlive = 13, // keep-alive and public-address probe (relay)
        RegisterRelay = 14,
        AskRelay = 15, // client -> relay: where is the server
    };

    quint16 PackCount = 0;
    quint16 PackSize = 0;
    quint16 PackCurrentCount = 0;
    quint32 ThreadID = 0;
    quint8 Command = 0;
    QByteArray Data;

    // Exactly HeadSize + PackSize bytes; Data is cut or padded with zeros to PackSize.
    QByteArray GetBytes() const;
    // Reads a datagram; 10 bytes or fewer change nothing and return false.
    // Data becomes every byte after the header (PackSize says how many count).
    bool GetbyData(const QByteArray &bytes);
    // Clears the chunk fields and Data; keeps ThreadID and Command.
    void Reset();

    // PackSize bytes are present and within one chunk.
    bool sizeIsSound() const { return PackSize <= MaxData && PackSize <= Data.size(); }
    // The bytes that count.
    QByteArray payload() const { return Data.left(PackSize); }
    // Sets Data and PackSize together.
    void setPayload(const QByteArray &bytes);
};
