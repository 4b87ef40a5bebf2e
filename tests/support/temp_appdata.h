#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points APPDATA at a fresh temporary folder for the lifetime of the object and
// restores the previous value afterwards. Every test that touches the data
// folder uses one, so no test ever sees the user's data.
class TempAppData
{
public:
    TempAppData();
    ~TempAppData();
    TempAppData(const TempAppData &) = delete;
    TempAppData &operator=(const TempAppData &) = delete;

    QString root() const { return dir_.path(); }
    QString data_dir() const; // <root>/Tempovia/data (not created by this class)

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool had_previous_ = false;
};
