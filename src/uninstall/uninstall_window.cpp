/*
 * Builds the uninstall window and carries out its choice. The constructor places the controls and
 * then calls event_open, which fills in what depends on the product: the caption, the logo and the
 * title. YES hands the data folder and actual_product_name to uninstall_data_folder, while QUIT
 * only closes.
 */
#include "uninstall/uninstall_window.h"

#include "base/data_folder.h"
#include "base/logo_pictures.h"
#include "base/product.h"
#include "base/prompter.h"
#include "uninstall/uninstall_folder.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

namespace mergix {

namespace {

QPushButton* bold_button(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    button->setAutoDefault(false);
    return button;
}

} // namespace

uninstall_window::uninstall_window(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(600, 400);

    Canvas1 = new QLabel(this);
    Canvas1->setGeometry(275, 22, 50, 50);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    PushButton1 = bold_button(QStringLiteral("YES"), this);
    PushButton1->setGeometry(314, 221, 80, 44);
    connect(PushButton1, &QPushButton::clicked, this, &uninstall_window::PushButton1_Action);
    PushButton2 = bold_button(QStringLiteral("QUIT"), this);
    PushButton2->setGeometry(207, 221, 80, 44);
    connect(PushButton2, &QPushButton::clicked, this, &uninstall_window::PushButton2_Action);
    // The box starts unticked, so YES alone removes nothing. event_open replaces this caption with
    // one that names the product.
    uninstall_app = new QCheckBox(QStringLiteral("Uninstall"), this);
    uninstall_app->setGeometry(210, 119, 200, 20);
    QFont bold = uninstall_app->font();
    bold.setBold(true);
    uninstall_app->setFont(bold);
    setTabOrder(PushButton1, PushButton2);
    setTabOrder(PushButton2, uninstall_app);

    event_open();
}

void uninstall_window::event_open() {
    actual_product_name = product_name();
    uninstall_app->setText(QStringLiteral("Uninstall ") + actual_product_name);
    if (const QImage* logo = logo_aster_picture()) {
        Canvas1->setPixmap(QPixmap::fromImage(*logo));
    }
    setWindowTitle(actual_product_name + QStringLiteral(" Unistaller"));
}

// The message is shown whatever the outcome, so a refused or incomplete removal is told too, and
// the window is closed either way. With the box unticked YES does the same as QUIT.
void uninstall_window::PushButton1_Action() {
    if (uninstall_app->isChecked()) {
        current_prompter().message(uninstall_data_folder(data_folder_path(), actual_product_name).message);
    }
    close();
}

void uninstall_window::PushButton2_Action() {
    close();
}

// The QPointer turns null by itself when the window is destroyed, and WA_DeleteOnClose destroys it
// on closing, so a later call makes a new window instead of returning a dangling pointer.
uninstall_window* uninstall_instance() {
    static QPointer<uninstall_window> window;
    if (!window) {
        window = new uninstall_window;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    return window;
}

} // namespace mergix
