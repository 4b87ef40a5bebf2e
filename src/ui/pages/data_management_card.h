#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>

class AppContext;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QProgressDialog;
class QPushButton;

// The card "УПРАВЛЕНИЕ ДАННЫМИ" of the rules page: automatic deletion of old
// history (retention), deletion of a chosen range of dates, and the effects
// of the settings card's autostart and encryption boxes (the start with the
// system through the platform layer; the switch of the database file).
//
// The deletion and the switch of encryption run on a worker thread behind a
// modal wait box: the window keeps painting while the file is rewritten. GUI
// thread only.
class DataManagementCard : public QFrame
{
    Q_OBJECT
public:
    explicit DataManagementCard(AppContext &context, QWidget *parent = nullptr);
    ~DataManagementCard() override;

    // The retention entries, in the combo's order, and their days.
    static int retention_days_of(int index);
    static int retention_index_of(int days);

    // The settings card wrote `auto_start_enabled`: the entry of the system's
    // autostart follows it.
    void _toggle_autostart(bool enabled);
    void _on_retention_changed(int index);
    void _on_manual_delete_clicked();
    // `box` was clicked by the user and already shows the new state.
    void _toggle_encryption(QCheckBox *box);

    // True while a deletion or a switch of encryption runs.
    bool busy() const { return !wait_box_.isNull(); }

    QComboBox *combo_retention = nullptr;
    QDateEdit *date_del_from = nullptr;
    QDateEdit *date_del_to = nullptr;
    QPushButton *btn_manual_del = nullptr;

Q_SIGNALS:
    // A deletion ended (whatever its outcome).
    void deletion_finished(bool success);
    // A switch of encryption ended; on success the program is about to end.
    void encryption_finished(bool success);

private:
    // What a switch of encryption answers on its worker thread.
    struct SwitchOutcome
    {
        bool success = false;
        QStringList kept_copies; // copies in "backups" left in their old form
    };

    void _show_wait_box(const QString &text);
    void _close_wait_box();
    void _encrypt(QCheckBox *box);
    void _decrypt(QCheckBox *box);
    void _after_switch(QCheckBox *box, bool encrypt, const SwitchOutcome &outcome);

    AppContext &context_;
    int retention_index_ = 1; // the entry shown before the last change
    QPointer<QProgressDialog> wait_box_;
};
