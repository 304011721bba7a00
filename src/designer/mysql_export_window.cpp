#include "designer/mysql_export_window.h"

#include "base/file_types.h"
#include "base/program_settings.h"
#include "base/prompter.h"
#include "data/data_choice.h"
#include "ui/common/tool_window.h"

#include <QFileInfo>
#include <QPointer>

namespace mergix {

namespace {

QLabel* right_label(QWidget* parent, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(x, y, 100, 20);
    return label;
}

QLineEdit* field(QWidget* parent, int x, int y, int w) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(x, y, w, 22);
    return edit;
}

QPushButton* button(QWidget* parent, const QString& caption, int y) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(250, y, 200, 20);
    b->setAutoDefault(false);
    return b;
}

} // namespace

get_sql::get_sql(const sql_settings& defaults, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("SQL to TSV"));
    resize(600, 390);
    setModal(true);

    // Created in the order of the keyboard focus.
    right_label(this, QStringLiteral("MySQL Host"), 140, 50);
    sql_host = field(this, 250, 50, 104);
    right_label(this, QStringLiteral("MySQL Port"), 140, 80);
    sql_port = field(this, 250, 80, 104);
    right_label(this, QStringLiteral("Username"), 140, 140);
    sql_user = field(this, 250, 140, 104);
    sql_user->setEchoMode(QLineEdit::Password);
    right_label(this, QStringLiteral("Password"), 140, 170);
    sql_pass = field(this, 250, 170, 104);
    sql_pass->setEchoMode(QLineEdit::Password);
    connect_button = button(this, QStringLiteral("Connect to Database"), 200);
    sql_table = new QComboBox(this);
    sql_table->setGeometry(250, 230, 200, 20);
    right_label(this, QStringLiteral("Table Name"), 140, 230);
    convert_button = button(this, QStringLiteral("Convert to TSV"), 260);
    close_button = button(this, QStringLiteral("Close"), 320);
    right_label(this, QStringLiteral("Database"), 140, 110);
    sql_db = field(this, 250, 110, 200);
    disconnect_button = button(this, QStringLiteral("Disconnect Database"), 290);
    setTabOrder(sql_host, sql_port);
    setTabOrder(sql_port, sql_user);
    setTabOrder(sql_user, sql_pass);
    setTabOrder(sql_pass, connect_button);
    setTabOrder(connect_button, sql_table);
    setTabOrder(sql_table, convert_button);
    setTabOrder(convert_button, close_button);
    setTabOrder(close_button, sql_db);
    setTabOrder(sql_db, disconnect_button);

    for (QLineEdit* f : {sql_host, sql_port, sql_user, sql_pass, sql_db}) {
        connect(f, &QLineEdit::textChanged, this, &get_sql::field_rule);
    }
    connect(connect_button, &QPushButton::clicked, this, &get_sql::connect_button_Action);
    connect(sql_table, &QComboBox::currentIndexChanged, this, &get_sql::sql_table_Change);
    connect(convert_button, &QPushButton::clicked, this, &get_sql::convert_button_Action);
    connect(disconnect_button, &QPushButton::clicked, this, &get_sql::disconnect_button_Action);
    connect(close_button, &QPushButton::clicked, this, &get_sql::close_button_Action);

    connect_button->setEnabled(false);
    sql_host->setText(defaults.host);
    sql_port->setText(defaults.port);
    sql_db->setText(defaults.database);
    sql_user->setText(defaults.user);
    sql_pass->setText(defaults.password);
    field_rule();
    disconnect_button->setEnabled(false);
    convert_button->setEnabled(false);
}

get_sql::~get_sql() = default;

void get_sql::field_rule() {
    bool all = true;
    for (QLineEdit* f : {sql_host, sql_port, sql_db, sql_user, sql_pass}) {
        all = all && !f->text().isEmpty();
    }
    connect_button->setEnabled(all);
}

void get_sql::close_database() {
    if (db01_) {
        db01_->close();
    }
}

void get_sql::connect_button_Action() {
    db01_ = std::make_unique<mysql_session>();
    const mysql_connection_params params{sql_host->text(), sql_port->text(), sql_db->text(), sql_user->text(),
                                         sql_pass->text()};
    if (!db01_->connect(params)) {
        current_prompter().message(QStringLiteral("Error in Database connection : ") + db01_->error());
        close_database();
        return;
    }
    current_prompter().message(QStringLiteral("Database Connected"));
    QStringList tables;
    if (!db01_->tables(tables)) {
        current_prompter().message(QStringLiteral("Error in Database connection : ") + db01_->error());
    }
    sql_table->clear();
    sql_table->addItem(QStringLiteral("Select a Table"));
    sql_table->addItems(tables);
    sql_table->setCurrentIndex(0);
    convert_button->setEnabled(false);
    disconnect_button->setEnabled(true);
}

void get_sql::sql_table_Change() {
    convert_button->setEnabled(sql_table->currentIndex() > 0);
}

void get_sql::convert_button_Action() {
    const QString table = sql_table->currentText();
    if (!connected()) {
        // The connection was closed (a cancelled save, a failed Connect): say so instead of failing.
        current_prompter().message(
            QStringLiteral("Error in Database connection : Not connected to a database"));
        return;
    }
    QStringList columns;
    if (!db01_->columns(table, columns)) {
        current_prompter().message(QStringLiteral("Error in Database connection : ") + db01_->error());
        return;
    }
    const QString path = current_prompter().save_file(QString(), table + QStringLiteral(".txt"),
                                                      file_type_data_text().name_filter());
    if (path.isEmpty()) {
        close_database();
        return;
    }
    const mysql_export_result r = db01_->export_table(table, path);
    if (!r.ok) {
        current_prompter().message(QStringLiteral("Unable to write ") + QFileInfo(path).fileName() +
                                   QStringLiteral(" : ") + r.error);
        return;
    }
    QString message = QStringLiteral("Tab Separated Vaule file named ") + QFileInfo(path).fileName() +
                      QStringLiteral(" created.");
    if (r.escaped > 0) {
        message += QLatin1Char('\r') + QString::number(r.escaped) +
                   QStringLiteral(" values holding Tab, CR, LF or a backslash were written with the escapes "
                                  "\\t, \\r, \\n and \\\\.");
    }
    current_prompter().message(message);
}

void get_sql::disconnect_button_Action() {
    close_database();
    sql_table->clear();
    connect_button->setEnabled(true);
    convert_button->setEnabled(false);
    disconnect_button->setEnabled(false);
}

void get_sql::close_button_Action() {
    close_database();
    close();
}

get_sql* get_sql_instance(const sql_settings& defaults, QWidget* parent) {
    return single_instance<get_sql>([&] { return new get_sql(defaults, parent); });
}

void show_sql_export(const sql_settings& defaults, QWidget* parent) {
    get_sql_instance(defaults, parent)->exec();
}

} // namespace mergix
