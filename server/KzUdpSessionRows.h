#pragma once

class TSocketForm;
class TUDPServerConnection;

// Shows the UDP sessions in the server window's list: a row per greeted
// session (the client's port; its address, "（未知）", "(未关闭)", the time the
// row was made), removed when the session ends; the relay status goes to the
// window's status line. Rows are changed on the window's thread.
void kzFollowUdpSessions(TSocketForm &form, TUDPServerConnection *listener);
