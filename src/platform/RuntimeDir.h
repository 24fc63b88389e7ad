#pragma once

// A terminal session (ssh, a service, cron) often has no XDG_RUNTIME_DIR,
// and Qt then warns on every start. Before the application object exists,
// this points XDG_RUNTIME_DIR at a private folder of the user's own in the
// temporary folder (the one Qt would fall back to), made when missing. A
// folder there that is not the user's alone is not used: Qt's warning then
// says what is wrong.
void EnsureRuntimeDir();
