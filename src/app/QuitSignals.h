#pragma once
// A logout, a shutdown or `kill` ends the program with SIGTERM (SIGHUP when its terminal goes):
// without handling, the process dies where it stands and the settings of the run are lost.

class QCoreApplication;

namespace zv::app {

// From now on SIGTERM, SIGINT and SIGHUP end `app`'s event loop as quitting does, so that what
// runs at aboutToQuit (saving the settings) runs for them too.
// Install it before the program shows itself to others (the single-instance socket).
void quitOnTerminationSignals(QCoreApplication& app);

// A termination signal has come; one that came before the event loop ran is seen here only.
bool terminationRequested();

} // namespace zv::app
