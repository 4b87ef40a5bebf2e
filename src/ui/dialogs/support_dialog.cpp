#include "ui/dialogs/support_dialog.h"

#include "ui/pixmaps.h"
#include "ui/theme.h"
#include "utils/assets_b64.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef TEMPOVIA_SUPPORT_EMAIL
#define TEMPOVIA_SUPPORT_EMAIL "support@example.invalid"
#endif
#ifndef TEMPOVIA_SUPPORT_MESSENGER
#define TEMPOVIA_SUPPORT_MESSENGER "@tempovia_support"
#endif
#ifndef TEMPOVIA_SUPPORT_URL
#define TEMPOVIA_SUPPORT_URL "https://support.example.invalid/"
#endif

QString SupportDialog::support_email() { return QStringLiteral(TEMPOVIA_SUPPORT_EMAIL); }
QString SupportDialog::messenger_contact() { return QStringLiteral(TEMPOVIA_SUPPORT_MESSENGER); }
QUrl SupportDialog::support_url() { return QUrl(QStringLiteral(TEMPOVIA_SUPPORT_URL)); }

SupportDialog::SupportDialog(const ColorTable &colors, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("support_dialog"));
    setWindowTitle(QStringLiteral("Служба поддержки Kelvarn"));
    setFixedSize(450, 300);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 25, 25, 25);
    layout->setSpacing(15);

    lbl_title = new QLabel(QStringLiteral("Нужна помощь?"), this);
    lbl_title->setObjectName(QStringLiteral("lbl_support_title"));
    lbl_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: ") + colors.text_main
                             + QStringLiteral(";"));
    lbl_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbl_title);

    lbl_description = new QLabel(QStringLiteral("Если у вас возникли технические проблемы, вопросы или предложения "
                                                "по улучшению программы, напишите нам."),
                                 this);
    lbl_description->setObjectName(QStringLiteral("lbl_support_description"));
    lbl_description->setWordWrap(true);
    lbl_description->setStyleSheet(QStringLiteral("font-size: 13px; color: ") + colors.text_dim
                                   + QStringLiteral("; text-align: center;"));
    lbl_description->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbl_description);

    layout->addSpacing(10);

    auto *grid = new QGridLayout();
    grid->setSpacing(10);
    const QString contact_style =
        QStringLiteral("font-size: 14px; font-weight: bold; color: ") + colors.text_main + QStringLiteral(";");
    const auto contact_row = [&](int row, const char *icon_b64, const QString &text, QLabel *&icon, QLabel *&label,
                                 const char *name) {
        icon = new QLabel(this);
        icon->setObjectName(QString::fromLatin1(name) + QStringLiteral("_icon"));
        icon->setPixmap(embedded_pixmap(icon_b64, QSize(20, 20)));
        grid->addWidget(icon, row, 1, Qt::AlignRight | Qt::AlignVCenter);
        label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setStyleSheet(contact_style);
        grid->addWidget(label, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
    };
    contact_row(0, EMAIL_ICON_B64, support_email(), lbl_email_icon, lbl_email, "lbl_support_email");
    contact_row(1, TG_ICON_B64, messenger_contact(), lbl_tg_icon, lbl_tg, "lbl_support_messenger");
    // The icons right-aligned, the contacts left-aligned beside them, the
    // two rows centred as a block under the texts.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    layout->addStretch();

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    btn_close = new QPushButton(QStringLiteral("Закрыть"), this);
    btn_close->setObjectName(QStringLiteral("btn_support_close"));
    btn_site = new QPushButton(QStringLiteral("Перейти на сайт поддержки"), this);
    btn_site->setObjectName(QStringLiteral("btn_primary"));
    for (QPushButton *button : {btn_close, btn_site}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(36);
        button->setAutoDefault(false);
        buttons->addWidget(button, 1);
    }
    connect(btn_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn_site, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(support_url()); });
    layout->addLayout(buttons);
}
