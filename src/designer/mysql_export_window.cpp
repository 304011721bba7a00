/*
 * Runs a dialog that takes a user from connection fields to a database session, a table list and
 * an exported file. The buttons carry the state: filled fields enable Connect, a successful
 * connection fills the list and enables Disconnect, and a chosen table enables Convert. The
 * handlers share one session object, which may be absent or closed, so Convert tests it before
 * use. The export itself runs on a worker thread while a local event loop keeps the window
 * painting and the window stays disabled.
 */
#include "designer/mysql_export_window.h"

#include "base/file_types.h"
#include "base/program_settings.h"
#include "base/prompter.h"
#include "base/text_helpers.h"
#include "data/data_choice.h"
#include "ui/common/place.h"
#include "ui/common/tool_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <thread>

namespace mergix {

get_sql::get_sql(const sql_settings& defaults, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("SQL to TSV"));
    resize(600, 390);
    setModal(true);

    // Created in the order of the keyboard focus.
    place_caption(this, QStringLiteral("MySQL Host"), 140, 50, 100);
    sql_host = place(new QLineEdit(this), 250, 50, 104, 22);
    place_caption(this, QStringLiteral("MySQL Port"), 140, 80, 100);
    sql_port = place(new QLineEdit(this), 250, 80, 104, 22);
    place_caption(this, QStringLiteral("Username"), 140, 140, 100);
    sql_user = place(new QLineEdit(this), 250, 140, 104, 22);
    sql_user->setEchoMode(QLineEdit::Password);
    place_caption(this, QStringLiteral("Password"), 140, 170, 100);
    sql_pass = place(new QLineEdit(this), 250, 170, 104, 22);
    sql_pass->setEchoMode(QLineEdit::Password);
    connect_button = place(new QPushButton(QStringLiteral("Connect to Database"), this), 250, 200, 200, 20);
    sql_table = place(new QComboBox(this), 250, 230, 200, 20);
    place_caption(this, QStringLiteral("Table Name"), 140, 230, 100);
    convert_button = place(new QPushButton(QStringLiteral("Convert to TSV"), this), 250, 260, 200, 20);
    close_button = place(new QPushButton(QStringLiteral("Close"), this), 250, 320, 200, 20);
    place_caption(this, QStringLiteral("Database"), 140, 110, 100);
    sql_db = place(new QLineEdit(this), 250, 110, 200, 22);
    disconnect_button =
        place(new QPushButton(QStringLiteral("Disconnect Database"), this), 250, 290, 200, 20);
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter in a text field
    // would then press one of them. Turning it off leaves each action to a deliberate click.
    for (QPushButton* b : {connect_button, convert_button, close_button, disconnect_button}) {
        b->setAutoDefault(false);
    }
    setTabOrder(sql_host, sql_port);
    setTabOrder(sql_port, sql_user);
    setTabOrder(sql_user, sql_pass);
    setTabOrder(sql_pass, connect_button);
    setTabOrder(connect_button, sql_table);
    setTabOrder(sql_table, convert_button);
    setTabOrder(convert_button, close_button);
    setTabOrder(close_button, sql_db);
    setTabOrder(sql_db, disconnect_button);

    // The signals are connected only after all the widgets exist, because the handlers touch
    // several of them: filling one field below already makes field_rule read all five.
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
    // setText emits textChanged only when the text really changes, so empty defaults would trigger
    // no check. This call sets the Connect button in every case.
    field_rule();
    disconnect_button->setEnabled(false);
    convert_button->setEnabled(false);
}

get_sql::~get_sql() = default;

// Connect needs at least one character in each of the five fields. The texts are not trimmed, so a
// single space counts as filled.
void get_sql::field_rule() {
    bool all = true;
    for (QLineEdit* f : {sql_host, sql_port, sql_db, sql_user, sql_pass}) {
        all = all && !f->text().isEmpty();
    }
    connect_button->setEnabled(all);
}

