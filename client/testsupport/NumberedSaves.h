#pragma once

// Customers saved with a number of the "CustomerNO" series, as the customer
// module saves them, by clients of their own over TCP: the ground of the
// series lock's test and benchmark.

#include <QtGlobal>

#include <memory>

class KzTcpRoad;
class TSocketConnection;

// A connection of its own to the application server on 127.0.0.1:`port`,
// opened and logged in (not yet verified as a user).
std::unique_ptr<TSocketConnection> kzConnectTestClient(quint16 port, int callTimeoutMs = 60000);

// One save of a new customer whose number is claimed inside the save's unit
// of work; rolled back and raised again when a step fails.
void kzSaveNumberedCustomer(KzTcpRoad &road);
