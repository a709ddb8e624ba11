#pragma once
// Test fixture piece: points the settings store at a fresh folder of its own for the lifetime of
// the object, so every test starts with no settings and never sees another test's (or the
// user's) values. The folders are removed afterwards.
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace gf::test {

class TempRegistry {
public:
    TempRegistry() { Use(std::make_unique<QTemporaryDir>()); }

    QString FileName() const { return RegistryFileName(); }

    // Makes the next store opened read the file from disk afresh: QSettings keeps parsed files
    // in a per-process cache, so the file moves to a name no QSettings object has seen yet.
    // Every TRegistry must be gone (its changes written) before this.
    void Reload() {
        const QString old = FileName();
        auto next = std::make_unique<QTemporaryDir>();
        const QFileInfo info(old);
        const QString folder = next->path() + u'/' + info.dir().dirName();
        QDir().mkpath(folder);
        if (info.exists())
            QFile::copy(old, folder + u'/' + info.fileName());
        Use(std::move(next));
    }

    // Replaces the file's content (the store must not have read it yet, or call Reload after).
    void WriteFile(const QByteArray& content) {
        QDir().mkpath(QFileInfo(FileName()).path());
        QFile file(FileName());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
    }

    QByteArray ReadFile() const {
        QFile file(FileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void Use(std::unique_ptr<QTemporaryDir> dir) {
        QSettings::setPath(RegistryFormat(), QSettings::UserScope, dir->path());
        dirs_.push_back(std::move(dir));
    }

    std::vector<std::unique_ptr<QTemporaryDir>> dirs_;
};

} // namespace gf::test