// Closes the connection but keeps the session object. The test covers a window in which Connect
// was never pressed, where there is no session yet.
void get_sql::close_database() {
    if (db01_) {
        db01_->close();
    }
}

// Each press starts with a new session, and the assignment destroys the previous one. On failure
// the error text is read before the session is closed, and the table list and the other buttons
// stay as they were.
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
    // A failed listing is reported but does not end the connection: the code goes on to fill the
    // list with what it has and enables Disconnect.
    if (!db01_->tables(tables)) {
        current_prompter().message(QStringLiteral("Error in Database connection : ") + db01_->error());
    }
    sql_table->clear();
    // The prompt takes index 0, so real tables start at index 1; sql_table_Change relies on this.
    sql_table->addItem(QStringLiteral("Select a Table"));
    sql_table->addItems(tables);
    sql_table->setCurrentIndex(0);
    convert_button->setEnabled(false);
    disconnect_button->setEnabled(true);
}

void get_sql::sql_table_Change() {
    // Index 0 is the prompt and -1 is an empty list; neither names a table to export.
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
    // The columns are queried before a file name is asked for, so a table that cannot be read is
    // reported before the user picks a file.
    if (!db01_->columns(table, columns)) {
        current_prompter().message(QStringLiteral("Error in Database connection : ") + db01_->error());
        return;
    }
    const QString path = current_prompter().save_file(QString(), proposed_file_name(table),
                                                      file_type_data_text().name_filter());
    // An empty path means that the save was cancelled. The connection is closed but the buttons
    // keep their state, so another press of Convert ends at the connection test above.
    if (path.isEmpty()) {
        close_database();
        return;
    }
    const mysql_export_result r = export_off_thread(table, path);
    if (!r.ok) {
        current_prompter().message(export_failure_message(path, r));
        return;
    }
    QString message = QStringLiteral("Tab Separated Vaule file named ") + QFileInfo(path).fileName() +
                      QStringLiteral(" created.");
    if (r.blanked > 0) {
        message +=
            QLatin1Char('\r') + blanked_note(r.blanked, QStringLiteral("value"), QStringLiteral("values"));
    }
    if (r.not_text > 0) {
        message += QLatin1Char('\r') + not_text_note(r.not_text, r.binary_columns);
    }
    current_prompter().message(message);
}

// Blocks the caller until the export has ended, while events are still handled. The worker uses
// the result, the loop and both arguments by reference, so it must be joined before this method
// returns.
mysql_export_result get_sql::export_off_thread(const QString& table, const QString& path) {
    mysql_export_result r;
    QEventLoop wait;
    exporting_ = true;
    setEnabled(false);
    std::thread worker([&] {
        r = db01_->export_table(table, path);
        // The quit is queued to the thread that owns the loop. If the export ends before
        // wait.exec() starts, the event waits there and still ends the loop, whereas a direct call
        // at that moment would be lost.
        QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    wait.exec();
    // Joining before `r` is read guarantees that the worker has finished writing it and no longer
    // uses the session.
    worker.join();
    setEnabled(true);
    exporting_ = false;
    return r;
}

// Disabling the window stops clicks, but a close request can still arrive as an event. Letting it
// through would close the window while the worker is using its session.
void get_sql::closeEvent(QCloseEvent* event) {
    if (exporting_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void get_sql::disconnect_button_Action() {
    close_database();
    sql_table->clear();
    connect_button->setEnabled(true);
    convert_button->setEnabled(false);
    disconnect_button->setEnabled(false);
}

// The session is closed first, because the window may be deleted once close() has taken effect.
void get_sql::close_button_Action() {
    close_database();
    close();
}

get_sql* get_sql_instance(const sql_settings& defaults, QWidget* parent) {
    return single_instance<get_sql>([&] { return new get_sql(defaults, parent); });
}

void show_sql_export(const sql_settings& defaults, QWidget* parent) {
    // exec() runs its own event loop, so this call returns only after the window has been closed.
    get_sql_instance(defaults, parent)->exec();
}

} // namespace mergix
