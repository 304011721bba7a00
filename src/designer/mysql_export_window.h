// The window "SQL to TSV": connects to a MySQL server, lists the tables of a database and writes a chosen
// table into a Tab-separated data file (see mysql_export.h for the file's form).
//
// The export runs on a thread of its own: the window repaints while the server answers and takes no clicks
// (nor a close) until the export has ended.
//
// Its fields start from the connection defaults (the session's sql_connection) each time it opens. The user
// name and the password are shown masked and handed to the database connection only.
#pragma once

#include "base/program_settings.h"
#include "data/mysql_export.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace mergix {

class get_sql : public QDialog {
public:
    explicit get_sql(const sql_settings& defaults, QWidget* parent = nullptr);
    ~get_sql() override;

    QLineEdit* sql_host;
    QLineEdit* sql_port;
    QLineEdit* sql_db;
    QLineEdit* sql_user;
    QLineEdit* sql_pass;
    QPushButton* connect_button;
    QComboBox* sql_table;
    QPushButton* convert_button;
    QPushButton* disconnect_button;
    QPushButton* close_button;

    bool connected() const { return db01_ && db01_->connected(); }

private:
    void field_rule();
    void connect_button_Action();
    void sql_table_Change();
    void convert_button_Action();
    void disconnect_button_Action();
    void close_button_Action();
    void close_database();
    mysql_export_result export_off_thread(const QString& table, const QString& path);
    void closeEvent(QCloseEvent* event) override;

    std::unique_ptr<mysql_session> db01_;
    bool exporting_ = false;
};

// The open export window, or a new one; it deletes itself when closed.
get_sql* get_sql_instance(const sql_settings& defaults, QWidget* parent = nullptr);

// Shows the export window modally (the designer's "SQL" button).
void show_sql_export(const sql_settings& defaults, QWidget* parent = nullptr);

} // namespace mergix
