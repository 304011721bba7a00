#include "uninstall/uninstall_window.h"

#include "base/data_folder.h"
#include "base/product.h"
#include "base/prompter.h"
#include "uninstall/uninstall_folder.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace mergix {

namespace {

// The logo shipped beside the program (or in its "resources" folder), read once.
const QImage& logo() {
    static const QImage image = [] {
        const QString dir = QCoreApplication::applicationDirPath();
        for (const QString& path : {dir + QStringLiteral("/OrvaneMergixAsterSmall.png"),
                                    dir + QStringLiteral("/resources/OrvaneMergixAsterSmall.png")}) {
            QImage found(path);
            if (!found.isNull()) {
                return found;
            }
        }
        return QImage();
    }();
    return image;
}

// Shows the logo, or the product's initial in a ring when the picture is missing.
class logo_canvas : public QWidget {
public:
    explicit logo_canvas(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!logo().isNull()) {
            painter.drawImage(QPoint(0, 0), logo());
            return;
        }
        painter.setPen(QPen(palette().color(QPalette::WindowText), 3));
        painter.drawEllipse(rect().adjusted(3, 3, -3, -3));
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(height() / 2);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, product_name().left(1));
    }
};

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

    Canvas1 = new logo_canvas(this);
    Canvas1->setGeometry(275, 22, 50, 50);
    PushButton1 = bold_button(QStringLiteral("YES"), this);
    PushButton1->setGeometry(314, 221, 80, 44);
    connect(PushButton1, &QPushButton::clicked, this, &uninstall_window::PushButton1_Action);
    PushButton2 = bold_button(QStringLiteral("QUIT"), this);
    PushButton2->setGeometry(207, 221, 80, 44);
    connect(PushButton2, &QPushButton::clicked, this, &uninstall_window::PushButton2_Action);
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
    setWindowTitle(actual_product_name + QStringLiteral(" Unistaller"));
}

void uninstall_window::PushButton1_Action() {
    if (uninstall_app->isChecked()) {
        current_prompter().message(uninstall_data_folder(data_folder_path(), actual_product_name).message);
    }
    close();
}

void uninstall_window::PushButton2_Action() {
    close();
}

uninstall_window* uninstall_instance() {
    static QPointer<uninstall_window> window;
    if (!window) {
        window = new uninstall_window;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    return window;
}

} // namespace mergix
