#include "update/update_installer.h"

#include "base/app_paths.h"
#include "base/constants.h"
#include "config/config_owner.h"
#include "update/archive_extractor.h"
#include "base/clock.h"
#include "update/release_manifest.h"
#include "update/file_swap.h"
#include "update/update_files.h"
#include "update/update_http.h"
#include "update/update_ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <filesystem>
#include <utility>

namespace velmora {

namespace {
const QString TITLE = QStringLiteral("자동 업데이트");
constexpr qint64 MAX_SIGNATURE_BYTES = 1024;
}  // namespace

UpdateInstaller::UpdateInstaller(UpdateHttp* http, UpdateUi* ui, Options options, QObject* parent)
    : QObject(parent), http_(http), ui_(ui), options_(std::move(options)) {}

void UpdateInstaller::download_and_apply(QWidget* parent, const QString& version,
                                          const QStringList& candidates,
                                          std::function<void(const QString&)> done) {
    parent_ = parent;
    version_ = version;
    candidates_ = candidates;
    done_ = std::move(done);
    cancelled_ = false;
    if (!paths().packaged) {
        ui_->information(parent_, TITLE,
                         QStringLiteral("자동 업데이트는 exe 배포본에서만 동작합니다."));
        end({});
        return;
    }
    // Qt answers an empty path for a temporary folder that does not exist, and
    // a relative name would land in the working folder.
    const QString tmp_base = QDir::tempPath();
    if (tmp_base.isEmpty() || !QFileInfo(tmp_base).isDir()) {
        fail(QStringLiteral("임시 폴더를 만들지 못했습니다: ") + tmp_base);
        return;
    }
    QTemporaryDir tmp(QDir(tmp_base).filePath(QStringLiteral("velmora_update_XXXXXX")));
    if (!tmp.isValid()) {
        fail(QStringLiteral("임시 폴더를 만들지 못했습니다: ") + tmp.errorString());
        return;
    }
    tmp.setAutoRemove(false);
    temp_dir_ = tmp.path();
    archive_path_ = QDir(temp_dir_).filePath(QStringLiteral("update.zip"));

    progress_ = new QProgressDialog(QStringLiteral("새 버전 %1 다운로드 중...").arg(version_),
                                    QStringLiteral("취소"), 0, 0, parent_);
    progress_->setObjectName(QStringLiteral("update_progress"));
    progress_->setWindowTitle(TITLE);
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(0);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    connect(progress_, &QProgressDialog::canceled, this, [this] {
        cancelled_ = true;
        http_->abort(QStringLiteral("취소했습니다."));
    });
    progress_->show();
    try_candidate(0, {});
}

// Each server is asked for the signed manifest first: only a release the
// publisher signed for this platform, as exactly the offered version and newer
// than this one, is downloaded, and no more bytes than it declares. Any fault
// moves on to the next server.
void UpdateInstaller::try_candidate(int index, const QString& last_failure) {
    if (cancelled_) {
        end({});
        return;
    }
    if (index >= candidates_.size()) {
        fail(last_failure.isEmpty() ? QStringLiteral("업데이트 서버가 없습니다.") : last_failure);
        return;
    }
    const QString url =
        candidates_[index] + QString::fromStdString(release::manifest_name(release::THIS_PLATFORM));
    http_->fetch(url, options_.text_timeout_ms, qint64(release::MAX_MANIFEST_BYTES),
                 [this, index](const FetchResult& r) {
                     if (cancelled_) return end({});
                     if (!r.ok)
                         return try_candidate(index + 1, QStringLiteral("업데이트 정보를 받지 못했습니다: ") + r.error);
                     fetch_signature(index, r.body);
                 });
}

void UpdateInstaller::fetch_signature(int index, const QByteArray& manifest) {
    const QString url = candidates_[index] +
                        QString::fromStdString(release::manifest_name(release::THIS_PLATFORM)) +
                        QStringLiteral(".sig");
    http_->fetch(url, options_.text_timeout_ms, MAX_SIGNATURE_BYTES,
                 [this, index, manifest](const FetchResult& r) {
                     if (cancelled_) return end({});
                     if (!r.ok)
                         return try_candidate(index + 1, QStringLiteral("서명 파일을 받지 못했습니다: ") + r.error);
                     release::Expectation e;
                     e.offered_version = version_.toStdString();
                     e.installed_version = options_.installed_version.toStdString();
                     e.now_s = clock::wall_ms() / 1000;
                     release::Manifest m;
                     const std::string err = release::verify(
                         manifest.toStdString(), r.body.toStdString(),
                         options_.public_key.toStdString(), e, m);
                     if (!err.empty()) return try_candidate(index + 1, QString::fromStdString(err));
                     download_archive(index, manifest, r.body, m.size, QString::fromStdString(m.sha256));
                 });
}

void UpdateInstaller::download_archive(int index, const QByteArray& manifest,
                                       const QByteArray& signature, quint64 size,
                                       const QString& sha256) {
    QFile::remove(archive_path_);
    const QString url =
        candidates_[index] + QString::fromStdString(release::archive_name(release::THIS_PLATFORM));
    const qint64 total_ms =
        qMax<qint64>(options_.archive_floor_ms, qint64(size) * 1000 / options_.slowest_bytes_per_s);
    http_->download(
        url, archive_path_, options_.archive_idle_timeout_ms, qint64(size), total_ms,
        [this](qint64 got, qint64 total) {
            if (!progress_) return;
            if (total > 0) {
                progress_->setMaximum(1000);
                progress_->setValue(int(got * 1000 / total));
            }
        },
        [this, index, manifest, signature, size, sha256](const FetchResult& r) {
            if (cancelled_) return end({});
            if (!r.ok) return try_candidate(index + 1, r.error);
            finish_download(index, manifest, signature, size, sha256);
        });
}

// The archive is read once: the bytes whose hash is checked are the bytes that
// are unpacked and handed on, so a file swapped in the user's temporary folder
// after the check changes nothing.
void UpdateInstaller::finish_download(int index, const QByteArray& manifest,
                                      const QByteArray& signature, quint64 size,
                                      const QString& sha256) {
    QByteArray archive;
    {
        QFile f(archive_path_);
        if (f.open(QIODevice::ReadOnly)) archive = f.read(qint64(size) + 1);
    }
    QFile::remove(archive_path_);
    if (quint64(archive.size()) != size ||
        QString::fromStdString(release::sha256(archive.constData(), std::size_t(archive.size()))) !=
            sha256)
        return try_candidate(index + 1, QStringLiteral("업데이트 파일이 서명된 정보와 다릅니다."));
    close_progress();
    if (const QString err = stage(archive, manifest, signature); !err.isEmpty()) return fail(err);
    const UpdateFiles files =
        find_update_files(QDir(staged_dir_).filePath(QStringLiteral("extracted")),
                          QFileInfo(options_.running_executable).fileName(), IS_WINDOWS);
    if (!files.error.isEmpty()) return fail(files.error);

    config().clear_update_choices();
    ui_->information(parent_, TITLE,
                     QStringLiteral("새 버전 ") + version_ +
                         QStringLiteral(" 다운로드 완료\n\n확인을 누르면 프로그램이 종료되고\n"
                                        "업데이트 후 다시 실행됩니다."));
    const QStringList args{QFileInfo(options_.running_executable).absoluteFilePath(),
                           files.new_program, options_.installed_version};
    if (!ui_->start_detached(files.updater, args, QFileInfo(files.updater).absolutePath()))
        return fail(QStringLiteral("업데이트 프로그램을 시작하지 못했습니다."));
    // The staged release now belongs to the updater.
    staged_dir_.clear();
    end(candidates_[index]);
    ui_->quit_application();
}

// Unpacks the checked release inside the program folder, where only the rights
// that may change the program can change it, with the signed manifest and the
// archive beside it for the updater's own check.
QString UpdateInstaller::stage(const QByteArray& archive, const QByteArray& manifest,
                               const QByteArray& signature) {
    const QString root = QString::fromStdU16String(
        file_swap::staging_dir(
            std::filesystem::path(QFileInfo(options_.running_executable).absolutePath().toStdU16String()))
            .u16string());
    if (!QDir().mkpath(root)) return QStringLiteral("업데이트를 풀 폴더를 만들지 못했습니다: ") + root;
    QTemporaryDir dir(QDir(root).filePath(QStringLiteral("velmora_update_XXXXXX")));
    if (!dir.isValid())
        return QStringLiteral("업데이트를 풀 폴더를 만들지 못했습니다: ") + dir.errorString();
    dir.setAutoRemove(false);
    staged_dir_ = dir.path();
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("update.zip"), archive},
                                      std::pair{QString::fromLatin1(release::STAGED_MANIFEST), manifest},
                                      std::pair{QString::fromLatin1(release::STAGED_SIGNATURE), signature}}) {
        QFile f(QDir(staged_dir_).filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
            return QStringLiteral("업데이트 정보를 저장하지 못했습니다.");
    }
    return extract_update_archive_bytes(archive, QDir(staged_dir_).filePath(QStringLiteral("extracted")));
}

void UpdateInstaller::fail(const QString& text) {
    close_progress();
    ui_->warning(parent_, TITLE, QStringLiteral("업데이트에 실패했습니다.\n") + text);
    end({});
}

void UpdateInstaller::end(const QString& server) {
    close_progress();
    for (QString* dir : {&temp_dir_, &staged_dir_}) {
        if (!dir->isEmpty()) QDir(*dir).removeRecursively();
        dir->clear();
    }
    if (auto done = std::move(done_)) {
        done_ = nullptr;
        done(server);
    }
}

void UpdateInstaller::close_progress() {
    if (!progress_) return;
    progress_->disconnect(this);
    progress_->close();
    progress_->deleteLater();
}

}  // namespace velmora
