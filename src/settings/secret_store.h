// The user's secret store, where the SQL password lives instead of a file.
//
// The program installs the store of the desktop (qt_secret_store: the system keyring through QtKeychain);
// tests install a fake. Until one is installed there is none, which behaves like a desktop without a
// running secret service: the password is then kept for the session only.
#pragma once

#include "base/result.h"

#include <QString>
#include <memory>

namespace mergix {

class secret_store {
public:
    enum class status {
        found,       // the entry exists; `value` holds it
        not_found,   // the store runs but holds no such entry
        unavailable, // no store is running or it refused access
    };
    struct read_result {
        status state = status::unavailable;
        QString value;
    };

    virtual ~secret_store() = default;

    // The entry `key`.
    virtual read_result read(const QString& key) = 0;

    // Stores `value` under `key`; an empty value removes the entry. False when the store is unavailable.
    virtual bool write(const QString& key, const QString& value) = 0;
};

// The store in force (a store that is always unavailable until one is installed).
secret_store& current_secret_store();

// Installs `store` and returns the one it replaces.
std::unique_ptr<secret_store> install_secret_store(std::unique_ptr<secret_store> store);

// The name of the SQL password's entry.
QString sql_password_key();

// The SQL password for a connection read from defaults.txt: the file's fifth field when it holds one
// (a file written before the password moved into the store), else the store's entry (empty when there is
// none). When the store is unavailable, `session_password` (what this session holds already) stays.
QString resolve_sql_password(const QString& stored_field, const QString& session_password);

// Puts `password` into the store. When the store is unavailable the password is kept for this session
// only, and the user is told so once per session: the first such call fails with no_secret_store_message(),
// later ones succeed.
result<void> store_sql_password(const QString& password);

// The message shown when no secret store is running.
QString no_secret_store_message();

// Lets the next failure to store be reported again (for tests).
void reset_secret_store_notice();

} // namespace mergix
