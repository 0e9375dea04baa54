#pragma once

class QTextStream;

namespace cafe::client {

// `ZorvaneClient --set-staff-password`: reads the staff password as one line and stores only its hash in the
// client's settings. An empty line stores nothing. Returns the exit code.
int storeStaffPassword(QTextStream& input, QTextStream& errors);

} // namespace cafe::client
