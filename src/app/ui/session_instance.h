#pragma once
// One window per user session. The first program to start registers the name
// "org.tarnwick.Tarnwick" on the session bus and takes the files that later starts hand to
// it (the "AddFiles" method of the object "/org/tarnwick/Tarnwick"); a later start hands its
// files over and ends, so "Open With" on five files in turn gives one list of five rows.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <functional>

namespace tarnwick::ui {

inline constexpr const char* SessionServiceName = "org.tarnwick.Tarnwick";
inline constexpr const char* SessionObjectPath = "/org/tarnwick/Tarnwick";

class SessionInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tarnwick.Tarnwick")
public:
    // `received` runs on the window thread for every hand-over (its file list may be empty:
    // the window is only brought forward then).
    SessionInstance(QDBusConnection bus, std::function<void(const QStringList&)> received,
                    QObject* parent = nullptr);
    ~SessionInstance() override;

    // Registers the object and then the name. False when another program holds the name.
    bool Register();

    // Hands the files to the program that holds the name, and waits for its answer. False
    // when nobody answers (no such program, or it is not responding).
    static bool HandOver(QDBusConnection bus, const QStringList& files);

public slots:
    // The bus method: absolute paths of the files to add.
    void AddFiles(const QStringList& paths);

private:
    QDBusConnection bus_;
    std::function<void(const QStringList&)> received_;
    bool registered_ = false;
};

} // namespace tarnwick::ui
