#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QProgressDialog;
class QWidget;

namespace velmora {

class UpdateHttp;
class UpdateUi;

// Downloads, verifies and unpacks one version and hands it to the updater.
// Every failure shows its reason and removes the temporary folder.
class UpdateInstaller : public QObject {
    Q_OBJECT
public:
    struct Options {
        int text_timeout_ms = 5000;
        int archive_idle_timeout_ms = 30000;
        // The archive's whole download may take this long, or longer for a
        // large archive at the slowest rate worth waiting for.
        int archive_floor_ms = 120000;
        qint64 slowest_bytes_per_s = 16 * 1024;
        QString running_executable;  // absolute path of the program being replaced
        QString installed_version;   // the version being replaced
        QByteArray public_key;       // the publisher key releases must be signed with
    };

    UpdateInstaller(UpdateHttp* http, UpdateUi* ui, Options options, QObject* parent = nullptr);

    // `candidates` in the order to try; `done(base_url)` gets the server that
    // delivered the archive, or an empty text when nothing was installed.
    void download_and_apply(QWidget* parent, const QString& version, const QStringList& candidates,
                             std::function<void(const QString&)> done);


private:
    void try_candidate(int index, const QString& last_failure);
    void fetch_signature(int index, const QByteArray& manifest);
    void download_archive(int index, const QByteArray& manifest, const QByteArray& signature,
                          quint64 size, const QString& sha256);
    void finish_download(int index, const QByteArray& manifest, const QByteArray& signature,
                         quint64 size, const QString& sha256);
    QString stage(const QByteArray& archive, const QByteArray& manifest,
                  const QByteArray& signature);
    void fail(const QString& text);
    void end(const QString& server);
    void close_progress();

    UpdateHttp* http_;
    UpdateUi* ui_;
    Options options_;
    QPointer<QWidget> parent_;
    QString version_;
    QStringList candidates_;
    QString temp_dir_;     // the download
    QString staged_dir_;   // the checked release, unpacked for the updater
    QString archive_path_;
    bool cancelled_ = false;
    QPointer<QProgressDialog> progress_;
    std::function<void(const QString&)> done_;
};

}  // namespace velmora
