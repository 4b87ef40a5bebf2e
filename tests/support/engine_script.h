#pragma once

// A tiny script language for tracking scenarios, so a scenario reads as one
// line of a data table. Tokens, separated by blanks:
//   start stop pause pause:<reason> resume lock unlock   control
//   A A2 B B2 OWN TEAMS CRASH NONE                       bring a window to the front
//   +<secs>                                              let time pass
//   clock:<secs>                                         the wall clock is set by <secs>, no time passes
//   stats                                                today's statistics are asked for (as the REST thread does)
//   in                                                   keyboard or mouse input now
//   s s1 s0                                              one step (expect true / false)
//   ctx:<title>                                          page title via the local API ('_' = blank)
//   th:<minutes>                                         idle threshold
//   task:<id>:<keyword>  notask                          pin / release the manual task
//   cat:<category>:<0|1>                                 manual correction
// Windows: A and A2 are code.exe ("dev", productive, pid 100) with two titles,
// B and B2 chrome.exe ("video", unproductive, pid 200), TEAMS a meeting app,
// OWN the program's own window, CRASH a window whose classification fails,
// NONE a failed probe (until the next window token).

#include "support/engine_fakes.h"

#include <QString>
#include <QStringList>

// Runs `script` on `engine`; returns an empty string or the first failure.
QString run_engine_script(Tempovia &engine, EngineFakes &fakes, const QString &script);

// Stored records as "<category>:<whole seconds>" separated by blanks; the
// idle category shows as "idle", records classified by the local API get "@api".
QString describe_records(const std::vector<SessionRecord> &records);
