// The desktop's secret store (the system keyring) through QtKeychain.
//
// Install it at start-up: install_secret_store(std::make_unique<qt_secret_store>()). It never falls back
// to storing secrets in a settings file.
#pragma once

#include "settings/secret_store.h"

namespace mergix {

class qt_secret_store : public secret_store {
public:
    read_result read(const QString& key) override;
    bool write(const QString& key, const QString& value) override;
};

} // namespace mergix
