#pragma once
// The about box: the program's name and version, its maker with a contact
// link (to the build's maintainer), a notice, and a small screen effect
// behind a double click on the picture.
#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lv {

class TClickLabel;

class TFormAcerca : public QDialog {
    Q_OBJECT
public:
    // The contact is the maintainer the build was made with.
    explicit TFormAcerca(QWidget* parent = nullptr);
    // The contact from `maintainer`, "Name <address>" (see MailContactFrom).
    TFormAcerca(const QString& maintainer, QWidget* parent);

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    TClickLabel* Label3 = nullptr;      // the contact: a mail link where there is an address
    QFrame* Panel2 = nullptr;
    TClickLabel* Image1 = nullptr;      // the program's picture
    QPlainTextEdit* Memo1 = nullptr;    // the notice
    QPushButton* BitBtn1 = nullptr;

    // How long the hidden effect's pattern stays on the screen.
    int HiddenEffectHoldMs = 1500;

private:
    QString contactAddress_; // empty: no mail link

public slots:
    void Label3Click();
    void Image1DblClick();
};

} // namespace lv
