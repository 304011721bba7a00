/*
 * Holds the one store in force and decides where the SQL password comes from and when a failure to
 * keep it is reported. The store and the notice flag are function statics shared by the whole
 * program, without locking.
 */
#include "settings/secret_store.h"

namespace mergix {

namespace {

class no_secret_store : public secret_store {
public:
    // An empty result has the default state, unavailable.
    read_result read(const QString&) override { return {}; }
    bool write(const QString&, const QString&) override { return false; }
};

std::unique_ptr<secret_store>& installed() {
    static std::unique_ptr<secret_store> store = std::make_unique<no_secret_store>();
    return store;
}

bool& notice_given() {
    static bool given = false;
    return given;
}

} // namespace

secret_store& current_secret_store() {
    return *installed();
}

std::unique_ptr<secret_store> install_secret_store(std::unique_ptr<secret_store> store) {
    // After the swap `store` holds the old one. Installing null would leave current_secret_store()
    // nothing to refer to.
    std::swap(installed(), store);
    return store;
}

QString sql_password_key() {
    return QStringLiteral("SQL password");
}

QString resolve_sql_password(const QString& stored_field, const QString& session_password) {
    if (!stored_field.isEmpty()) {
        return stored_field;
    }
    const secret_store::read_result r = current_secret_store().read(sql_password_key());
    switch (r.state) {
    case secret_store::status::found:
        return r.value;
    case secret_store::status::not_found:
        return QString();
    case secret_store::status::unavailable:
        break;
    }
    return session_password;
}

result<void> store_sql_password(const QString& password) {
    // The write comes first, so it is tried on each call, even after the notice. A failed removal
    // (empty password) neither reports nor uses up the notice.
    if (current_secret_store().write(sql_password_key(), password) || password.isEmpty() || notice_given()) {
        return {};
    }
    notice_given() = true;
    return failure(no_secret_store_message());
}

QString no_secret_store_message() {
    return QStringLiteral("No secret store is running. The SQL password is kept for this session only.");
}

void reset_secret_store_notice() {
    notice_given() = false;
}

} // namespace mergix
