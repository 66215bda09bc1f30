#pragma once
// The signals that end a desktop program from outside (SIGTERM from `kill`
// or a shutdown, SIGHUP from a logout or a closed terminal). The handler only
// notes the request; the frame loop then keeps the user's work (the recovery
// file, "sett.txt", the layout) and ends the program as if it had been closed.
namespace orn {

// Installs the handler for SIGTERM and SIGHUP and forgets an earlier request.
void catchTerminationSignals();
// Whether one of those signals arrived since catchTerminationSignals().
bool terminationRequested();

} // namespace orn
