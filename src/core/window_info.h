#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

// The record of one foreground window as the engine sees it. Two probes of the
// same application, title and process give the same `window_id`; any change
// gives another one, so a title change is a new window for the engine.
//
// Forms:
//  - probe form: "win_<digits>" identity, as the platform probe reports it;
//  - fallback form: no window in front ("Unknown" / "Unknown Window", pid 0);
//  - local-API form: a browser window whose title was replaced by the page
//    title a browser extension sent ("api_<12 hex digits>", classifier_override
//    "Local API");
//  - idle form: "idle_session" / "System Idle", made by the engine itself.
struct WindowInfo
{
    QString window_id;
    QString app_name;
    QString window_title;
    QString app_path;
    std::int64_t pid = 0;
    QString timestamp; // ISO text of the probe
    // Set only in the local-API form ("Local API"); empty means absent.
    QString classifier_override;

    bool operator==(const WindowInfo &) const = default;
};

Q_DECLARE_METATYPE(WindowInfo)
