#include "audio/sound_select_dialog.h"

#include "base/app_paths.h"
#include "audio/sound_api.h"
#include "audio/speech_service_status.h"
#include "audio/tts_player.h"
#include "audio/tts_voices.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora {

namespace {

constexpr int VALUE_ROLE = Qt::UserRole;
// The speech client the voices need, named where it is missing.
const QString SPEECH_CLIENT_NAME = QStringLiteral("Edge TTS");

QString base_name_of(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return v.section(QLatin1Char('/'), -1);
}

bool is_sound_file_name(const QString& name) {
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".mp3")) || lower.endsWith(QLatin1String(".wav")) ||
           lower.endsWith(QLatin1String(".ogg"));
}

QStringList sound_files(const QString& dir_path) {
    QDir dir(dir_path);
    if (dir_path.isEmpty() || !dir.exists()) return {};
    QStringList names;
    for (const QString& n : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (is_sound_file_name(n)) names.append(n);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return names;
}

void add_item(QListWidget* list, const QString& text, const QString& value) {
    auto* item = new QListWidgetItem(text, list);
    item->setData(VALUE_ROLE, value);
    item->setToolTip(value);
}

}  // namespace

SoundSelectDialog::SoundSelectDialog(QWidget* parent, const QString& title, const QString& initial,
                                     int initial_vol)
    : QDialog(parent),
      _selected_sound(initial.trimmed()),
      _selected_vol(initial_vol == 0 ? 100 : std::clamp(initial_vol, 0, 100)),
      _preview_tag(QStringLiteral("sounddlg:") +
                   QString::number(reinterpret_cast<quintptr>(this))) {
    setWindowTitle(title);
    setModal(true);
    setWindowIcon(QApplication::windowIcon());
    resize(520, 460);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(8);

    _info = new QLabel(this);
    _info->setObjectName(QStringLiteral("sound_info"));
    _info->setWordWrap(true);
    root->addWidget(_info);

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("sound_search"));
    _search->setPlaceholderText(QStringLiteral("사운드 파일 이름 / TTS 검색"));
    root->addWidget(_search);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("sound_list"));
    _list->setUniformItemSizes(true);
    root->addWidget(_list, 1);

    auto* volume_row = new QHBoxLayout();
    volume_row->addWidget(new QLabel(QStringLiteral("볼륨"), this));
    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setObjectName(QStringLiteral("sound_volume_slider"));
    _slider->setRange(0, 100);
    _slider->setValue(_selected_vol);
    volume_row->addWidget(_slider, 1);
    _spin = new QSpinBox(this);
    _spin->setObjectName(QStringLiteral("sound_volume_spin"));
    _spin->setRange(0, 100);
    _spin->setValue(_selected_vol);
    _spin->setFixedWidth(72);
    _spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    _spin->setStyleSheet(
        QStringLiteral("QSpinBox { padding-right: 20px; }"
                       "QSpinBox::up-button, QSpinBox::down-button { width: 18px; }"
                       "QSpinBox::up-arrow, QSpinBox::down-arrow { width: 8px; height: 8px; }"));
    volume_row->addWidget(_spin);
    root->addLayout(volume_row);

    auto* buttons = new QHBoxLayout();
    auto* preview = new QPushButton(QStringLiteral("미리듣기"), this);
    auto* stop = new QPushButton(QStringLiteral("정지"), this);
    auto* apply = new QPushButton(QStringLiteral("적용"), this);
    auto* silent = new QPushButton(QStringLiteral("무음"), this);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    buttons->addWidget(preview);
    buttons->addWidget(stop);
    buttons->addStretch(1);
    buttons->addWidget(apply);
    buttons->addWidget(silent);
    buttons->addWidget(cancel);
    root->addLayout(buttons);

    connect(_search, &QLineEdit::textChanged, this, [this] { _rebuild_list(); });
    connect(_list, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { _on_current_item_changed(item); });
    connect(_list, &QListWidget::itemDoubleClicked, this, [this] { _apply(); });
    connect(preview, &QPushButton::clicked, this, [this] { _preview(); });
    connect(stop, &QPushButton::clicked, this, [this] { _stop_preview(); });
    connect(apply, &QPushButton::clicked, this, [this] { _apply(); });
    connect(silent, &QPushButton::clicked, this, [this] { _apply_silent(); });
    connect(cancel, &QPushButton::clicked, this, &SoundSelectDialog::reject);
    // Each follows the other without echoing back.
    connect(_slider, &QSlider::valueChanged, this, [this](int v) {
        const QSignalBlocker block(_spin);
        _spin->setValue(v);
    });
    connect(_spin, &QSpinBox::valueChanged, this, [this](int v) {
        const QSignalBlocker block(_slider);
        _slider->setValue(v);
    });

    // A preview, or an alert while the dialog is open, may find the voice gone or back.
    connect(&SpeechServiceStatus::instance(), &SpeechServiceStatus::reachable_changed, this,
            [this] { _set_info_text(); });

    _rebuild_list();
}

