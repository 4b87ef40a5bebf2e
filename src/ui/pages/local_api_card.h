#pragma once

#include <QFrame>

class AppContext;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The card "LOCALHOST API" of the rules page: the local REST server on and
// off, its port (taken at the next start), and its bearer token, shown
// masked, copied and renewed. The server itself is the window's
// (ShellActions::start_local_api / stop_local_api). GUI thread only.
class LocalApiCard : public QFrame
{
    Q_OBJECT
public:
    explicit LocalApiCard(AppContext &context, QWidget *parent = nullptr);

    void _toggle_api(bool enabled);
    void _regen_token();
    // The field shows the stored token (an empty one as an empty field).
    void _refresh_api_token_display();
    void _toggle_token_echo();
    void _copy_token();

    QCheckBox *chk_api_enabled = nullptr;
    QSpinBox *spin_api_port = nullptr;
    QLineEdit *input_api_token = nullptr;
    QPushButton *btn_show_token = nullptr;
    QPushButton *btn_copy_token = nullptr;
    QPushButton *btn_regen_token = nullptr;
    QLabel *curl_example = nullptr;

private:
    QHBoxLayout *_build_server_row();
    QHBoxLayout *_build_token_row();
    void _restyle();
    // Puts `text` into the token field, masked when it is a token and the
    // user has not chosen to see it.
    void _show_token(const QString &text);

    AppContext &context_;
    QLabel *lbl_api_desc = nullptr;
    bool token_hidden_ = true; // "👁" shows or hides a token
};
