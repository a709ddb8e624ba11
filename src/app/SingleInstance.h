#pragma once
// One running editor per user: the first start listens on a local socket named after
// "GlyphforgeMutex"; a later start asks it to come to the front and then ends.
#include <QObject>
#include <QString>

class QLocalServer;

namespace gf {

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // key: the name the instances meet under (per user).
    explicit TSingleInstance(const QString& key = DefaultKey(), QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Asks a running instance to come forward. True when one answered: this start should end.
    bool SignalRunningInstance(int timeoutMs = 1000);
    // Starts listening; false when that was impossible (the program then runs on its own).
    bool Listen();

    static QString DefaultKey();

signals:
    // Another start of the program asked this one to restore and raise its window.
    void RaiseRequested();

private:
    QString key_;
    QLocalServer* server_ = nullptr;
};

} // namespace gf
