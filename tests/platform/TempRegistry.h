#pragma once
// Test fixture piece: points the settings store at a fresh folder of its own for the lifetime of
// the object, so every test starts with no settings and never sees another test's (or the
// user's) values. The folder is removed afterwards.
#include "platform/Registry.h"

#include <QSettings>
#include <QTemporaryDir>

namespace gf::test {

class TempRegistry {
public:
    TempRegistry() { QSettings::setPath(RegistryFormat(), QSettings::UserScope, dir_.path()); }
    QString FileName() const { return RegistryFileName(); }

private:
    QTemporaryDir dir_;
};

} // namespace gf::test