SoundSelectDialog::~SoundSelectDialog() = default;

void SoundSelectDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QTimer::singleShot(0, _search, [s = _search] { s->setFocus(Qt::OtherFocusReason); });
}

void SoundSelectDialog::_set_info_text() {
    QString tts;
    if (!TTSPlayer::client_available())
        tts = QStringLiteral("미설치 (%1 필요)").arg(SPEECH_CLIENT_NAME);
    else if (!SpeechServiceStatus::instance().reachable())
        tts = QStringLiteral("음성 서비스에 연결할 수 없습니다.");
    else
        tts = QStringLiteral("사용 가능");
    _info->setText(QStringLiteral("SOUND: %1\nTTS: %2").arg(paths().SOUND_DIR, tts));
}

void SoundSelectDialog::_rebuild_list() {
    const QSignalBlocker block(_list);
    _list->clear();
    _set_info_text();
    const QString keyword = _search->text().trimmed().toLower();

    for (const TtsVoiceOption& v : TTS_VOICE_OPTIONS) {
        if (!keyword.isEmpty() && !v.label.toLower().contains(keyword) &&
            !v.voice.toLower().contains(keyword) && !keyword.contains(QLatin1String("tts")))
            continue;
        add_item(_list, v.label, tts_sound_value(v.voice));
    }
    for (const QString& name : sound_files(paths().SOUND_DIR))
        if (name.toLower().contains(keyword)) add_item(_list, name, name);

    QListWidgetItem* current = nullptr;
    if (!_selected_sound.isEmpty()) {
        auto find = [this](const QString& value) -> QListWidgetItem* {
            for (int i = 0; i < _list->count(); ++i)
                if (_list->item(i)->data(VALUE_ROLE).toString() == value) return _list->item(i);
            return nullptr;
        };
        current = find(_selected_sound);
        if (!current && !is_tts_sound(_selected_sound))
            current = find(base_name_of(_selected_sound));
    }
    if (!current && _list->count() > 0) current = _list->item(0);
    if (current) {
        _list->setCurrentItem(current);
        const QString value = current->data(VALUE_ROLE).toString();
        if (!value.isEmpty()) _selected_sound = value;
    }
}

void SoundSelectDialog::_on_current_item_changed(QListWidgetItem* item) {
    if (!item) return;
    const QString value = item->data(VALUE_ROLE).toString();
    if (!value.isEmpty()) _selected_sound = value;
}

void SoundSelectDialog::_preview() {
    const QString title = QStringLiteral("미리듣기");
    if (_selected_sound.isEmpty()) {
        QMessageBox::information(this, title, QStringLiteral("선택된 사운드가 없습니다."));
        return;
    }
    const bool spoken = is_tts_sound(_selected_sound);
    if (spoken && !TTSPlayer::client_available()) {
        QMessageBox::information(
            this, title,
            QStringLiteral("TTS를 사용하려면 %1 설치가 필요합니다.").arg(SPEECH_CLIENT_NAME));
        return;
    }
    SoundBackend* backend = sound_backend();
    if (!spoken && (!backend || !backend->plays_files())) {
        QMessageBox::information(this, title, QStringLiteral("사운드 기능을 사용할 수 없습니다."));
        return;
    }
    _stop_preview();
    const QString text = spoken ? tts_preview_text(tts_voice_label(_selected_sound)) : QString();
    play_selected_sound(_selected_sound, _spin->value(), _preview_tag, text);
}

void SoundSelectDialog::_stop_preview() { stop_sound_tag(_preview_tag); }

void SoundSelectDialog::_apply() {
    _selected_vol = _spin->value();
    accept();
}

void SoundSelectDialog::_apply_silent() {
    _selected_sound.clear();
    _selected_vol = _spin->value();
    accept();
}

void SoundSelectDialog::done(int result) {
    _stop_preview();
    QDialog::done(result);
}

}  // namespace velmora
