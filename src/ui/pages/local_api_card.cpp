#include "ui/pages/local_api_card.h"

#include "ui/app_context.h"
#include "ui/pages/card.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"
#include "utils/config_manager.h"
#include "utils/setting_keys.h"
#include "api/api_token.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

LocalApiCard::LocalApiCard(AppContext &context, QWidget *parent) : QFrame(parent), context_(context)
{
    style_as_card(this);

    auto *api_layout = new QVBoxLayout(this);
    api_layout->setContentsMargins(30, 20, 30, 20);
    api_layout->setSpacing(12);

    api_layout->addWidget(make_card_title(QStringLiteral("LOCALHOST API"), this));

    lbl_api_desc = new QLabel(QStringLiteral("REST API на localhost для интеграции с внешними инструментами "
                                             "(Obsidian, Raycast, скрипты, n8n, Make)."),
                              this);
    lbl_api_desc->setObjectName(QStringLiteral("lbl_api_desc"));
    lbl_api_desc->setWordWrap(true);
    api_layout->addWidget(lbl_api_desc);

    api_layout->addLayout(_build_server_row());

    api_layout->addLayout(_build_token_row());

    curl_example = new QLabel(this);
    curl_example->setObjectName(QStringLiteral("curl_example"));
    curl_example->setTextFormat(Qt::RichText);
    curl_example->setTextInteractionFlags(Qt::TextSelectableByMouse);
    api_layout->addWidget(curl_example);
    _restyle();

    // A server started elsewhere (the window at start-up) may have made the
    // token: the field follows the stored one.
    connect(&context_, &AppContext::settingChanged, this, [this](const QString &key) {
        if (key == QLatin1String(setting_keys::api_token))
            _refresh_api_token_display();
    });
    connect(&context_, &AppContext::themeChanged, this, [this] { _restyle(); });
}

// The server's switch and its port, as the settings hold them.
QHBoxLayout *LocalApiCard::_build_server_row()
{
    auto *api_row = new QHBoxLayout();
    chk_api_enabled = new QCheckBox(QStringLiteral("Включить LocalAPI"), this);
    chk_api_enabled->setObjectName(QStringLiteral("chk_api_enabled"));
    chk_api_enabled->setChecked(context_.config().local_api_enabled());
    connect(chk_api_enabled, &QCheckBox::toggled, this, &LocalApiCard::_toggle_api);
    api_row->addWidget(chk_api_enabled);
    api_row->addSpacing(20);
    api_row->addWidget(new QLabel(QStringLiteral("Порт:"), this));
    spin_api_port = new QSpinBox(this);
    spin_api_port->setObjectName(QStringLiteral("spin_api_port"));
    spin_api_port->setRange(1024, 65535);
    spin_api_port->setValue(context_.config().local_api_port());
    spin_api_port->setFixedWidth(90);
    connect(spin_api_port, &QSpinBox::valueChanged, this,
            [this](int port) { context_.config().set_local_api_port(port); });
    api_row->addWidget(spin_api_port);
    api_row->addStretch();
    return api_row;
}

// The stored token (read-only, masked), and its show, copy and regenerate buttons.
QHBoxLayout *LocalApiCard::_build_token_row()
{
    auto *token_row = new QHBoxLayout();
    token_row->addWidget(new QLabel(QStringLiteral("API токен:"), this));
    input_api_token = new QLineEdit(this);
    input_api_token->setObjectName(QStringLiteral("input_api_token"));
    input_api_token->setReadOnly(true);
    // Shown where the field is empty, never masked.
    input_api_token->setPlaceholderText(QStringLiteral("(не сгенерирован)"));
    const QString token = context_.config().api_token();
    _show_token(token.isEmpty() ? QStringLiteral("(не сгенерирован)") : token);
    token_row->addWidget(input_api_token, 1);
    btn_show_token = new QPushButton(QStringLiteral("👁"), this);
    btn_show_token->setObjectName(QStringLiteral("btn_show_token"));
    btn_show_token->setFixedWidth(32);
    // The narrow button gives its glyph the room and size to be read.
    btn_show_token->setStyleSheet(QStringLiteral("padding: 0px; font-size: 16px;"));
    btn_show_token->setToolTip(QStringLiteral("Показать/скрыть токен"));
    btn_show_token->setCursor(Qt::PointingHandCursor);
    connect(btn_show_token, &QPushButton::clicked, this, &LocalApiCard::_toggle_token_echo);
    token_row->addWidget(btn_show_token);
    btn_copy_token = new QPushButton(QStringLiteral("Копировать"), this);
    btn_copy_token->setObjectName(QStringLiteral("btn_copy_token"));
    btn_copy_token->setCursor(Qt::PointingHandCursor);
    connect(btn_copy_token, &QPushButton::clicked, this, &LocalApiCard::_copy_token);
    token_row->addWidget(btn_copy_token);
    btn_regen_token = new QPushButton(QStringLiteral("Перегенерировать"), this);
    btn_regen_token->setObjectName(QStringLiteral("btn_danger"));
    btn_regen_token->setToolTip(QStringLiteral("Старый токен станет недействительным!"));
    btn_regen_token->setCursor(Qt::PointingHandCursor);
    connect(btn_regen_token, &QPushButton::clicked, this, &LocalApiCard::_regen_token);
    token_row->addWidget(btn_regen_token);
    return token_row;
}

void LocalApiCard::_restyle()
{
    const ColorTable &colors = context_.colors();
    lbl_api_desc->setStyleSheet(QStringLiteral("color:") + colors.text_dim + QStringLiteral("; font-size: 12px;"));
    curl_example->setText(QStringLiteral("<code style='font-size:11px; color:") + colors.text_dim
                          + QStringLiteral(";'>curl -H \"Authorization: Bearer &lt;token&gt;\" "
                                           "http://127.0.0.1:7171/status</code>"));
}

void LocalApiCard::_toggle_api(bool enabled)
{
    context_.config().set_local_api_enabled(enabled);
    if (enabled) {
        context_.shell().start_local_api();
        _refresh_api_token_display();
    } else {
        context_.shell().stop_local_api();
    }
}

void LocalApiCard::_refresh_api_token_display()
{
    _show_token(context_.config().api_token());
}

void LocalApiCard::_show_token(const QString &text)
{
    input_api_token->setText(text);
    // Only a real token is masked: the empty field's placeholder and the
    // text of a token not made yet read as they are.
    const bool token = !text.isEmpty() && text != QStringLiteral("(не сгенерирован)");
    input_api_token->setEchoMode(token && token_hidden_ ? QLineEdit::Password : QLineEdit::Normal);
}

void LocalApiCard::_toggle_token_echo()
{
    token_hidden_ = !token_hidden_;
    _show_token(input_api_token->text());
}

void LocalApiCard::_copy_token()
{
    // The stored token, not the field's text (which may be the placeholder).
    QApplication::clipboard()->setText(context_.config().api_token());
    context_.shell().log_msg(QStringLiteral("📋 API токен скопирован в буфер обмена"));
}

void LocalApiCard::_regen_token()
{
    const QString token = local_api::make_api_token();
    context_.config().set_api_token(token);
    _show_token(token);
    // A running server keeps the token it started with: restart it.
    if (context_.shell().local_api_running()) {
        context_.shell().stop_local_api();
        context_.shell().start_local_api();
    }
    context_.shell().log_msg(QStringLiteral("🔑 API токен перегенерирован"));
}
