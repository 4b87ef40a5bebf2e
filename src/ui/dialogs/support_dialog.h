#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class QLabel;
class QPushButton;
struct ColorTable;

// "Служба поддержки Kelvarn": the maker's support e-mail and messenger
// contact and a button that opens the support page in the browser (the
// dialog stays open). Built anew at each opening in the look in force; it
// keeps no state. The contacts are values of the build.
class SupportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SupportDialog(const ColorTable &colors, QWidget *parent = nullptr);

    static QString support_email();
    static QString messenger_contact();
    static QUrl support_url();

    QLabel *lbl_title = nullptr;
    QLabel *lbl_description = nullptr;
    QLabel *lbl_email_icon = nullptr;
    QLabel *lbl_email = nullptr;
    QLabel *lbl_tg_icon = nullptr;
    QLabel *lbl_tg = nullptr;
    QPushButton *btn_close = nullptr;
    QPushButton *btn_site = nullptr;
};
