#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace velmora {

class UpdateHttp;
class UpdateInstaller;
class UpdateUi;

// Finds the newest version on the update servers, offers it and installs it.
// The requests run asynchronously: the program keeps running while a server
// is slow, and `finished` tells when a check has ended.
class AutoUpdater : public QObject {
    Q_OBJECT
public:
    AutoUpdater(QObject* app, QObject* parent = nullptr);
    ~AutoUpdater() override;

    // The whole check, prompt and install; boxes go to `parent`. `force` (the
    // update button) reports every outcome and ignores skip and postpone.
    void check_and_run(QWidget* parent, bool force);

    QStringList base_urls() const { return base_urls_; }
    QString base_url() const { return base_url_; }
    bool running() const { return running_; }

    // Seams for tests and for embedding: what is shown and started, the
    // time-outs, the program being replaced and the trusted key.
    void set_ui(std::shared_ptr<UpdateUi> ui);
    void set_time_outs(int text_ms, int archive_idle_ms, int archive_floor_ms = 120000);
    void set_running_executable(const QString& path) { running_executable_ = path; }
    void set_public_key(const QByteArray& key);

signals:
    void finished();

private:
    struct Newest {
        QString version;
        int best_index = -1;
        QString last_failure;
    };
    void fetch_newest(const QStringList& candidates, int index, Newest acc,
                      std::function<void(const Newest&)> done);
    void fetch_changelog(const QStringList& order, int index, std::function<void(const QString&)> done);
    void on_newest(const Newest& n);
    void show_prompt(const QString& version, const QString& changelog);
    void end();

    QStringList base_urls_;
    QString base_url_;
    QString local_version_;
    std::shared_ptr<UpdateUi> ui_;
    UpdateHttp* http_;
    UpdateInstaller* installer_ = nullptr;
    QPointer<QWidget> parent_;
    bool force_ = false;
    bool running_ = false;
    int text_timeout_ms_ = 5000;
    int archive_idle_timeout_ms_ = 30000;
    int archive_floor_ms_ = 120000;
    QString running_executable_;
    QByteArray public_key_;
    QString blocker_;  // why this copy cannot update itself; empty when it can
};

}  // namespace velmora
